/*
 * Runs the table window against two small SQLite databases, from opening both connections to
 * choosing a table and passing on to the comparison. The main window supplies the file names, and
 * its button opens the table window through a navigation hook; connections and record sets live in
 * the shared session, where the tests read their state. A fatal error leaves as a ProgramExit
 * exception, which is caught and turned into an exit code. The password tests use copies of an
 * Access sample instead and answer the prompts from a scripted queue.
 */
#include "ui/forms/frmTabellen.h"

#include <gtest/gtest.h>

#include "JetFixture.h"
#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "app/Fehlermeldungen.h"
#include "app/ProgramExit.h"
#include "batch/SettingFiles.h"

namespace feldwerk::forms {
namespace {

constexpr const char* kTitle = "KEMO-Feldwerk Version: 1.2.3";
constexpr const char* kZielPrompt = "Bitte geben Sie das Passwort der Ziel-Datenbank ein: ";
constexpr const char* kImportPrompt = "Bitte geben Sie das Passwort der Import-Datenbank ein: ";
// Stands for a run that did not end the program, so it must differ from the exit codes the cases
// expect.
constexpr int kNoExit = -1;

class frmTabellenTest : public ::testing::Test {
  protected:
    frmTabellenTest() {
        context.info.major = 1;
        context.info.minor = 2;
        context.info.revision = 3;
        context.programFolder = home.Path();
        context.executableFolder = FELDWERK_BINARY_DIR;
        ziel = data.File("ziel.sqlite");
        import = data.File("import.sqlite");
        // The two databases differ on purpose: Nur_Ziel is missing on the import side, and Breit
        // has two fields against one. AUTOINCREMENT makes SQLite create sqlite_sequence, which is
        // listed just while the switch is on; the view must not be listed at all.
        feldwerk::testing::RunSql(ziel,
                                  "CREATE TABLE Kunden(id INTEGER PRIMARY KEY AUTOINCREMENT, name "
                                  "TEXT);"
                                  "CREATE TABLE Nur_Ziel(a INT);"
                                  "CREATE TABLE Breit(a INT, b INT);"
                                  "CREATE VIEW Sicht AS SELECT * FROM Kunden;"
                                  "INSERT INTO Kunden(name) VALUES('Anna');");
        feldwerk::testing::RunSql(import,
                                  "CREATE TABLE Kunden(id INTEGER PRIMARY KEY AUTOINCREMENT, name "
                                  "TEXT);"
                                  "CREATE TABLE Breit(a INT);");
        navigation.mainCaption = [this] { return main.Caption(); };
        navigation.showTables = [this] { tabellen.Show(); };
        main.Show();
    }

    // Runs an action; the exit code when it ends the program, else kNoExit.
    static int Run(const std::function<void()>& action) {
        // Only ProgramExit becomes a code; another exception passes through and fails the test.
        // The windows stay alive afterwards, so their state can still be checked.
        try {
            action();
        } catch (const app::ProgramExit& exit) {
            return exit.Code();
        }
        return kNoExit;
    }

    int Open(const std::string& zielFile, const std::string& importFile) {
        main.Zieldatenbank.SetText(zielFile);
        main.Importdatenbank.SetText(importFile);
        return Run([this] { main.Tables.Press(); });
    }

