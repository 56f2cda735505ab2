#include "ui/qt/VergleichView.h"

#include <gtest/gtest.h>

#include "../forms/VergleichFixture.h"
#include "QtTestApp.h"

namespace feldwerk::qtview {
namespace {

class VergleichViewTest : public ::testing::Test, public testing::VergleichFixture {
  protected:
    template <typename W>
    W* Child(VergleichView& view, const std::string& name) {
        return view.findChild<W*>(QString::fromStdString(name));
    }
    static QColor Base(QWidget* w) { return w->palette().color(QPalette::Base); }
};

TEST_F(VergleichViewTest, RowsColoursAndRecordBoxesFollowTheModel) {
    BuildUsual();
    auto& form = Make();
    QtExit exit;
    VergleichView view(form, exit);
    EXPECT_FALSE(view.isVisible());
    form.Show();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle().toStdString(), "Titel");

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
    EXPECT_EQ(name->geometry(),
              QRect(VergleichView::Px(form.Row(1).fldFeld.Left()), VergleichView::Px(915),
                    VergleichView::Px(420), VergleichView::Px(285)));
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
    EXPECT_EQ(name2->text().toStdString(), "neu");
    EXPECT_EQ(name->text().toStdString(), "  ");
    EXPECT_EQ(Child<QLineEdit>(view, "Text1")->text().toStdString(), "1");

    // A click on a key switch runs the model's coupling.
    Child<QCheckBox>(view, "fldSchalter(0)")->click();
    EXPECT_EQ(form.Row(0).fldSchalter.Value(), 0);
    EXPECT_TRUE(Child<QCheckBox>(view, "fldSchalter2(0)")->isChecked());

    // Scrolling to the end hides the leading rows.
    Child<QScrollBar>(view, "VScroll1")->setValue(6);
    EXPECT_EQ(form.VScroll1.Value(), 6);
    EXPECT_TRUE(Child<QLabel>(view, "LabelScrollmodus")->isVisible());
    EXPECT_FALSE(Child<QLabel>(view, "fldBez(1)")->isVisible());
    EXPECT_TRUE(Child<QLabel>(view, "fldBez(6)")->isVisible());

    view.close();
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(tablesShown, 1);
}

TEST_F(VergleichViewTest, ADataErrorOfAHandlerBecomesAMessage) {
    BuildUsual();
    auto& form = Make();
    QtExit exit;
    VergleichView view(form, exit);
    form.Show();
    session.rsImport.Close();  // every import move now fails with 3704
    dialogs.calls.clear();
    Child<QPushButton>(view, "Command4")->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "Fehler");
    EXPECT_NE(dialogs.calls[0].text.find("3704"), std::string::npos);
    EXPECT_FALSE(exit.Pending());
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
    dialogs.onDoEvents = [&] {
        if (bar->isVisible()) seen.push_back(bar->value());
        EXPECT_EQ(bar->maximum(), 3);
    };
    form.fldAuto.SetValue(1);
    Child<QPushButton>(view, "Vergleich_Start")->click();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(form.LastRunOutcome(), forms::RunOutcome::Finished);
    EXPECT_EQ(Child<QLabel>(view, "Label4")->text().toStdString(), "Sätze abgeglichen: 3");
}

}  // namespace
}  // namespace feldwerk::qtview
