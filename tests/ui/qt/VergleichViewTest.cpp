/*
 * Drives the comparison window through its real Qt widgets and checks that widgets and form model
 * stay in step. A test builds the tables, makes the form, puts a view on it and shows the form,
 * which loads the rows and makes the window visible. Input then goes in at a widget and is read
 * back from the model, or the other way round. Dialogs are scripted, so a handler's messages and
 * its calls to process events can be observed without a person. Further tests cover the layout at
 * several window sizes and what the view does with errors thrown by handlers.
 */
#include "ui/qt/VergleichView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QWheelEvent>
#include <sstream>
#include <stdexcept>

#include "QtTestApp.h"
#include "VergleichFixture.h"
#include "WindowChecks.h"
#include "app/ProgramExit.h"
#include "compare/VergleichLayout.h"

namespace feldwerk::qtview {
namespace {

// Joins the test case with the shared database fixture, whose session, dialogs and tablesShown the
// tests use directly.
class VergleichViewTest : public ::testing::Test, public testing::VergleichFixture {
  protected:
    // Finds a widget by its object name; a row's widgets carry the row index, as in "fldFeld(1)".
    // The result is null when the name is missing or belongs to another widget type, so a wrong
    // type fails like a missing widget.
    template <typename W>
    W* Child(VergleichView& view, const std::string& name) {
        return view.findChild<W*>(QString::fromStdString(name));
    }
    // Reads the Base role for labels as well as for edit boxes, so the view has to set a cell's
    // colour in that role on both.
    static QColor Base(QWidget* w) { return w->palette().color(QPalette::Base); }
};

TEST_F(VergleichViewTest, RowsColoursAndRecordBoxesFollowTheModel) {
    BuildUsual();
    auto& form = Make();
    QtExit exit;
    // The view is declared after exit and so is destroyed before it; the form belongs to the
    // fixture and outlives both.
    VergleichView view(form, exit);
    EXPECT_FALSE(view.isVisible());
    form.Show();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle().toStdString(), "Titel");

    // Null checks come first for every row, because the checks further down dereference these
    // widgets without asking again.
    for (std::size_t i = 0; i < form.RowCount(); ++i) {
        const std::string n = "(" + std::to_string(i) + ")";
        for (const char* name : {"fldAttrib", "fldType", "fldFeld", "fldFeld2"}) {
            ASSERT_NE(Child<QLineEdit>(view, name + n), nullptr) << name << n;
        }
        ASSERT_NE(Child<QLabel>(view, "fldBez" + n), nullptr) << n;
        ASSERT_NE(Child<QCheckBox>(view, "fldSchalter" + n), nullptr) << n;
        ASSERT_NE(Child<QCheckBox>(view, "fldSchalter2" + n), nullptr) << n;
    }
    auto* name = Child<QLineEdit>(view, "fldFeld(1)");
    auto* name2 = Child<QLineEdit>(view, "fldFeld2(1)");
    EXPECT_EQ(name->text().toStdString(), "abc");
    EXPECT_EQ(name2->text().toStdString(), "ABC");
    // The cell's place is compared through the view's own scale, so the check holds whatever font
    // the desktop uses.
    EXPECT_EQ(name->geometry(), view.Scale().Rect(form.Row(1).fldFeld.Left(), 915, 420, 285));
    EXPECT_EQ(Child<QLabel>(view, "fldBez(0)")->text().toStdString(), "Nr");
    EXPECT_TRUE(Child<QCheckBox>(view, "fldSchalter(0)")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(view, "fldSchalter(4)")->isEnabled()) << "memo";
    EXPECT_EQ(Base(Child<QLabel>(view, "fldBez(0)")), QColor(255, 0, 0));

    // The difference check paints the cell red.
    session.Zielanzahl = 1;
    dialogs.answers = {app::kAnswerNo};
    form.Abweichungspruefung();
    EXPECT_EQ(Base(name), QColor(255, 0, 0));

    // A click on the next import record button moves both sides.
    auto* text2 = Child<QLineEdit>(view, "Text2");
    Child<QPushButton>(view, "Command4")->click();
    EXPECT_EQ(text2->text().toStdString(), "2");
    EXPECT_EQ(name2->text().toStdString(), "Meier");
    EXPECT_EQ(name->text().toStdString(), "Meier");
    EXPECT_EQ(Base(name), QColor(255, 255, 255));