    feldwerk::testing::TempFolder home;
    feldwerk::testing::TempFolder data;
    std::string ziel;
    std::string import;
    app::AppContext context;
    data::Session session;
    ScriptedDialogs dialogs;
    feldwerk::testing::RecordingNavigation navigation;
    frmMain main{context, dialogs, session, navigation};
    app::Fehlermeldungen fehler{dialogs, context, session, [this] { return main.Caption(); },
                                nullptr};
    frmTabellen tabellen{
        context, session,    dialogs,
        main,    navigation, [this](const app::ErrorInfo& e) { fehler.Fehlerauswertung(e); }};
    // A reference, so setting it to zero resets the count kept by the navigation object.
    int& comparisons = navigation.comparisonsShown;
};

TEST_F(frmTabellenTest, OpensBothWithoutPromptAndListsTablesByTheSwitch) {
    ASSERT_EQ(Open(ziel, import), kNoExit);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(tabellen.Visible());
    EXPECT_FALSE(main.Visible());
    EXPECT_EQ(tabellen.Caption(), kTitle);
    for (const auto* con : {&session.conZiel, &session.conImport}) {
        EXPECT_EQ(con->State(), data::kStateOpen);
        // The first attempt uses an empty password. That is enough for these files, which is why
        // no dialog appears.
        EXPECT_NE(con->ConnectionString().find(";UID=admin;pwd=;"), std::string::npos);
    }
    EXPECT_NE(session.conZiel.ConnectionString().find("DBQ=" + ziel +
                                                      ";DefaultDir=" + data.Path().string() + ";"),
              std::string::npos);

    struct Case {
        int check;
        std::vector<std::string> tables;
    };
    // Tables come in creation order, with sqlite_sequence right behind the table that caused it.
    // The list is checked against the second row before the loop, so the switch has to start off;
    // the loop then turns it on and off again.
    const Case cases[] = {
        {1, {"Kunden", "sqlite_sequence", "Nur_Ziel", "Breit"}},
        {0, {"Kunden", "Nur_Ziel", "Breit"}},
    };
    EXPECT_EQ(tabellen.List1.Items(), cases[1].tables);
    for (const auto& c : cases) {
        tabellen.Check1.SetValue(c.check);
        EXPECT_EQ(tabellen.List1.Items(), c.tables) << c.check;
    }
}

TEST_F(frmTabellenTest, ChoosingATable) {
    struct Case {
        const char* name;
        const char* table;
        std::vector<std::string> messages;
        int exit;
        bool compared;
    };
    // The successful row has to stay last: it writes the stored folders into home, which the rows
    // share, and the check for an empty file would fail in a row after it.
    const Case cases[] = {
        {"nothing selected",
         "",
         {"Es wurde keine Tabelle ausgewählt! Bitte klicken Sie eine an!"},
         kNoExit,
         false},
        {"field counts differ",
         "Breit",
         {"Anzahl Tabellenfelder abweichend / table fields are different"},
         kNoExit,
         false},
        {"missing in the import database",
         "Nur_Ziel",
         {"Tabelle nicht in beiden Datenbanken gefunden / Table not found in both databases",
          "Programm wird beendet!"},
         app::kExitFatal,
         false},
        {"both alike", "Kunden", {}, kNoExit, true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Open(ziel, import), kNoExit);
        dialogs.calls.clear();
        comparisons = 0;
        tabellen.List1.SetText(c.table);
        EXPECT_EQ(Run([&] { tabellen.cmdAuswahl.Press(); }), c.exit) << c.name;
        EXPECT_EQ(dialogs.Texts(), c.messages) << c.name;
        EXPECT_EQ(comparisons, c.compared ? 1 : 0) << c.name;
        // The table window gives way just to a comparison; after the fatal case it is still
        // visible and is unloaded below.
        EXPECT_EQ(tabellen.Visible(), !c.compared) << c.name;
        EXPECT_EQ(home.Read(batch::kSpeicherpfadFile).empty(), !c.compared) << c.name;
        // Unloading closes the target connection and brings the main window back, so the next row
        // can open both files again.
        tabellen.Unload();
        EXPECT_EQ(session.conZiel.State(), data::kStateClosed) << c.name;
        EXPECT_TRUE(main.Visible()) << c.name;
    }
}

TEST_F(frmTabellenTest, MessageStylesAndTitles) {
    ASSERT_EQ(Open(ziel, import), kNoExit);
    // Nothing is selected yet, so the double click has to run into the same check as the button.
    tabellen.List1.DoubleClick();
    tabellen.List1.SetText("Breit");
    tabellen.List1.DoubleClick();
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].style, 16);
    EXPECT_EQ(dialogs.calls[0].title, kTitle);
    EXPECT_EQ(dialogs.calls[1].style, 65536);
    EXPECT_EQ(dialogs.calls[1].title, kTitle);
}

TEST_F(frmTabellenTest, ASecondChoiceAfterTheFieldCountMessageOpensAgain) {
    ASSERT_EQ(Open(ziel, import), kNoExit);
    tabellen.List1.SetText("Breit");
    tabellen.cmdAuswahl.Press();
    // The target record set stays open after the message, so the next choice has to replace it;
    // otherwise it would still stand on Breit.
    EXPECT_EQ(session.rsZiel.State(), data::kStateOpen);
    tabellen.List1.SetText("Kunden");
    EXPECT_EQ(Run([&] { tabellen.cmdAuswahl.Press(); }), kNoExit);
    EXPECT_EQ(comparisons, 1);
    EXPECT_EQ(session.rsZiel.Source(), "[Kunden]");
    EXPECT_EQ(session.rsImport.State(), data::kStateOpen);
    // The stored folders are read back through the parser and then as raw text: target first,
    // import second, both quoted and ended with CR LF.
    const auto saved = batch::ReadSpeicherpfad(home.Path());
    EXPECT_EQ(saved.target, main.KEMO_Dirlist1.Path());
    EXPECT_EQ(saved.import, main.KEMO_Dirlist2.Path());
    EXPECT_EQ(home.Read(batch::kSpeicherpfadFile),
              "\"" + main.KEMO_Dirlist1.Path() + "\"\r\n\"" + main.KEMO_Dirlist2.Path() + "\"\r\n");
}

