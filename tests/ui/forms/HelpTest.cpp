/*
 * Exercises ShowHelpFile with a viewer that can be told to start or to refuse and with dialogs
 * that record their messages. The count of requests to the viewer and the list of dialog calls
 * together tell the outcomes apart: shown, refused by the viewer, or stopped before the viewer was
 * asked.
 */
#include "ui/forms/Help.h"

#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "app/MessageStyle.h"

namespace feldwerk::forms {
namespace {

class ScriptedHelp : public Help {
  public:
    explicit ScriptedHelp(bool starts) : starts_(starts) {}
    bool Open(const std::filesystem::path& file) override {
        // Recorded before the answer, so a viewer that refuses still counts as asked.
        opened.push_back(file);
        return starts_;
    }
    std::vector<std::filesystem::path> opened;

  private:
    bool starts_;
};

TEST(HelpTest, AHelpThatCannotBeShownNamesTheFile) {
    testing::TempFolder folder;
    folder.Write("Hilfe/KEMO-Feldwerk.html", "<html></html>");
    const auto book = folder.Path() / "Hilfe" / "KEMO-Feldwerk.html";
    const auto missing = folder.Path() / "weg" / "KEMO-Feldwerk.html";
    // In the last two cases viewerStarts is true but viewerAsked is 0: the path has to be checked
    // before Open is called, and a folder is turned down just like a missing file.
    const struct Case {
        const char* label;
        std::filesystem::path file;
        bool viewerStarts;
        std::size_t viewerAsked;
        bool message;
    } cases[] = {
        {"shown", book, true, 1, false},
        {"no viewer can be started", book, false, 1, true},
        {"the file is missing: no viewer is asked", missing, true, 0, true},
        {"a folder in the book's place", folder.Path() / "Hilfe", true, 0, true},
    };
    for (const auto& c : cases) {
        ScriptedHelp help(c.viewerStarts);
        ScriptedDialogs dialogs;
        ShowHelpFile(help, dialogs, c.file, "Titel");
        EXPECT_EQ(help.opened.size(), c.viewerAsked) << c.label;
        if (!c.message) {
            EXPECT_TRUE(dialogs.calls.empty()) << c.label;
            continue;
        }
        ASSERT_EQ(dialogs.calls.size(), 1u) << c.label;
        const std::string name = c.file.string();
        EXPECT_EQ(dialogs.calls[0].text, "Die Hilfe kann nicht angezeigt werden: " + name +
                                             "\rThe help cannot be shown: " + name)
            << c.label;
        EXPECT_EQ(dialogs.calls[0].style, app::kExclamation) << c.label;
        EXPECT_EQ(dialogs.calls[0].title, "Titel") << c.label;
    }
}

TEST(HelpTest, WithoutADesktopNoViewerStartsAndTheFileIsNamed) {
    testing::TempFolder folder;
    folder.Write("KEMO-Feldwerk.html", "<html></html>");
    // The file exists here, so the message can only come from NoHelpViewer declining to open it.
    NoHelpViewer help;
    ScriptedDialogs dialogs;
    ShowHelpFile(help, dialogs, folder.Path() / "KEMO-Feldwerk.html", "Titel");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_NE(dialogs.calls[0].text.find((folder.Path() / "KEMO-Feldwerk.html").string()),
              std::string::npos);
}

}  // namespace
}  // namespace feldwerk::forms