    // Typing a record number.
    Q_EMIT text2->textEdited("3");
    // textEdited is Qt's signal for typing and is not sent by setText, so the test emits it by
    // hand. Import record 3 has no counterpart here: the target cell shows two blanks, not an
    // empty text, and the target record number stays at 1.
    EXPECT_EQ(name2->text().toStdString(), "neu");
    EXPECT_EQ(name->text().toStdString(), "  ");
    EXPECT_EQ(Child<QLineEdit>(view, "Text1")->text().toStdString(), "1");

    // A click on a key switch runs the model's coupling.
    Child<QCheckBox>(view, "fldSchalter(0)")->click();
    // The switch was ticked at the start, so the click clears it, and the coupling ticks
    // fldSchalter2 of the same row in exchange.
    EXPECT_EQ(form.Row(0).fldSchalter.Value(), 0);
    EXPECT_TRUE(Child<QCheckBox>(view, "fldSchalter2(0)")->isChecked());

    // Scrolling to the end hides the leading rows.
    Child<QScrollBar>(view, "VScroll1")->setValue(6);
    // The value set on the widget must arrive in the model, which then hides row 1 and keeps row 6
    // in view.
    EXPECT_EQ(form.VScroll1.Value(), 6);
    EXPECT_TRUE(Child<QLabel>(view, "LabelScrollmodus")->isVisible());
    EXPECT_FALSE(Child<QLabel>(view, "fldBez(1)")->isVisible());
    EXPECT_TRUE(Child<QLabel>(view, "fldBez(6)")->isVisible());

