/*
 * Drives the search window against real folders in a temporary tree and checks what it lists,
 * counts and hands back. A test stores two start folders, shows the main window on them, opens the
 * search through a menu hook and presses its buttons, while dialogs and pointer changes are
 * recorded. Both windows share one context and session: opening the search unloads the main
 * window, and leaving it shows the main window again. The padding of a result line and the scroll
 * bar are tested on their own.
 */
#include "ui/forms/frmSuchformular.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "batch/SettingFiles.h"

namespace feldwerk::forms {
namespace {

constexpr const char* kTitle = "KEMO-Feldwerk Version: 2.0.0";
constexpr const char* kChoose =
    "Wählen Sie die Datei per Doppelklick in der Ergebnisliste / choose the file by "
    "doubleclicking in the result-list";

// 100 twips per byte: 18 bytes reach the 1800 twips of a name.
int FixedWidth(std::string_view text) {
    return static_cast<int>(text.size()) * 100;
}

TEST(ResultEntryTest, FillsTheNameToItsWidthThenTabAndFolder) {
    struct Case {
        const char* name;
        std::string entry;
    };
    // A name of 5 bytes measures 500 twips, so 13 blanks bring it to 1800. The 25-byte name is
    // already past that width and is neither padded nor cut, and an empty name still yields a full
    // column of blanks.
    const Case cases[] = {
        {"a.mdb", "a.mdb" + std::string(13, ' ') + "\t/d"},
        {"exactly18chars.mdb", "exactly18chars.mdb\t/d"},
        {"a-very-long-file-name.mdb", "a-very-long-file-name.mdb\t/d"},
        {"", std::string(18, ' ') + "\t/d"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultEntry(c.name, "/d", FixedWidth), c.entry);
    // A font whose blanks have no width ends after the first one.
    EXPECT_EQ(ResultEntry("a", "/d", [](std::string_view) { return 0; }), "a \t/d");
}

// Expected lines come from the tested function itself, so the search tests check order and folder,
// while the exact padding is fixed by ResultEntryTest.
std::string Entry(const std::string& name, const std::string& folder) {
    return ResultEntry(name, folder, FixedWidth);
}

class frmSuchformularTest : public ::testing::Test {
  protected:
    frmSuchformularTest() {
        // Members are initialised before this body runs, so the forms already exist here; the
        // expected titles rely on them reading the context later.
        context.info.major = 2;
        context.programFolder = home.Path();
        session.Anmeldename = "anna    ";
        navigation.openSearch = [this] { search.Oeffnen(); };
    }
    std::string Folder(const std::string& name) const {
        // Appending an empty name to a path would leave a trailing separator, and the result would
        // no longer equal the path shown by the window.
        return name.empty() ? tree.Path().string() : (tree.Path() / name).string();
    }
    // Starts the main window on two folders with a file chosen on the import half.
    void StartMain(const std::string& target, const std::string& import, const char* importFile) {
        batch::WriteSpeicherpfad(home.Path(), {Folder(target), Folder(import)});
        // Unloading first makes the following Show load the window anew and pick up the folders
        // just written.
        main.Unload();
        main.Show();
        if (importFile) main.KEMO_Filelist2.SetText(importFile);
    }

    feldwerk::testing::TempFolder home;
    feldwerk::testing::TempFolder tree;
    app::AppContext context;
    data::Session session;
    ScriptedDialogs dialogs;
    feldwerk::testing::RecordingNavigation navigation;
    frmMain main{context, dialogs, session, navigation};
    frmSuchformular search{context, session, dialogs, main, navigation, FixedWidth};
};

TEST_F(frmSuchformularTest, WalksDepthFirstInListOrderAndNeverFollowsALinkBack) {
    // Files of a folder come before those of its subfolders, and equal names in different folders
    // are both kept. notes.txt and the file below the dot folder stay out, so six of the eight
    // files remain.
    for (const char* file : {"s.mdb", "a/dup.mdb", "a/A.mdb", "a/a1/deep.mdb", "a/a1/a2/deeper.db",
                             "b/dup.mdb", "b/notes.txt", "c/.hidden/x.mdb"}) {
        tree.Write(file, "");
    }
    // One link leads back to the root and could make the walk circle; the other would list the
    // files of a twice.
    std::filesystem::create_directory_symlink(tree.Path(), tree.Path() / "b" / "zurueck");
    std::filesystem::create_directory_symlink(tree.Path() / "a", tree.Path() / "link-auf-a");
    StartMain("", "", nullptr);
    main.mnuFileFind.Press();
    search.Suchen.Press();

    const std::vector<std::string> expected = {
        Entry("s.mdb", Folder("")),
        Entry("A.mdb", Folder("a")),
        Entry("dup.mdb", Folder("a")),
        Entry("deep.mdb", Folder("a/a1")),
        Entry("deeper.db", Folder("a/a1/a2")),
        Entry("dup.mdb", Folder("b")),
    };
    EXPECT_EQ(search.Filesgefunden.Items(), expected);
    EXPECT_EQ(search.gefunden.Text(), " 6");
    EXPECT_EQ(search.Dir1.Path(), Folder(""));
    EXPECT_TRUE(search.Dir1.Visible());
    EXPECT_EQ(dialogs.pointers, (std::vector<int>{app::kPointerHourglass, app::kPointerDefault}));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, kChoose);
    EXPECT_EQ(dialogs.calls[0].style, 65536);
    EXPECT_EQ(dialogs.calls[0].title, kTitle);

    // A second search starts afresh.
    search.Suchen.Press();
    EXPECT_EQ(search.Filesgefunden.Items(), expected);
}

TEST_F(frmSuchformularTest, CountsFromOneAndReportsWhenNothingIsFound) {
    tree.Write("leer/sub/readme.txt", "");
    tree.Write("eins/x.mdb", "");
    StartMain("leer", "", nullptr);
    main.mnuFileFind.Press();
    std::vector<std::string> counts;
    search.gefunden.Change = [&] { counts.push_back(search.gefunden.Text()); };
    search.Suchen.Press();
    EXPECT_TRUE(search.Filesgefunden.Items().empty());
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Keine Datei gefunden / no file found"}));
    search.Dir1.SetPath(Folder("eins"));
    search.Suchen.Press();
    search.Suchen.Press();
    // The fruitless search leaves the empty counter as it is and raises no change. The next one
    // goes from empty to 1; the repeat first clears the old count, which gives the empty entry,
    // and then counts to 1 again.
    EXPECT_EQ(counts, (std::vector<std::string>{" 1", "", " 1"}));
}

TEST_F(frmSuchformularTest, StopsAtTheDeepestLevel) {
    std::filesystem::path deep = tree.Path();
    for (int level = 1; level <= kSearchLevels + 2; ++level) {
        deep /= "d";
        // The two files sit on both sides of the limit. The start folder uses up one level, so the
        // file at kSearchLevels - 1 is reached and the one at kSearchLevels is not.
        if (level == kSearchLevels - 1 || level == kSearchLevels) {
            tree.Write(std::filesystem::relative(deep / ("level" + std::to_string(level) + ".mdb"),
                                                 tree.Path()),
                       "");
        }
    }
    std::filesystem::create_directories(deep);
    StartMain("", "", nullptr);
    main.mnuFileFind.Press();
    search.Suchen.Press();
    ASSERT_EQ(search.Filesgefunden.ListCount(), 1u);
    EXPECT_EQ(search.Filesgefunden.Items()[0].substr(0, 12), "level255.mdb");
}

TEST_F(frmSuchformularTest, SkipsFoldersThatCannotBeRead) {
    // Permission bits do not stop root, so the closed folder would be searched and its file
    // listed.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    tree.Write("zu/innen.mdb", "");
    tree.Write("offen/da.mdb", "");
    ::chmod((tree.Path() / "zu").c_str(), 0);
    StartMain("", "", nullptr);
    main.mnuFileFind.Press();
    // The mode is given back right after the search so that the temporary tree can be removed.
    search.Suchen.Press();
    ::chmod((tree.Path() / "zu").c_str(), 0755);
    EXPECT_EQ(search.Filesgefunden.Items(),
              (std::vector<std::string>{Entry("da.mdb", Folder("offen"))}));
}

TEST_F(frmSuchformularTest, OpensForTheActiveHalfAndRemembersTheOther) {
    tree.Write("ziel/z.mdb", "");
    tree.Write("import/i.mdb", "");
    struct Case {
        bool importActive;
        std::string dir;
        std::string merkpfad;
        std::string merkdatei;
        std::string title;
        std::string text1;
    };
    // Without a change of focus the target half is active. The remembered file is empty in the
    // second row because no file was chosen on the target half.
    const Case cases[] = {
        {false, Folder("ziel"), Folder("import"), "i.mdb",
         std::string(kTitle) + " Suchen nach Zieldatenbank / Search for Target Database",
         "Suche nach Zieldatenbank"},
        {true, Folder("import"), Folder("ziel"), "",
         std::string(kTitle) + " Suchen nach Importdatenbank / Search for Import Database",
         "Suche nach Importdatenbank"},
    };
    for (const auto& c : cases) {
        StartMain("ziel", "import", "i.mdb");
        if (c.importActive) main.KEMO_Dirlist2.Focus();
        main.mnuFileFind.Press();
        // The main window is unloaded, not just hidden, so what the other half showed has to live
        // in Merkpfad and Merkdatei until the return.
        EXPECT_FALSE(main.Loaded());
        EXPECT_TRUE(search.Visible());
        EXPECT_EQ(search.Dir1.Path(), c.dir);
        EXPECT_EQ(search.Drive1.Drive(), VolumeOf(c.dir).value());
        EXPECT_EQ(search.Merkpfad.Text(), c.merkpfad);
        EXPECT_EQ(search.Merkdatei.Text(), c.merkdatei);
        EXPECT_EQ(search.Caption(), c.title);
        EXPECT_EQ(search.Text1.Caption(), c.text1);
        EXPECT_EQ(search.Dateityp.Text(), "*.MDB");
        EXPECT_EQ(search.KEMO_ImportSchalter.Value(), c.importActive);
        search.Beenden.Press();
    }
}

TEST_F(frmSuchformularTest, TakesAResultBackIntoTheMainWindow) {
    tree.Write("ziel/alt.mdb", "");
    tree.Write("ziel/unten/gefunden.mdb", "");
    tree.Write("ziel/unten/anders.mdb", "");
    tree.Write("import/i.mdb", "");
    tree.Write("import/j.mdb", "");
    struct Case {
        const char* name;
        int selected;  // -1: none
        bool doubleClick;
        std::string targetFolder;
        std::vector<std::string> targetFiles;
    };
    // The search lists alt.mdb at 0, then anders.mdb and gefunden.mdb from the subfolder at 1 and
    // 2. A chosen result narrows the file list to that one file, although the folder holds two;
    // without a selection the start folder comes back.
    const Case cases[] = {
        {"double click on a result", 1, true, Folder("ziel/unten"), {"anders.mdb"}},
        {"Beenden with a selection", 2, false, Folder("ziel/unten"), {"gefunden.mdb"}},
        {"Beenden without a selection", -1, false, Folder("ziel"), {"alt.mdb"}},
    };
    for (const auto& c : cases) {
        StartMain("ziel", "import", "j.mdb");
        // Emptied so that the later check proves the name was filled in again from the session,
        // trailing blanks included.
        main.Username.SetText("");
        main.mnuFileFind.Press();
        search.Suchen.Press();
        ASSERT_EQ(search.Filesgefunden.ListCount(), 3u) << c.name;
        search.Filesgefunden.SetListIndex(c.selected);
        if (c.doubleClick) {
            search.Filesgefunden.DoubleClick();
        } else {
            search.Beenden.Press();
        }
        EXPECT_FALSE(search.Loaded()) << c.name;
        EXPECT_TRUE(main.Visible()) << c.name;
        EXPECT_EQ(main.Username.Text(), "anna    ") << c.name;
        EXPECT_TRUE(main.KEMO_ZielSchalter.Value()) << c.name;
        EXPECT_TRUE(main.KEMO_MDB.Value()) << c.name;
        EXPECT_EQ(main.KEMO_Dirlist1.Path(), c.targetFolder) << c.name;
        EXPECT_EQ(main.KEMO_Filelist1.Items(), c.targetFiles) << c.name;
        EXPECT_EQ(main.Zieldatenbank.Text(), "") << c.name;
        EXPECT_EQ(main.KEMO_Dirlist2.Path(), Folder("import")) << c.name;
        EXPECT_EQ(main.KEMO_Filelist2.Items(), (std::vector<std::string>{"j.mdb"})) << c.name;
        EXPECT_EQ(main.KEMO_Filelist2.FileName(), "j.mdb") << c.name;
        EXPECT_EQ(main.Importdatenbank.Text(), Folder("import") + "/j.mdb") << c.name;
        // Taking over a result lists the file but does not select it; Zieldatenbank is filled by
        // this selection.
        main.KEMO_Filelist1.SetListIndex(0);
        EXPECT_EQ(main.Zieldatenbank.Text(), c.targetFolder + "/" + c.targetFiles[0]) << c.name;
    }
}

TEST_F(frmSuchformularTest, TheScrollBarShiftsTheListLeftInSteps) {
    struct Case {
        int value;
        int left;
        int width;
        int snapped;
    };
    // Positions snap down to steps of 240 above 9375: an offset of 1000 becomes 960, giving 10335,
    // and the left edge moves from 240 to -720. The width equals the snapped value, so the right
    // edge stays at 9615. The value 40000 is held at 97 steps, 32655, instead of the 127 steps it
    // would otherwise allow.
    const Case cases[] = {
        {9375 + 240, 0, 9615, 9615},       {9375 + 250, 0, 9615, 9615},
        {9375 + 1000, -720, 10335, 10335}, {40000, -23040, 32655, 32655},
        {9375, 240, 9375, 9375},
    };
    for (const auto& c : cases) {
        search.HScroll1.SetValue(c.value);
        EXPECT_EQ(search.Filesgefunden.Left(), c.left) << c.value;
        EXPECT_EQ(search.Filesgefunden.Width(), c.width) << c.value;
        EXPECT_EQ(search.HScroll1.Value(), c.snapped) << c.value;
    }
}

}  // namespace
}  // namespace feldwerk::forms
