/*
 * Tests the main window, where a target and an import database are chosen and then handed to the
 * table window. Drive, folder and file lists exist once for each half; a pick in a file list fills
 * that half's path box, and the two boxes help decide whether Tables hands over or shows a
 * message. One temporary folder plays the program folder with its remembered paths, another holds
 * the database files. Dialogs and navigation are recorders, so a handover shows as a count and not
 * as a second window.
 */
#include "ui/forms/frmMain.h"

#include <gtest/gtest.h>

#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "app/ProgramExit.h"
#include "batch/SettingFiles.h"

namespace feldwerk::forms {
namespace {

constexpr const char* kTitle = "KEMO-Feldwerk Version: 3.0.0";

class frmMainTest : public ::testing::Test {
  protected:
    frmMainTest() {
        context.info.major = 3;
        context.programFolder = home.Path();
        // The files cover the cases of the file filter: extensions in both letter cases, a text
        // file, a hidden file, a .dbf and a subfolder. Empty files are enough, as the tests only
        // list and compare them.
        tree.Write("ziel/a.mdb", "");
        tree.Write("ziel/B.MDB", "");
        tree.Write("ziel/c.txt", "");
        tree.Write("ziel/d.sqlite", "");
        tree.Write("ziel/.versteckt.mdb", "");
        tree.Write("import/x.accdb", "");
        tree.Write("import/y.DB", "");
        tree.Write("import/z.dbf", "");
        tree.Write("import/unten/u.mdb", "");
    }
    std::string Folder(const char* name) const { return (tree.Path() / name).string(); }
    // Writes the remembered folders, the target on the first line and the import on the second;
    // they take effect at the next load.
    void Remember(const std::string& content) { home.Write(batch::kSpeicherpfadFile, content); }

    feldwerk::testing::TempFolder home;
    feldwerk::testing::TempFolder tree;
    app::AppContext context;
    data::Session session;
    ScriptedDialogs dialogs;
    testing::RecordingNavigation navigation;
    frmMain main{context, dialogs, session, navigation};
    int& tablesShown = navigation.tablesShown;
};

TEST_F(frmMainTest, LoadRestoresTheRememberedFolders) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // Speicherpfad.txt; nullopt: none
        std::string target;
        std::string import;
    };
    const std::string h = home.Path().string();
    const std::string z = Folder("ziel"), i = Folder("import");
    // The two lines are judged separately: in "gone folder" the target path ending in /weg does
    // not exist and falls back to the program folder h, while the import line still counts. A
    // missing second line has the same effect on the import half.
    const Case cases[] = {
        {"no file", std::nullopt, h, h},
        {"quoted", "\"" + z + "\"\r\n\"" + i + "\"\r\n", z, i},
        {"unquoted", z + "\n" + i + "\n", z, i},
        {"one line", "\"" + z + "\"\r\n", z, h},
        {"gone folder", "\"" + z + "/weg\"\r\n\"" + i + "\"\r\n", h, i},
    };
    // The order matters: "no file" has to run first, because Remember leaves its file in place for
    // the cases after it.
    for (const auto& c : cases) {
        if (c.file) Remember(*c.file);
        frmMain fresh{context, dialogs, session, navigation};
        fresh.Show();
        EXPECT_EQ(fresh.Caption(), kTitle) << c.name;
        EXPECT_EQ(fresh.KEMO_Dirlist1.Path(), c.target) << c.name;
        EXPECT_EQ(fresh.KEMO_Dirlist2.Path(), c.import) << c.name;
        EXPECT_EQ(fresh.KEMO_Filelist1.Path(), c.target) << c.name;
        EXPECT_EQ(fresh.KEMO_Drive1.Drive(), VolumeOf(c.target).value()) << c.name;
        EXPECT_EQ(fresh.Zieldatenbank.Text(), "") << c.name;
        EXPECT_EQ(fresh.Importdatenbank.Text(), "") << c.name;
        EXPECT_TRUE(fresh.KEMO_ZielSchalter.Value()) << c.name;
        EXPECT_FALSE(fresh.KEMO_ImportSchalter.Value()) << c.name;
        EXPECT_TRUE(fresh.KEMO_MDB.Value()) << c.name;
        EXPECT_EQ(fresh.Dateityp.Text(), "*.MDB") << c.name;
    }
}