    view.close();
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(tablesShown, 1);
}

// Each load builds the rows anew; the view must build its widgets anew too,
// whether the table has fewer, as many or more fields than the last one.
TEST_F(VergleichViewTest, OpeningAndClosingAgainRebuildsTheRowWidgets) {
    std::string wide = "CREATE TABLE W (";
    std::string values = "INSERT INTO W VALUES (";
    // Makes 45 text fields f0 to f44 holding 'w0' to 'w44', so the cell of row 1 must read "w1".
    // The comma is left out before the first field only.
    for (int i = 0; i < 45; ++i) {
        wide += (i ? ", f" : "f") + std::to_string(i) + " VARCHAR(20)";
        values += (i ? ", 'w" : "'w") + std::to_string(i) + "'";
    }
    wide += "); " + values + ");";
    Build(std::string(testing::kTable) + testing::ZielRows() + wide,
          std::string(testing::kTable) + testing::ImportRows() + wide);
    auto& form = Make();
    QtExit exit;
    VergleichView view(form, exit);
    const struct {
        const char* table;
        std::size_t rows;
        const char* cell1;  // the import value of row 1
    } openings[] = {{"T", 7, "ABC"}, {"W", 45, "w1"}, {"W", 45, "w1"},
                    {"T", 7, "ABC"}, {"T", 7, "ABC"}, {"W", 45, "w1"}};
    // The order covers each change of size: 7 to 45 rows, 45 again, down to 7, 7 again, and up to
    // 45.
    for (const auto& o : openings) {
        // The first pass uses the record sets that Build left open. Later passes rely on the
        // unload having closed them; otherwise the old table would be shown again and the row
        // count would not match after a change of table.
        if (session.rsZiel.State() != data::kStateOpen) {
            // As the table window opens them for the next comparison.
            const std::string source = std::string("[") + o.table + "]";
            session.rsZiel.Open(source, &session.conZiel, data::kOpenDynamic, data::kLockOptimistic,
                                -1);
            session.rsImport.Open(source, &session.conImport, data::kOpenDynamic,
                                  data::kLockOptimistic, -1);
        }
        form.Show();
        ASSERT_TRUE(view.isVisible()) << o.table;
        ASSERT_EQ(form.RowCount(), o.rows) << o.table;
        // Hidden leftovers of the last load would be counted too, since findChildren does not ask
        // for visibility. The old row widgets must be gone by now, not just out of sight.
        EXPECT_EQ(view.findChildren<QLabel*>(QRegularExpression("^fldBez\\(")).size(),
                  static_cast<qsizetype>(o.rows))
            << o.table;
        // Looked up again on each pass, because a pointer kept from the last load would refer to a
        // deleted widget.
        auto* cell = Child<QLineEdit>(view, "fldFeld2(1)");
        ASSERT_NE(cell, nullptr) << o.table;
        EXPECT_EQ(cell->text().toStdString(), o.cell1) << o.table;
        // The widgets follow the new rows, and typing reaches them.
        form.Row(1).fldFeld.SetText("neu");
        EXPECT_EQ(Child<QLineEdit>(view, "fldFeld(1)")->text(), "neu") << o.table;
        // The opposite direction: the text goes from the widget into the model's new row, not into
        // a row of the last load.
        Q_EMIT cell->textEdited("getippt");
        EXPECT_EQ(form.Row(1).fldFeld2.Text(), "getippt") << o.table;
        view.close();
        EXPECT_FALSE(form.Loaded()) << o.table;
        EXPECT_FALSE(view.isVisible()) << o.table;
    }
    EXPECT_EQ(tablesShown, 6);
}

TEST_F(VergleichViewTest, TheWindowLaysItselfOutAgainForItsSize) {
    BuildUsual();
    auto& form = Make();
    QtExit exit;
    VergleichView view(form, exit);
    form.Show();
    const TwipsScale& s = view.Scale();
    const int menu = view.findChild<QMenuBar*>()->height();
    // Goes up and then down again, so the layout has to shrink as well as grow.
    for (const QSize size : {QSize(800, 600), QSize(1920, 1200), QSize(1024, 768)}) {
        const std::string label =
            std::to_string(size.width()) + "x" + std::to_string(size.height());
        view.resize(size);
        QApplication::processEvents();
        // The later figures are worked out from the requested size, so the test stops if the
        // window did not take it.
        ASSERT_EQ(view.size(), size) << label;
        testing::ExpectNothingOverlapsOrLeaves(view, label);
        // The frame takes 78 % of the twips the rows' area holds in this font.
        const int height = s.TwipsY(size.height() - menu);
        const auto expected = compare::ComputeLayout(s.TwipsX(size.width()), height, form.design);
        EXPECT_EQ(form.Frame1.Height(), expected.frame.height) << label;
        EXPECT_NEAR(form.Frame1.Height(), height * 0.78, 1) << label;
        // A page is one step less than the 315 twip steps that fit into the frame: a height of
        // 3150 would give 10 - 1 = 9.
        EXPECT_EQ(form.VScroll1.LargeChange(), form.Frame1.Height() / 315 - 1) << label;
        auto* frame = Child<QFrame>(view, "Frame1");
        auto* bar = Child<QScrollBar>(view, "VScroll1");
        // Converted together with the frame's top, because rounding depends on where both edges
        // fall; the height alone could come out a pixel different.
        EXPECT_EQ(frame->height(), s.Rect(0, form.Frame1.Top(), 0, form.Frame1.Height()).height())
            << label;
        EXPECT_EQ(bar->pageStep(), form.VScroll1.LargeChange()) << label;
        EXPECT_EQ(bar->geometry().bottom(), frame->geometry().bottom()) << label;
        // The start button and the last import cell are inside and reachable.
        for (const char* name : {"Vergleich_Start", "fldFeld2(0)", "VScroll1", "Text2"}) {
            auto* w = view.findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name;
            // The position is mapped to the window because a widget's own geometry is relative to
            // its parent. The overlap check above tests a frame's children only against the
            // frame's width, so this is where a cell's vertical position is checked.
            EXPECT_TRUE(view.rect().contains(QRect(w->mapTo(&view, QPoint()), w->size())))
                << label << ": " << name;
        }
    }
}

TEST_F(VergleichViewTest, ColumnsHaveHeadingsAndTheFrameItsCaption) {
    BuildUsual();
    auto& form = Make();
    QtExit exit;
    VergleichView view(form, exit);
    form.Show();
    // As laid out for its screen; narrower, the headings keep their German word.
    view.resize(view.Scale().X(15360), view.Scale().Y(11520));
    // The size just set is 1024 x 768 pixels at factor 1 (15360 / 15 and 11520 / 15), plus
    // whatever the font adds.
    QApplication::processEvents();
    const char* const texts[] = {"Attr",
                                 "Typ",
                                 "Key",
                                 "Feldname / Field name",
                                 "Aus",
                                 "Zielwert / Target value",
                                 "Importwert / Import value"};
    const std::pair<const char*, const char*> above[] = {
        {"Spaltenkopf(0)", "fldAttrib(0)"},    {"Spaltenkopf(1)", "fldType(0)"},
        {"Spaltenkopf(2)", "fldSchalter(0)"},  {"Spaltenkopf(3)", "fldBez(0)"},
        {"Spaltenkopf(4)", "fldSchalter2(0)"}, {"Spaltenkopf(5)", "fldFeld(0)"},
        {"Spaltenkopf(6)", "fldFeld2(0)"}};
    // Texts and pairs are matched by index, so both arrays must keep the same order and length.
    for (std::size_t i = 0; i < std::size(above); ++i) {
        auto* heading = Child<QLabel>(view, above[i].first);
        auto* cell = Child<QWidget>(view, above[i].second);
        ASSERT_TRUE(heading && cell) << above[i].first;
        EXPECT_EQ(heading->text().toStdString(), texts[i]);
        EXPECT_FALSE(heading->toolTip().isEmpty()) << texts[i];
        EXPECT_TRUE(heading->isVisible()) << texts[i];
        // Right above its column.
        EXPECT_LT(heading->geometry().bottom(), cell->geometry().top()) << texts[i];
        // Together with the next check: the heading must span the left edge of its cell, but need
        // not be as wide as the column.
        EXPECT_LE(heading->geometry().left(), cell->geometry().left()) << texts[i];
        EXPECT_GE(heading->geometry().right(), cell->geometry().left()) << texts[i];
    }
    EXPECT_EQ(Child<QLabel>(view, "Frame1Caption")->text(),
              "Vergleich Datenbank / Compare Database");
    // Every button with a letter in its caption has a mnemonic, the show-all ones each their own.
    for (auto* button : view.findChildren<QPushButton*>()) {
        // Buttons whose caption has no Latin letter, such as one with only signs, are exempt, as
        // there is no letter to mark.
        if (button->text().contains(QRegularExpression("[A-Za-z]"))) {
            EXPECT_TRUE(button->text().contains('&')) << button->text().toStdString();
        }
    }
    const QString all5 = Child<QPushButton>(view, "Command5")->text();
    const QString all6 = Child<QPushButton>(view, "Command6")->text();
    // The raw captions differ while the shown ones are equal, so only the place of the "&"
    // differs: "&alles" and "a&lles" both show as "alles".
    EXPECT_NE(all5, all6);
    EXPECT_EQ(testing::Shown(all5), "alles anzeigen / show all");
    EXPECT_EQ(testing::Shown(all6), "alles anzeigen / show all");
    EXPECT_TRUE(Child<QLabel>(view, "Label2(1)")->font().bold());
    EXPECT_TRUE(Child<QLabel>(view, "Label2(2)")->font().bold());
    EXPECT_TRUE(Child<QLabel>(view, "LabelScrollmodus")->font().bold());
    // The notice of the automatic run takes the place of the value headings.
    form.fldAutomatikmodus.SetVisible(true);
    // The headings must react to the model's change at once; no events are processed in between.
    // The field name heading is not affected.
    EXPECT_FALSE(Child<QLabel>(view, "Spaltenkopf(5)")->isVisible());
    EXPECT_FALSE(Child<QLabel>(view, "Spaltenkopf(6)")->isVisible());
    EXPECT_TRUE(Child<QLabel>(view, "Spaltenkopf(3)")->isVisible());
    form.fldAutomatikmodus.SetVisible(false);
    EXPECT_TRUE(Child<QLabel>(view, "Spaltenkopf(6)")->isVisible());
    view.resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(Child<QLabel>(view, "Spaltenkopf(3)")->text(), "Feldname");
}

TEST_F(VergleichViewTest, TheWheelOverTheRowsMovesTheScrollBarByItsSmallStep) {
    BuildUsual();  // 7 fields: positions 1 to 6
    auto& form = Make();
    QtExit exit;
    VergleichView view(form, exit);
    form.Show();
    auto* cell = Child<QLineEdit>(view, "fldFeld(2)");
    // Sends the event straight to a cell, not to the scroll bar, and returns the model's position
    // afterwards. Direct delivery also works once scrolling has hidden the cell's row.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(5, 5), cell->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(cell, &event);
        return form.VScroll1.Value();
    };
    const struct {
        int delta;  // eighths of a degree; one notch is 120
        int value;
    } turns[] = {{-120, 2}, {-240, 4}, {120, 3}, {-60, 3}, {-60, 4}, {-1200, 6}, {1200, 1}};
    // Starts at position 1, and each turn continues from the last. Half a notch moves nothing but
    // is kept: the first -60 leaves 3, the second completes the notch and gives 4. Ten notches
    // down stop at 6, ten up at 1.
    for (const auto& t : turns) EXPECT_EQ(wheel(t.delta), t.value) << t.delta;
    // Through the scroll bar's handling: the rows move as scrolling moves them.
    wheel(-120);
    EXPECT_TRUE(Child<QLabel>(view, "LabelScrollmodus")->isVisible());
    EXPECT_FALSE(Child<QLabel>(view, "fldBez(1)")->isVisible());
    EXPECT_EQ(Child<QScrollBar>(view, "VScroll1")->value(), 2);
}

