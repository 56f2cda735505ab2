/*
 * Checks the search window's view with its model: the scroll bar that shifts the result list, the
 * way in from the main window and back, and the measuring of text. A change made in a widget goes
 * to the model, which may adjust it, and the view then takes over the model's value. Positions are
 * kept in twips and turned into pixels through TwipsScale, so the expected geometry is computed
 * with the same scale.
 */
#include "ui/qt/SuchformularView.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "QtTestApp.h"
#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "ui/qt/MainView.h"
#include "ui/qt/TwipsScale.h"

namespace feldwerk::qtview {
namespace {

TEST(SuchformularViewTest, TheScrollBarShiftsTheResultList) {
    app::AppContext context;
    data::Session session;
    forms::ScriptedDialogs dialogs;
    testing::RecordingNavigation navigation;
    forms::frmMain main{context, dialogs, session, navigation};
    // Counts one unit for each byte of text, so the model does not depend on the fonts of the
    // machine.
    forms::frmSuchformular search{
        context, session,    dialogs,
        main,    navigation, [](std::string_view t) { return static_cast<int>(t.size()); }};
    QtExit exit;
    SuchformularView view{search, exit};
    auto* list = view.findChild<QListWidget*>("Filesgefunden");
    auto* bar = view.findChild<QScrollBar*>("HScroll1");
    ASSERT_TRUE(list && bar);
    EXPECT_EQ(bar->minimum(), 9375);
    EXPECT_EQ(bar->maximum(), 32767);
    const TwipsScale scale(view.font());
    // The width is the distance between two scaled edges. Scaling 9375 by itself could differ by a
    // pixel through rounding.
    EXPECT_EQ(list->geometry().width(), scale.X(120 + 9375) - scale.X(120));

    // The model takes the requested 10375 as 10335, and the bar must go back to that value. The
    // list's left edge moves from 120 to -720 while its width grows by 960.
    bar->setValue(9375 + 1000);  // as a person's drag does
    EXPECT_EQ(search.HScroll1.Value(), 9375 + 960);
    EXPECT_EQ(bar->value(), 9375 + 960);
    EXPECT_EQ(list->geometry().x(), scale.X(-720));
    EXPECT_EQ(list->geometry().width(), scale.X(-720 + 9375 + 960) - scale.X(-720));

    search.Filesgefunden.AddItem("a.mdb\t/d");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "a.mdb\t/d");
}

TEST(SuchformularViewTest, OpensFromTheMainWindowAndClosesManyTimes) {
    app::AppContext context;
    data::Session session;
    forms::ScriptedDialogs dialogs;
    testing::RecordingNavigation navigation;
    forms::frmMain main{context, dialogs, session, navigation};
    forms::frmSuchformular search{
        context, session,    dialogs,
        main,    navigation, [](std::string_view t) { return static_cast<int>(t.size()); }};
    // The main window opens the search through the navigation, so the two models are joined here
    // before the menu is used.
    navigation.openSearch = [&search] { search.Oeffnen(); };
    QtExit exit;
    MainView mainView{main, exit};
    SuchformularView view{search, exit};
    main.Show();
    auto* find = mainView.findChild<QAction*>("mnuFileFind");
    auto* leave = view.findChild<QPushButton*>("Beenden");
    ASSERT_TRUE(find && leave);
    // Rounds 0, 2 and 4 leave by the button, 1 and 3 by closing the window; both must unload the
    // model and bring the main window back. Repeating it shows that no round leaves something
    // behind that stops the next.
    for (int round = 0; round < 5; ++round) {
        find->trigger();
        ASSERT_TRUE(view.isVisible()) << round;
        EXPECT_FALSE(mainView.isVisible()) << round;
        if (round % 2 == 0) {
            leave->click();
        } else {
            view.close();  // the window's own close control
        }
        EXPECT_FALSE(view.isVisible()) << round;
        EXPECT_FALSE(search.Loaded()) << round;
        EXPECT_TRUE(mainView.isVisible()) << round;
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST(SuchformularViewTest, TextWidthGrowsWithTheText) {
    const auto width = TextWidthIn(QApplication::font());
    EXPECT_EQ(width(""), 0);
    EXPECT_GT(width("WWWW"), width("W"));
    // A blank at the end counts towards the width.
    EXPECT_GT(width("a "), width("a"));
    // Whole pixels in twips through the font's scale.
    const TwipsScale scale(QApplication::font());
    const int pixels = QFontMetrics(QApplication::font()).horizontalAdvance("W");
    EXPECT_EQ(width("W"), scale.TwipsX(pixels));
}

}  // namespace
}  // namespace feldwerk::qtview