TEST_F(frmMainTest, AFolderGoneAtALaterLoadLeavesTheListWhereItWas) {
    Remember("\"" + Folder("ziel") + "\"\r\n");
    main.Show();
    main.Unload();
    // The target line now names a folder that does not exist. This window was loaded before, so
    // its list stays at ziel and does not fall back to the program folder as a new window's does.
    Remember("\"" + Folder("weg") + "\"\r\n\"" + Folder("import") + "\"\r\n");
    main.Show();
    EXPECT_EQ(main.KEMO_Dirlist1.Path(), Folder("ziel"));
    EXPECT_EQ(main.KEMO_Dirlist2.Path(), Folder("import"));
}

TEST_F(frmMainTest, FileListsShowTheDatabaseFilesOfTheFolder) {
    Remember("\"" + Folder("ziel") + "\"\r\n\"" + Folder("import") + "\"\r\n");
    main.Show();
    // Sorted without regard to case, so B.MDB stands between a.mdb and d.sqlite; c.txt and the
    // hidden file are left out.
    EXPECT_EQ(main.KEMO_Filelist1.Items(),
              (std::vector<std::string>{"a.mdb", "B.MDB", "d.sqlite"}));
    EXPECT_EQ(main.KEMO_Filelist2.Items(), (std::vector<std::string>{"x.accdb", "y.DB"}));
    // Setting one option clears the other, changes the pattern and refills the lists. The pattern
    // *.MDB stands for a group of extensions, as .accdb, .DB and .sqlite files are listed under it
    // too.
    main.KEMO_DBF.SetValue(true);
    EXPECT_EQ(main.Dateityp.Text(), "*.DBF");
    EXPECT_FALSE(main.KEMO_MDB.Value());
    EXPECT_EQ(main.KEMO_Filelist2.Items(), (std::vector<std::string>{"z.dbf"}));
    main.KEMO_MDB.SetValue(true);
    EXPECT_EQ(main.KEMO_Filelist2.Items(), (std::vector<std::string>{"x.accdb", "y.DB"}));
}

TEST_F(frmMainTest, PickingAFileFillsThePathBoxAndMovingEmptiesIt) {
    Remember("\"" + Folder("ziel") + "\"\r\n\"" + Folder("import") + "\"\r\n");
    main.Show();
    struct Step {
        const char* name;
        std::function<void()> act;
        std::string ziel;
        std::string import;
        bool optionsEnabled;
    };
    // The steps build on one another in a single window, so each row holds the state after all
    // steps up to it. The file type options stay disabled while a path box is filled: the third
    // step empties the import box but the target is still set, and the fourth empties that too,
    // which enables them again.
    const Step steps[] = {
        {"pick target", [&] { main.KEMO_Filelist1.SetText("a.mdb"); }, Folder("ziel") + "/a.mdb",
         "", false},
        {"pick import", [&] { main.KEMO_Filelist2.SetText("x.accdb"); }, Folder("ziel") + "/a.mdb",
         Folder("import") + "/x.accdb", false},
        {"import folder changes", [&] { main.KEMO_Dirlist2.SetPath(Folder("import/unten")); },
         Folder("ziel") + "/a.mdb", "", false},
        {"target drive changes to its root",
         [&] {
             main.KEMO_Drive1.SetDrive("/proc");  // another volume
         },
         "", "", true},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(main.Zieldatenbank.Text(), s.ziel) << s.name;
        EXPECT_EQ(main.Importdatenbank.Text(), s.import) << s.name;
        EXPECT_EQ(main.KEMO_MDB.Enabled(), s.optionsEnabled) << s.name;
        EXPECT_EQ(main.KEMO_DBF.Enabled(), s.optionsEnabled) << s.name;
    }
    EXPECT_EQ(main.KEMO_Dirlist1.Path(), "/proc");
    EXPECT_EQ(main.KEMO_Filelist2.Items(), (std::vector<std::string>{"u.mdb"}));
}

