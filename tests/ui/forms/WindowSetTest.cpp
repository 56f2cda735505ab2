/*
 * Drives the windows of a WindowSet together, without a desktop, over two small SQLite files with
 * the same Kunden table. The fixture shows the main window with both paths filled in; the tests
 * then press controls and follow which window is visible, which is merely loaded and which is
 * gone. The windows share one context, session, dialog recorder and help port, so a connection
 * state or message left by one window can be checked after another has acted.
 */
#include "ui/forms/WindowSet.h"

#include <gtest/gtest.h>

#include "HeadlessWindows.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "app/ProgramExit.h"
#include "app/ProgramFolder.h"

namespace feldwerk::forms {
namespace {

class RecordingHelp : public Help {
  public:
    bool Open(const std::filesystem::path& file) override {
        opened.push_back(file);
        return starts;
    }
    bool starts = true;
    std::vector<std::filesystem::path> opened;
};

class WindowSetTest : public ::testing::Test {
  protected:
    WindowSetTest() {
        context.info.major = 7;
        context.programFolder = home.Path();
        const std::string script =
            "CREATE TABLE Kunden (id INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO Kunden VALUES (1, 'Anna');";
        testing::RunSql(home.File("ziel.sqlite"), script);
        testing::RunSql(home.File("import.sqlite"), script);
        ShowMain();
    }
    // Shows the main window with both databases chosen; its load empties the path boxes.
    void ShowMain() {
        windows.main.Show();
        windows.main.Zieldatenbank.SetText(home.File("ziel.sqlite"));
        windows.main.Importdatenbank.SetText(home.File("import.sqlite"));
    }
    // The main window's Tables and the choice of Kunden, as a person makes them.
    void OpenComparison() {
        // Tables hides the main window and loads the table window; choosing a table then hides
        // that one and brings up the comparison.
        windows.main.Tables.Press(ClickableControl::Origin::Person);
        windows.tables.List1.SetText("Kunden");
        windows.tables.cmdAuswahl.Press(ClickableControl::Origin::Person);
    }

    testing::TempFolder home;
    app::AppContext context;
    data::Session session;
    ScriptedDialogs dialogs;
    RecordingHelp help;
    // Built on the members above and the address of help, so it is declared after them: it is then
    // created after them and destroyed before them.
    testing::HeadlessWindows headless{context, session, dialogs, &help};
    WindowSet& windows = headless.windows;
};

TEST_F(WindowSetTest, TheWindowsHandOverToEachOtherOnTheMainRoad) {
    EXPECT_FALSE(windows.OtherWindowsLoaded());
    OpenComparison();
    // The streamed text is evaluated only when the check fails, and then calls has an entry, so
    // calls[0] does not read from an empty list.
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.calls[0].text;
    EXPECT_FALSE(windows.main.Visible());
    EXPECT_TRUE(windows.tables.Loaded());
    EXPECT_FALSE(windows.tables.Visible());
    ASSERT_TRUE(windows.comparison.Visible());
    EXPECT_TRUE(windows.OtherWindowsLoaded());
    // What the windows share: the main window's caption and the chosen table.
    EXPECT_EQ(windows.MainCaption(), "KEMO-Feldwerk Version: 7.0.0");
    EXPECT_EQ(windows.comparison.Caption(), windows.MainCaption());
    EXPECT_EQ(windows.tables.Caption(), windows.MainCaption());
    EXPECT_EQ(windows.TableName(), "Kunden");
    EXPECT_EQ(windows.comparison.RowCount(), 2u);

    // Closing the comparison window shows the table window again.
    windows.comparison.Unload();
    EXPECT_TRUE(windows.tables.Visible());
    // The table window was only hidden and still holds the choice of Kunden, so one press is
    // enough.
    windows.tables.cmdAuswahl.Press(ClickableControl::Origin::Person);
    ASSERT_TRUE(windows.comparison.Visible());

    // Unloading the later windows: the comparison first, then the tables,
    // which closes the connections and shows the main window.
    windows.UnloadLaterWindows();
    EXPECT_FALSE(windows.comparison.Loaded());
    EXPECT_FALSE(windows.tables.Loaded());
    EXPECT_TRUE(windows.main.Visible());
    EXPECT_EQ(session.conZiel.State(), data::kStateClosed);
    EXPECT_FALSE(windows.OtherWindowsLoaded());
}

TEST_F(WindowSetTest, EndUnloadsTheLaterWindowsAndTheSearchTakesTheMainWindowsPlace) {
    OpenComparison();
    windows.UnloadLaterWindows();
    windows.main.mnuFileFind.Press(ClickableControl::Origin::Person);
    EXPECT_TRUE(windows.search.Visible());
    EXPECT_FALSE(windows.main.Loaded());
    EXPECT_TRUE(windows.OtherWindowsLoaded());
    windows.search.Beenden.Press(ClickableControl::Origin::Person);
    EXPECT_TRUE(windows.main.Visible());

    // The search took the main window's place by unloading it, and the next load empties the path
    // boxes, so both paths are entered again.
    ShowMain();
    OpenComparison();
    ASSERT_TRUE(windows.comparison.Loaded());
    // OpenComparison left the main window hidden; it is shown again with the later windows still
    // loaded, so Ende has something to unload.
    windows.main.Show();
    EXPECT_THROW(windows.main.Ende.Press(ClickableControl::Origin::Person), app::ProgramExit);
    EXPECT_FALSE(windows.comparison.Loaded());
    EXPECT_FALSE(windows.tables.Loaded());
}

TEST_F(WindowSetTest, EveryWindowsHelpShowsTheOneBookThroughTheOnePort) {
    const auto book = home.Write("Hilfe/KEMO-Feldwerk.html", "<html></html>");
    windows.main.helpFile = app::HelpBook(context);  // as start-up sets it
    OpenComparison();
    windows.main.hilfe.Press(ClickableControl::Origin::Person);
    windows.tables.hilfe.Press(ClickableControl::Origin::Person);
    windows.comparison.hilfeaufrufen.Press(ClickableControl::Origin::Person);
    windows.report.Show(false);
    windows.report.hilfe.Press(ClickableControl::Origin::Person);
    // Four presses, one in each of four windows, must give four equal paths.
    EXPECT_EQ(help.opened, std::vector<std::filesystem::path>(4, book));
    EXPECT_TRUE(dialogs.calls.empty());

    // Without a viewer, the one failure rule: a message names the file.
    help.starts = false;
    windows.tables.hilfe.Press(ClickableControl::Origin::Person);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_NE(dialogs.calls[0].text.find(book.string()), std::string::npos);
    EXPECT_EQ(dialogs.calls[0].title, windows.MainCaption());
}

}  // namespace
}  // namespace feldwerk::forms
