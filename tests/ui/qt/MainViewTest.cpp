/*
 * Tests the main window's Qt view against the live form model, using a small folder tree on disk.
 * Changes go in both directions: picks, clicks and keys on the widgets must arrive in the model,
 * and model changes must appear in the widgets. The remaining tests walk the finished window for
 * its tab order and keyboard mnemonics. Widgets are found by object name, so those names are part
 * of what is tested.
 */
#include "ui/qt/MainView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "QtTestApp.h"
#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "batch/SettingFiles.h"

namespace feldwerk::qtview {
namespace {

class MainViewTest : public ::testing::Test {
  protected:
    // Runs after all members are built, so the view is already attached when the form is shown.
    // The files and the saved path must be written before Show for the lists to start in "ziel",
    // with two files there and one more in "unten".
    MainViewTest() {
        context.programFolder = home.Path();
        tree.Write("ziel/a.mdb", "");
        tree.Write("ziel/b.mdb", "");
        tree.Write("ziel/unten/c.mdb", "");
        batch::WriteSpeicherpfad(home.Path(), {(tree.Path() / "ziel").string(), ""});
        main.Show();
    }
    template <typename W>
    W& Widget(const char* name) {
        auto* w = view.findChild<W*>(name);
        // A missing or renamed widget ends the test with its name instead of a null dereference.
        if (!w) throw std::runtime_error(name);
        return *w;
    }

    // Settings and databases live in separate folders, so the settings written here never turn up
    // among the listed files.
    feldwerk::testing::TempFolder home;
    feldwerk::testing::TempFolder tree;
    app::AppContext context;
    data::Session session;
    forms::ScriptedDialogs dialogs;
    feldwerk::testing::RecordingNavigation navigation;
    forms::frmMain main{context, dialogs, session, navigation};
    QtExit exit;
    MainView view{main, exit};
    // A reference, not a copy, so it keeps showing the current count. It has to come after
    // navigation, which it binds to.
    int& tablesShown = navigation.tablesShown;
};

TEST_F(MainViewTest, FollowsTheModelAndForwardsAPick) {
    auto& files = Widget<QListWidget>("KEMO_Filelist1");
    auto& box = Widget<QLineEdit>("Zieldatenbank");
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle().toStdString(), main.Caption());
    ASSERT_EQ(files.count(), 2);
    EXPECT_EQ(files.item(1)->text(), "b.mdb");

    // Qt emits the row change signal for a row set by code too, which is what carries the pick to
    // the model.
    files.setCurrentRow(1);  // as a person's click does
    EXPECT_EQ(main.Zieldatenbank.Text(), (tree.Path() / "ziel" / "b.mdb").string());
    EXPECT_EQ(box.text().toStdString(), main.Zieldatenbank.Text());

    // Changing the folder in the model must refill the file list and drop the earlier pick, since
    // b.mdb does not belong to the new folder.
    main.KEMO_Dirlist1.SetPath((tree.Path() / "ziel" / "unten").string());
    EXPECT_EQ(box.text(), "");
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.item(0)->text(), "c.mdb");
    auto& folders = Widget<QListWidget>("KEMO_Dirlist1");
    EXPECT_EQ(folders.item(0)->text().toStdString(), main.KEMO_Dirlist1.Path());
}

TEST_F(MainViewTest, TablesButtonChecksAndHidesTheWindow) {
    // Nothing has been picked yet, so the first click must end in one dialog with the window still
    // open. Only the second, with both boxes filled, moves on and hides it.
    Widget<QPushButton>("Tables").click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(view.isVisible());
    main.Zieldatenbank.SetText("/a.mdb");
    main.Importdatenbank.SetText("/b.mdb");
    Widget<QPushButton>("Tables").click();
    EXPECT_EQ(tablesShown, 1);
    EXPECT_FALSE(view.isVisible());
}

// Tabbing into a file list chooses no file; an arrow key chooses, Enter goes on.
TEST_F(MainViewTest, FocusEnteringAFileListChoosesNothingArrowsAndEnterDo) {
    auto& files = Widget<QListWidget>("KEMO_Filelist1");
    // Makes the import half active first, so the check on KEMO_ZielSchalter below can only pass if
    // the focus event switched halves.
    main.KEMO_ImportSchalter.SetValue(true);
    ASSERT_EQ(files.count(), 2);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    // Delivers the event directly and at once, so the test does not depend on the window system
    // granting real focus.
    QApplication::sendEvent(&files, &in);
    EXPECT_EQ(main.Zieldatenbank.Text(), "") << "the focus alone chooses nothing";
    EXPECT_TRUE(main.KEMO_ZielSchalter.Value()) << "but makes its half the active one";
    const auto key = [&files](Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&files, &press);
    };
    const std::string folder = (tree.Path() / "ziel").string();
    // With nothing chosen yet, the first Down takes row 0 (a.mdb) rather than stepping past it to
    // b.mdb. The second Down moves to b.mdb, and Up returns to a.mdb.
    key(Qt::Key_Down);
    EXPECT_EQ(main.Zieldatenbank.Text(), folder + "/a.mdb") << "the entry the focus stands on";
    key(Qt::Key_Down);
    EXPECT_EQ(main.Zieldatenbank.Text(), folder + "/b.mdb");
    key(Qt::Key_Up);
    EXPECT_EQ(main.Zieldatenbank.Text(), folder + "/a.mdb");
    main.Importdatenbank.SetText(folder + "/b.mdb");
    key(Qt::Key_Return);
    EXPECT_EQ(tablesShown, 1) << "Enter is the double click: Tables";
}

TEST_F(MainViewTest, TabGoesDownEachHalfAndThenToTheButtons) {
    std::vector<std::string> order;
    QWidget* w = &Widget<QComboBox>("KEMO_Drive1");
    // The focus chain is a ring, so the walk needs an end: 12 names found, a name seen twice, or
    // 40 steps. The step count also covers widgets passed over below.
    for (int i = 0; i < 40 && order.size() < 12; ++i, w = w->nextInFocusChain()) {
        // Skips widgets that Tab does not stop at and unnamed ones, which could not be compared by
        // name.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty()) continue;
        if (std::find(order.begin(), order.end(), w->objectName().toStdString()) != order.end())
            break;
        order.push_back(w->objectName().toStdString());
    }
    const std::vector<std::string> expected = {
        "KEMO_Drive1", "KEMO_Dirlist1", "KEMO_ZielSchalter",   "KEMO_Filelist1", "Zieldatenbank",
        "KEMO_Drive2", "KEMO_Dirlist2", "KEMO_ImportSchalter", "KEMO_Filelist2", "Importdatenbank",
        "Tables",      "Ende"};
    EXPECT_EQ(order, expected);
}

TEST_F(MainViewTest, EveryButtonAndMenuItemHasAMnemonic) {
    // The search goes through all nested children, so a button added later is checked without
    // changing this test.
    for (auto* button : view.findChildren<QPushButton*>()) {
        EXPECT_TRUE(button->text().contains('&')) << button->text().toStdString();
    }
    for (auto* action : view.findChildren<QAction*>()) {
        // Separators and actions without text have no place for a mnemonic.
        if (action->isSeparator() || action->text().isEmpty()) continue;
        EXPECT_TRUE(action->text().contains('&')) << action->text().toStdString();
    }
}

}  // namespace
}  // namespace feldwerk::qtview