TEST_F(frmTabellenTest, AnUnwritableSpeicherpfadIsReportedAndTheComparisonStillOpens) {
    // The missing folder makes the write fail. It is set after the forms were built, so they have
    // to look it up when saving.
    context.programFolder = home.Path() / "fehlt";
    ASSERT_EQ(Open(ziel, import), kNoExit);
    tabellen.List1.SetText("Kunden");
    EXPECT_EQ(Run([&] { tabellen.cmdAuswahl.Press(); }), kNoExit);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_NE(dialogs.calls[0].text.find("Speicherpfad.txt"), std::string::npos);
    EXPECT_EQ(comparisons, 1);
}

// An empty password leaves that database unprotected. The answers are fed to the input dialogs in
// order and prompts holds the texts expected for them, so both lists have the same length.
struct PasswordCase {
    const char* name;
    const char* zielPassword;
    const char* importPassword;
    std::vector<std::string> answers;
    std::vector<std::string> prompts;
    int exit;
};

class frmTabellenPasswordTest : public frmTabellenTest,
                                public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(frmTabellenPasswordTest, AsksUntilBothOpenOrTheAnswerIsEmpty) {
    const auto& c = GetParam();
    const std::string sample = data::testing::JetSample("DateTestDatabase.mdb");
    if (sample.empty()) GTEST_SKIP() << "the shared Access samples are absent";
    data::testing::JetScratch scratch;
    // Both databases are copies because a password is written into the file itself, and the shared
    // sample must stay unchanged.
    const std::string jetZiel = scratch.Copy(sample, "ziel.mdb");
    const std::string jetImport = scratch.Copy(sample, "import.mdb");
    if (*c.zielPassword) data::testing::WriteJetPassword(jetZiel, c.zielPassword);
    if (*c.importPassword) data::testing::WriteJetPassword(jetImport, c.importPassword);
    dialogs.inputs.assign(c.answers.begin(), c.answers.end());

    EXPECT_EQ(Open(jetZiel, jetImport), c.exit);
    std::vector<std::string> prompts;
    for (const auto& call : dialogs.calls) {
        // Message boxes are recorded in the same list, such as the closing one after an empty
        // answer; just the input prompts are compared here.
        if (call.kind != ScriptedDialogs::Kind::Input) continue;
        prompts.push_back(call.text);
        EXPECT_TRUE(call.masked);
        EXPECT_EQ(call.title, kTitle);
    }
    EXPECT_EQ(prompts, c.prompts);
    EXPECT_TRUE(dialogs.inputs.empty()) << "every answer was asked for";
    if (c.exit == kNoExit) {
        EXPECT_EQ(session.conImport.State(), data::kStateOpen);
        EXPECT_GT(tabellen.List1.ListCount(), 0u);
        // A refresh starts again with no password.
        dialogs.calls.clear();
        dialogs.inputs.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(Run([&] { tabellen.Command1.Press(); }), kNoExit);
        EXPECT_EQ(dialogs.calls.size(), c.prompts.size());
    } else {
        ASSERT_FALSE(dialogs.calls.empty());
        EXPECT_EQ(dialogs.calls.back().text, "Kein gültiges Passwort - Programm wird beendet!");
        EXPECT_EQ(dialogs.calls.back().style, 16);
    }
}

// A password accepted for the target is tried on the import database before asking, so geheim on
// both gives one prompt. With erstes and zweites that attempt fails and the import prompt follows.
// A wrong answer repeats the prompt for the same database, and an empty one ends the program with
// kExitFatal.
INSTANTIATE_TEST_SUITE_P(
    Passwords, frmTabellenPasswordTest,
    ::testing::Values(
        PasswordCase{"none", "", "", {}, {}, kNoExit},
        PasswordCase{"one for both", "geheim", "geheim", {"geheim"}, {kZielPrompt}, kNoExit},
        PasswordCase{"different",
                     "erstes",
                     "zweites",
                     {"erstes", "zweites"},
                     {kZielPrompt, kImportPrompt},
                     kNoExit},
        PasswordCase{"wrong, then right",
                     "geheim",
                     "",
                     {"falsch", "geheim"},
                     {kZielPrompt, kZielPrompt},
                     kNoExit},
        PasswordCase{
            "only the import protected", "", "zweites", {"zweites"}, {kImportPrompt}, kNoExit},
        PasswordCase{"empty answer", "geheim", "", {""}, {kZielPrompt}, app::kExitFatal}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "wrong, then
        // right" becomes wrong__then_right. The labels must still differ after the replacement.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for negative values other than EOF,
            // which a plain char can hold.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace feldwerk::forms
