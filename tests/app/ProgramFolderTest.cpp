/*
 * Checks where the program keeps its files and where it finds delivered ones. ResolveProgramFolder
 * picks the folder from a ProgramFolderSources value, which lets the table cover installations and
 * missing homes with made-up paths; ProgramFolderAtStart also creates the per-user folder.
 * ProcessProgramFolderSources fills the same sources from the running process. FindDeliveredFile
 * and HelpBook then search the folders held in an AppContext.
 */
#include "app/ProgramFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TempFolder.h"

namespace feldwerk::app {
namespace {

TEST(ProgramFolderTest, TheProgramFolderFollowsItsRules) {
    const std::filesystem::path cwd = "/arbeit";
    const std::filesystem::path exe = "/opt/feldwerk/bin";
    struct Case {
        const char* name;
        std::string home, xdg, userHome;
        bool exeWritable;
        std::filesystem::path expected;
        bool installed = false;  // an installation's resource folder lies beside it
    };
    // FELDWERK_HOME comes first, joined to the current folder if relative. Next is the executable
    // folder, if it is writable and the program is not installed. Otherwise the per-user folder is
    // used: KEMO-Feldwerk below an absolute XDG_CONFIG_HOME, else below .config in the user's
    // home. Without either, the executable folder is taken even if read-only. ./demo/ expects
    // /arbeit/./demo/ because the result is joined but not normalised, and path comparison tells
    // the two apart.
    const Case cases[] = {
        {"absolute FELDWERK_HOME", "/home/anna/kemo", "/x", "/home/anna", true, "/home/anna/kemo"},
        {"relative FELDWERK_HOME", "build/demo", "", "/home/anna", true, "/arbeit/build/demo"},
        {"relative FELDWERK_HOME with ./", "./demo/", "", "", false, "/arbeit/./demo/"},
        {"FELDWERK_HOME wins over a read-only executable folder", "kemo", "/x", "/home/anna", false,
         "/arbeit/kemo"},
        {"writable executable folder", "", "/x", "/home/anna", true, exe},
        {"read-only executable folder, XDG_CONFIG_HOME", "", "/x/cfg", "/home/anna", false,
         "/x/cfg/KEMO-Feldwerk"},
        {"read-only executable folder, default config folder", "", "", "/home/anna", false,
         "/home/anna/.config/KEMO-Feldwerk"},
        {"a relative XDG_CONFIG_HOME counts as unset", "", "cfg", "/home/anna", false,
         "/home/anna/.config/KEMO-Feldwerk"},
        {"no home at all", "", "", "", false, exe},
        // Root may write everywhere, a user the prefix of an own installation
        // (~/.local): an installed program keeps its files per user all the same.
        {"installed, writable (root, or a prefix of the user's)", "", "", "/home/anna", true,
         "/home/anna/.config/KEMO-Feldwerk", true},
        {"installed, writable, XDG_CONFIG_HOME", "", "/x/cfg", "/root", true,
         "/x/cfg/KEMO-Feldwerk", true},
        {"installed, read-only", "", "", "/home/anna", false, "/home/anna/.config/KEMO-Feldwerk",
         true},
        {"FELDWERK_HOME wins over an installation", "kemo", "", "/home/anna", true, "/arbeit/kemo",
         true},
        {"installed, no home at all", "", "", "", true, exe, true},
    };
    for (const auto& c : cases) {
        ProgramFolderSources sources;
        sources.home = c.home;
        sources.xdgConfigHome = c.xdg;
        sources.userHome = c.userHome;
        sources.currentFolder = cwd;
        sources.executableFolder = exe;
        sources.installed = c.installed;
        // Answers true for the executable folder alone, and there as the case says. The lambda
        // holds c and exe by reference, so it may not outlive the loop pass.
        sources.writable = [&](const std::filesystem::path& p) {
            return p == exe && c.exeWritable;
        };
        EXPECT_EQ(ResolveProgramFolder(sources), c.expected) << c.name;
    }
}

TEST(ProgramFolderTest, ThePerUserFolderIsCreatedOnFirstUseAndNoOtherIs) {
    testing::TempFolder temp;
    ProgramFolderSources sources;
    sources.userHome = (temp.Path() / "anna").string();
    sources.currentFolder = temp.Path();
    sources.executableFolder = temp.Path() / "bin";
    // With no writable executable folder the per-user folder is chosen. Neither anna nor .config
    // exists yet, so the missing parents have to be created as well.
    sources.writable = [](const std::filesystem::path&) { return false; };
    EXPECT_EQ(ProgramFolderAtStart(sources), temp.Path() / "anna/.config/KEMO-Feldwerk");
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "anna/.config/KEMO-Feldwerk"));
    // A second start finds it there.
    EXPECT_EQ(ProgramFolderAtStart(sources), temp.Path() / "anna/.config/KEMO-Feldwerk");