TEST_F(frmMainTest, FocusChoosesTheActiveHalf) {
    main.Show();
    struct Case {
        std::function<void()> focus;
        bool target;
    };
    // The expected half alternates, starting with import because the target half is active after
    // the load, so every focus has to flip both switches.
    const Case cases[] = {
        {[&] { main.KEMO_Filelist2.Focus(); }, false}, {[&] { main.KEMO_Drive1.Focus(); }, true},
        {[&] { main.KEMO_Dirlist2.Focus(); }, false},  {[&] { main.KEMO_Dirlist1.Focus(); }, true},
        {[&] { main.KEMO_Drive2.Focus(); }, false},    {[&] { main.KEMO_Filelist1.Focus(); }, true},
    };
    for (const auto& c : cases) {
        c.focus();
        EXPECT_EQ(main.KEMO_ZielSchalter.Value(), c.target);
        EXPECT_EQ(main.KEMO_ImportSchalter.Value(), !c.target);
    }
}

TEST_F(frmMainTest, TablesChecksTheChoiceBeforeHandingOver) {
    const std::string kEmpty =
        "Bitte vorher die Datenbanken auswählen\rPlease choose the Databases before";
    const std::string kSame =
        "Warnung! Ziel- und Importdatenbank sind identisch! / Danger! Target- and Importdatabase "
        "are the same!";
    const std::string kDbf =
        "*.DBF Vergleich erst in Folge-Release möglich!\rcompare *.DBF Data´s will be active in "
        "the next release!";
    struct Case {
        const char* name;
        std::string ziel;
        std::string import;
        std::string befehlszeile;
        std::string dateityp;
        std::vector<std::string> messages;
        bool handsOver;
    };
    // Identical databases give a warning but still hand over, and with /batch as the command line
    // the warning is left out. Identity goes beyond the text: a path with ./ or //, a symbolic
    // link and a hard link to the same file are recognised, while /a.mdb and /A.mdb count as two.
    // An empty box, *.DBF or the lower-case *.mdb stops the handover.
    const Case cases[] = {
        {"target empty", "", "/b.mdb", "", "*.MDB", {kEmpty}, false},
        {"import empty", "/a.mdb", "", "", "*.MDB", {kEmpty}, false},
        {"both chosen", "/a.mdb", "/b.mdb", "", "*.MDB", {}, true},
        {"same paths", "/a.mdb", "/a.mdb", "", "*.MDB", {kSame}, true},
        {"same paths in a batch run", "/a.mdb", "/a.mdb", "/batch", "*.MDB", {}, true},
        {"same but for case", "/a.mdb", "/A.mdb", "", "*.MDB", {}, true},
        {"same file with ./",
         Folder("ziel") + "/a.mdb",
         Folder("ziel") + "/./a.mdb",
         "",
         "*.MDB",
         {kSame},
         true},
        {"same file with //",
         Folder("ziel") + "/a.mdb",
         Folder("ziel") + "//a.mdb",
         "",
         "*.MDB",
         {kSame},
         true},
        {"same file through a link",
         Folder("ziel") + "/a.mdb",
         Folder("import") + "/link.mdb",
         "",
         "*.MDB",
         {kSame},
         true},
        {"same file through a hard link",
         Folder("ziel") + "/a.mdb",
         Folder("import") + "/hart.mdb",
         "",
         "*.MDB",
         {kSame},
         true},
        {"two files", Folder("ziel") + "/a.mdb", Folder("ziel") + "/B.MDB", "", "*.MDB", {}, true},
        {"DBF", "/a.mdb", "/b.mdb", "", "*.DBF", {kDbf}, false},
        {"pattern not exactly *.MDB", "/a.mdb", "/b.mdb", "", "*.mdb", {kDbf}, false},
    };
    // The links must exist on disk before the cases that compare them; without them the paths
    // would only be two different names.
    std::filesystem::create_symlink(tree.Path() / "ziel/a.mdb", tree.Path() / "import/link.mdb");
    std::filesystem::create_hard_link(tree.Path() / "ziel/a.mdb", tree.Path() / "import/hart.mdb");
    for (const auto& c : cases) {
        main.Show();
        dialogs.calls.clear();
        tablesShown = 0;
        session.Befehlszeile = c.befehlszeile;
        main.Dateityp.SetText(c.dateityp);
        main.Zieldatenbank.SetText(c.ziel);
        main.Importdatenbank.SetText(c.import);
        main.Tables.Press();
        EXPECT_EQ(dialogs.Texts(), c.messages) << c.name;
        for (const auto& call : dialogs.calls) {
            EXPECT_EQ(call.style, 65536) << c.name;
            EXPECT_EQ(call.title, kTitle) << c.name;
        }
        EXPECT_EQ(tablesShown, c.handsOver ? 1 : 0) << c.name;
        EXPECT_EQ(main.Visible(), !c.handsOver) << c.name;
    }
}