TEST_F(VergleichViewTest, ADataErrorOfAHandlerBecomesAMessage) {
    BuildUsual();
    auto& form = Make();
    QtExit exit;
    VergleichView view(form, exit);
    form.Show();
    session.rsImport.Close();  // every import move now fails with 3704
    // Drops calls recorded while the window loaded, so that exactly the message of the click is
    // counted.
    dialogs.calls.clear();
    Child<QPushButton>(view, "Command4")->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "Fehler");
    EXPECT_NE(dialogs.calls[0].text.find("3704"), std::string::npos);
    // A data error is reported and the program goes on, unlike the errors in the next test.
    EXPECT_FALSE(exit.Pending());
}

TEST_F(VergleichViewTest, AnyOtherErrorOfAHandlerEndsTheProgramInsideTheView) {
    BuildUsual();
    auto& form = Make();
    // Declared before exit, which writes into it, so that the stream outlives it.
    std::ostringstream diagnostics;
    QtExit exit(diagnostics);
    VergleichView view(form, exit);
    form.Show();
    // Replaced after the view was built, so the view must call the model's current handler at the
    // click. The exception has to be caught in the view, since Qt does not support exceptions
    // passing through its signal handling.
    form.Command4.Click = [] { throw std::length_error("basic_string::_M_create"); };
    Child<QPushButton>(view, "Command4")->click();
    EXPECT_EQ(exit.Pending(), app::kExitFatal);
    EXPECT_EQ(diagnostics.str(), "KEMO-Feldwerk: basic_string::_M_create\n");
    // Removes the quit request this error left behind, which could otherwise end the event loop of
    // a later test in the same process.
    testing::ClearPendingQuit();
}

TEST_F(VergleichViewTest, TheProgressBarMirrorsARunStartedByAClick) {
    BuildUsual();
    auto& form = Make();
    QtExit exit;
    VergleichView view(form, exit);
    form.Show();
    auto* bar = Child<QProgressBar>(view, "RunProgress");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    std::vector<int> seen;  // the bar's value at each pass
    // The click returns only after the run has ended, so this hook, called from within the run, is
    // the one place to see the bar while it is visible.
    dialogs.onDoEvents = [&] {
        if (bar->isVisible()) seen.push_back(bar->value());
        EXPECT_EQ(bar->maximum(), 3);
        // Beside what a run shows, never on the frame's border.
        testing::ExpectNothingOverlapsOrLeaves(view, "during the run");
    };
    form.fldAuto.SetValue(1);
    Child<QPushButton>(view, "Vergleich_Start")->click();
    // Compares the whole list, so a skipped, repeated or additional pass fails as well as a wrong
    // value.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(form.LastRunOutcome(), forms::RunOutcome::Finished);
    EXPECT_EQ(Child<QLabel>(view, "Label4")->text().toStdString(), "Sätze abgeglichen: 3");
}

}  // namespace
}  // namespace feldwerk::qtview
