/*
 * Checks the table window, first alone and then within the whole chain from the main window
 * through the table choice to the comparison. The first test changes the model and looks at the
 * widgets, then works the widgets and looks at the model, with dialogs and errors recorded instead
 * of shown. The second uses two real database files and wired windows, and repeats the way there
 * and back to find state left over from an earlier round.
 */
#include "ui/qt/TabellenView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "HeadlessWindows.h"
#include "QtTestApp.h"
#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "data/values/DataError.h"
#include "ui/qt/MainView.h"
#include "ui/qt/VergleichView.h"

namespace feldwerk::qtview {
namespace {

TEST(TabellenViewTest, MirrorsTheListAndForwardsTheChoice) {
    app::AppContext context;
    data::Session session;
    forms::ScriptedDialogs dialogs;
    testing::RecordingNavigation navigation;
    forms::frmMain main{context, dialogs, session, navigation};
    std::vector<app::ErrorInfo> errors;
    forms::frmTabellen tables{context,    session,
                              dialogs,    main,
                              navigation, [&](const app::ErrorInfo& e) { errors.push_back(e); }};
    QtExit exit;
    TabellenView view{tables, exit};
    auto* list = view.findChild<QListWidget*>("List1");
    auto* choose = view.findChild<QPushButton*>("cmdAuswahl");
    ASSERT_TRUE(list && choose);
    // The switch's caption stands right beside it, the buttons from the left.
    view.resize(900, 500);
    // The window is shown so that the layout places its widgets; their geometry means little
    // before that.
    view.show();
    auto* check = view.findChild<QCheckBox*>("Check1");
    ASSERT_NE(check, nullptr);
    QLabel* caption = nullptr;
    // The caption is a label of its own, found through its buddy link to the check box.
    for (auto* label : view.findChildren<QLabel*>()) {
        if (label->buddy() == check) caption = label;
    }
    ASSERT_NE(caption, nullptr);
    EXPECT_LT(caption->geometry().left() - check->geometry().right(), 20);
    EXPECT_LT(choose->geometry().left(), 30);
    view.hide();

    tables.List1.AddItem("Kunden");
    tables.List1.AddItem("Artikel");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Artikel");

    // Without a selected row the button must give just the message and not try to open a table.
    choose->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text,
              "Es wurde keine Tabelle ausgewählt! Bitte klicken Sie eine an!");

    // Selecting in the widget must reach the model, from which the button's handler takes the
    // table.
    list->setCurrentRow(1);
    EXPECT_EQ(tables.List1.Text(), "Artikel");
    choose->click();  // no open connection: the error goes to the translation
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, data::errc::kObjectClosed);
}

// The road a person takes, many times over: the main window's Tables, a
// table chosen, the comparison window closed, the table window left.
TEST(TabellenViewTest, TheWindowsOpenAndCloseManyTimesOnTheWholeRoad) {
    // Declared first and so destroyed last: the folder outlives the session and the windows that
    // work with its files.
    testing::TempFolder home;
    const std::string ziel = home.File("ziel.sqlite");
    const std::string import = home.File("import.sqlite");
    std::string breit = "CREATE TABLE Breit (";
    std::string zeile = "INSERT INTO Breit VALUES (";
    // Builds "CREATE TABLE Breit (b0 INTEGER, ..., b11 INTEGER); INSERT INTO Breit VALUES (0, 1,
    // ..., 11);", a table with four times the columns of Kunden.
    for (int i = 0; i < 12; ++i) {
        breit += (i ? ", b" : "b") + std::to_string(i) + " INTEGER";
        zeile += (i ? ", " : "") + std::to_string(i);
    }
    breit += "); " + zeile + ");";
    const std::string script =
        "CREATE TABLE Kunden (id INTEGER PRIMARY KEY, name TEXT, ort TEXT);"
        "INSERT INTO Kunden VALUES (1, 'Anna', 'Köln');" +
        breit;
    // Both files get the same tables and rows, so each chosen table exists on both sides of the
    // comparison.
    testing::RunSql(ziel, script);
    testing::RunSql(import, script);

    app::AppContext context;
    context.programFolder = home.Path();
    data::Session session;
    forms::ScriptedDialogs dialogs;
    testing::HeadlessWindows headless(context, session, dialogs);
    forms::WindowSet& windows = headless.windows;
    forms::frmMain& main = windows.main;
    forms::frmVergleich& comparison = windows.comparison;
    QtExit exit;
    // The views come after the models they are attached to and are therefore destroyed before
    // them.
    MainView mainView{main, exit};
    TabellenView tablesView{windows.tables, exit};
    VergleichView comparisonView{comparison, exit};
    main.Show();
    main.Zieldatenbank.SetText(ziel);
    main.Importdatenbank.SetText(import);

    auto* list = tablesView.findChild<QListWidget*>("List1");
    auto* choose = tablesView.findChild<QPushButton*>("cmdAuswahl");
    auto* leave = tablesView.findChild<QPushButton*>("Command2");
    auto* tablesButton = mainView.findChild<QPushButton*>("Tables");
    ASSERT_TRUE(list && choose && leave && tablesButton);
    // The number is the count of fields: id, name and ort for Kunden, b0 to b11 for Breit. The
    // comparison goes 3, 12, 3, 12 and so on, so rows left from the larger table would show up
    // with the smaller one.
    const std::pair<const char*, std::size_t> choices[] = {{"Kunden", 3}, {"Breit", 12}};
    for (int round = 0; round < 4; ++round) {
        tablesButton->click();
        ASSERT_TRUE(tablesView.isVisible()) << round;
        EXPECT_FALSE(mainView.isVisible()) << round;
        for (const auto& [table, fields] : choices) {
            // Looked up anew each time, so no item pointer is kept while the list may be filled
            // again.
            const auto found = list->findItems(table, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << table;
            list->setCurrentItem(found[0]);
            choose->click();
            ASSERT_TRUE(comparisonView.isVisible()) << round << table;
            EXPECT_FALSE(tablesView.isVisible()) << round << table;
            EXPECT_EQ(comparison.RowCount(), fields) << round << table;
            // Compares the widget of row 1 with the model's row 1, to show that the view follows
            // the table chosen now and not the one before.
            EXPECT_EQ(comparisonView.findChild<QLineEdit*>("fldFeld2(1)")->text().toStdString(),
                      comparison.Row(1).fldFeld2.Text());
            // Closing must bring the table window back, since the next choice is made there.
            comparisonView.close();
            EXPECT_TRUE(tablesView.isVisible()) << round << table;
        }
        leave->click();
        EXPECT_TRUE(mainView.isVisible()) << round;
        EXPECT_FALSE(windows.tables.Loaded()) << round;
    }
    // The text is streamed only when the check fails, so calls[0] exists whenever it is read.
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.calls[0].text;
    // Guard keeps exceptions from leaving a handler, so a fatal one would show here as a pending
    // end.
    EXPECT_FALSE(exit.Pending());
}

}  // namespace
}  // namespace feldwerk::qtview