    sources.home = "fehlt";
    EXPECT_EQ(ProgramFolderAtStart(sources), temp.Path() / "fehlt");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "fehlt")) << "FELDWERK_HOME is not made";
}

TEST(ProgramFolderTest, TheProcessSourcesAreAbsoluteAndWriteAccessIsAsked) {
    const auto sources = ProcessProgramFolderSources();
    EXPECT_TRUE(sources.currentFolder.is_absolute());
    // Ties the test to its own binary: it has to be called test_app and lie in the folder reported
    // as the executable's.
    EXPECT_TRUE(std::filesystem::exists(sources.executableFolder / "test_app"));
    EXPECT_FALSE(sources.installed) << "no installation lies beside a build folder";
    testing::TempFolder temp;
    ASSERT_TRUE(sources.writable);
    EXPECT_TRUE(sources.writable(temp.Path()));
    EXPECT_FALSE(sources.writable(temp.Path() / "fehlt"));
    EXPECT_TRUE(InstalledResourceFolder().is_absolute());
    EXPECT_EQ(InstalledResourceFolder().filename(), "feldwerk");
}

TEST(ProgramFolderTest, DeliveredFilesComeFromTheProgramThenExecutableThenResourceFolder) {
    struct Case {
        const char* name;
        std::set<std::string> holders;  // the folders that hold the file
        std::string found;              // the folder it is taken from
    };
    // The expected path for nowhere lies in the executable folder although no file is there, so a
    // result is no proof that the file exists.
    const Case cases[] = {
        {"everywhere", {"home", "bin", "share"}, "home"},
        {"not in the program folder", {"bin", "share"}, "bin"},
        {"installed only", {"share"}, "share"},
        {"program and resource folder", {"home", "share"}, "home"},
        {"nowhere: the executable folder's path", {}, "bin"},
    };
    for (const auto& name : {"JetFehler.txt", "Hilfe", kHelpBook}) {
        for (const auto& c : cases) {
            testing::TempFolder temp;
            AppContext context;
            context.programFolder = temp.Path() / "home";
            context.executableFolder = temp.Path() / "bin";
            context.resourceFolder = temp.Path() / "share";
            for (const auto& holder : c.holders) {
                // name is a const char*, and comparing it as a std::string compares the text, not
                // the addresses. Hilfe is made as a folder because the search has to find folders
                // as well as files.
                if (std::string(name) == "Hilfe") {
                    std::filesystem::create_directories(temp.Path() / holder / name);
                } else {
                    temp.Write(std::filesystem::path(holder) / name, "1;" + holder);
                }
            }
            EXPECT_EQ(FindDeliveredFile(context, name), temp.Path() / c.found / name)
                << name << ": " << c.name;
        }
    }
}

TEST(ProgramFolderTest, TheHelpBookIsTheOneStartUpChoseElseTheDeliveredBook) {
    testing::TempFolder temp;
    AppContext context;
    context.programFolder = temp.Path() / "home";
    context.executableFolder = temp.Path() / "bin";
    context.resourceFolder = temp.Path() / "share";
    // A help folder without the book does not hide the installed one.
    std::filesystem::create_directories(temp.Path() / "home" / "Hilfe");
    temp.Write("share/Hilfe/KEMO-Feldwerk.html", "<html></html>");
    EXPECT_EQ(HelpBook(context), temp.Path() / "share" / "Hilfe" / "KEMO-Feldwerk.html");
    // Once helpFile is set it is returned as it stands; the test creates no file at that path.
    context.helpFile = "/gewählt/KEMO-Feldwerk.html";
    EXPECT_EQ(HelpBook(context), "/gewählt/KEMO-Feldwerk.html");
}

}  // namespace
}  // namespace feldwerk::app