TEST_F(frmMainTest, DoubleClickOnAFileOpensTheTablesWhenBothAreChosen) {
    Remember("\"" + Folder("ziel") + "\"\r\n\"" + Folder("import") + "\"\r\n");
    main.Show();
    main.KEMO_Filelist1.SetText("a.mdb");
    // Acts like pressing Tables: with the import box still empty it gives one message and no
    // handover. The second double click finds both boxes filled.
    main.KEMO_Filelist1.DoubleClick();
    EXPECT_EQ(tablesShown, 0);
    EXPECT_EQ(dialogs.calls.size(), 1u);
    main.KEMO_Filelist2.SetText("x.accdb");
    main.KEMO_Filelist2.DoubleClick();
    EXPECT_EQ(tablesShown, 1);
}

TEST_F(frmMainTest, EndAndCloseEndTheProgram) {
    int& othersUnloaded = navigation.laterWindowsUnloaded;
    bool& othersLoaded = navigation.otherWindowsLoaded;
    othersLoaded = true;
    main.Show();
    main.mnuFileClose.Press();
    EXPECT_FALSE(main.Loaded()) << "another window keeps the program running";
    othersLoaded = false;
    main.Show();
    // Caught by hand because EXPECT_THROW would not give access to the exit code. ADD_FAILURE is
    // reached only if no exit is thrown.
    try {
        main.mnuFileClose.Press();
        ADD_FAILURE() << "the last window closed";
    } catch (const app::ProgramExit& exit) {
        EXPECT_EQ(exit.Code(), app::kExitNormal);
    }
    main.Show();
    EXPECT_THROW(main.Ende.Press(), app::ProgramExit);
    // The total over all presses in this test: closing through mnuFileClose adds nothing, and Ende
    // adds one.
    EXPECT_EQ(othersUnloaded, 1);
}

}  // namespace
}  // namespace feldwerk::forms

namespace feldwerk::forms {
namespace {

TEST_F(frmMainTest, AServerDatabaseIsChosenFromTheDataSourcesIntoItsHalf) {
    // choice is an index into sources, so 1 in the first case picks kasse. The semicolon separates
    // entries in an ODBC connection string, so the name a;b is wrapped in braces.
    const struct Case {
        const char* label;
        std::vector<std::string> sources;
        bool importHalf;
        int choice;  // -1: cancelled
        std::string ziel, import;
        std::size_t messages;
    } cases[] = {
        {"target", {"lager", "kasse"}, false, 1, "odbc:DSN=kasse", "", 0},
        {"import", {"lager"}, true, 0, "", "odbc:DSN=lager", 0},
        {"a name holding ';' stays one value", {"a;b"}, false, 0, "odbc:DSN={a;b}", "", 0},
        {"cancelled", {"lager"}, false, -1, "", "", 0},
        {"no data sources: a message, nothing chosen", {}, false, 0, "", "", 1},
    };
    for (const auto& c : cases) {
        ScriptedDialogs script;
        // A new window and recorder for each case keep a path chosen earlier out of the next
        // check.
        frmMain window{context, script, session, navigation};
        window.Load();
        window.odbcDataSources = [&c] { return c.sources; };
        script.choices = {c.choice};
        (c.importHalf ? window.mnuServerImport : window.mnuServerZiel).Press();
        EXPECT_EQ(window.Zieldatenbank.Text(), c.ziel) << c.label;
        EXPECT_EQ(window.Importdatenbank.Text(), c.import) << c.label;
        // Only calls of the kind Message are counted; each comparison adds 0 or 1, so a call of
        // another kind does not disturb the result.
        std::size_t messages = 0;
        for (const auto& call : script.calls) {
            messages += call.kind == ScriptedDialogs::Kind::Message;
        }
        EXPECT_EQ(messages, c.messages) << c.label;
        if (!c.sources.empty()) {
            ASSERT_EQ(script.offered.size(), 1u) << c.label;
            EXPECT_EQ(script.offered[0], c.sources) << c.label;
        }
    }
}

}  // namespace
}  // namespace feldwerk::forms
