/*
 * Runs the report form and its Qt view together, with test doubles for dialogs, printer and
 * navigation. Some steps act on the model and look at the widgets, others trigger the widgets and
 * look at the model. Both must agree on whether the report is open, in the modeless case and in
 * the modal one, where showing blocks until the window closes.
 */
#include "ui/qt/BerichtView.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "QtTestApp.h"
#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "app/ProgramExit.h"
#include "ui/forms/frmMain.h"

namespace feldwerk::qtview {
namespace {

// Stands in for a printer: it counts the calls and reports the outcome as printed, so a test can
// tell how often the menu reached the model.
class CountingPrinter : public report::Printer {
  public:
    int documents = 0;
    report::PrintOutcome PrintDocument(const std::vector<std::string>&,
                                       const std::filesystem::path&) override {
        ++documents;
        return {report::PrintOutcome::Kind::Printer, "Büro", {}, {}};
    }
};

class BerichtViewTest : public ::testing::Test {
  protected:
    BerichtViewTest() {
        context.programFolder = folder.Path();
        // The text is written as a single-byte ö (F6), and the list is later expected to show
        // "Köln", so this line also covers the conversion. The escape ends before "l", which is no
        // hex digit.
        folder.Write("berichtstext.txt", "Satz 1\tOrt\t(K\xF6ln/<Null>);\r\n");
        main.Load();
        // Asks for the caption at call time, so it follows later changes of the main form.
        navigation.mainCaption = [this] { return main.Caption(); };
    }
    QAction* Action(const char* name) { return view->findChild<QAction*>(name); }

    testing::TempFolder folder;
    app::AppContext context;
    forms::ScriptedDialogs dialogs;
    data::Session session;
    feldwerk::testing::RecordingNavigation navigation;
    forms::frmMain main{context, dialogs, session, navigation};
    CountingPrinter printer;
    forms::frmBericht bericht{context, dialogs, printer, navigation};
    QtExit exit;
    // Declared last and so destroyed first, while the form and exit object it was built with still
    // exist.
    std::unique_ptr<BerichtView> view = std::make_unique<BerichtView>(bericht, exit);
};

TEST_F(BerichtViewTest, MirrorsTheReportWindow) {
    EXPECT_FALSE(view->isVisible());
    bericht.Show(false);
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle().toStdString(), main.Caption());
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor(128, 255, 255));
    EXPECT_EQ(view->findChild<QLabel*>("Label1")->text(),
              "Abweichungen innerhalb der ausgewählten Tabellen:");
    auto* list = view->findChild<QListWidget*>("List1");
    // Stops the test here on a wrong count, because item(2) below would be null in a shorter list.
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(2)->text(), "Satz 1\tOrt\t(Köln/<Null>);");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->toolTip(),
              "zeigt die Abweichungen der ausgewählten Tabelle über zwei Datenbanken");
    const std::pair<const char*, const char*> actions[] = {
        {"drucken", "&Drucken Bericht"}, {"schließen", "&Schließen Bericht"}, {"hilfe", "&Hilfe"}};
    for (const auto& [name, text] : actions) {
        ASSERT_NE(Action(name), nullptr) << name;
        EXPECT_EQ(Action(name)->text(), text);
    }
}

TEST_F(BerichtViewTest, MenuAndCloseButtonReachTheModel) {
    const std::function<void()> closers[] = {
        [this] { Action("schließen")->trigger(); },
        [this] { view->close(); },
        [this] { view->reject(); },
    };
    // Each pass opens the same form again, so this also proves that it can be reopened after every
    // way of closing. The totals below cover all three passes: one print each gives 3 documents,
    // and an extra dialog on closing would break the second count.
    for (const auto& close : closers) {
        bericht.Show(false);
        Action("drucken")->trigger();
        close();
        EXPECT_FALSE(bericht.Loaded());
        EXPECT_FALSE(view->isVisible());
    }
    EXPECT_EQ(printer.documents, 3);
    EXPECT_EQ(dialogs.calls.size(), 3u);
}

TEST_F(BerichtViewTest, ModalShowReturnsWhenTheWindowIsClosed) {
    bool wasModal = false;
    // Must be queued before the modal show, which blocks. The timer fires once the event loop
    // inside it runs, and modality has to be read there, while the window is still open.
    QTimer::singleShot(0, [this, &wasModal] {
        wasModal = view->isModal() || view->windowModality() == Qt::ApplicationModal;
        Action("schließen")->trigger();
    });
    bericht.Show(true);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(bericht.Loaded());
    EXPECT_FALSE(view->isVisible());
}

TEST_F(BerichtViewTest, ProgramEndWhileModalIsThrownAgain) {
    // The exception starts inside a timer callback, where it must not travel through Qt's event
    // loop. Guard takes it there, and the test expects it to come out of Show on the caller's
    // side.
    QTimer::singleShot(0, [this] { exit.Guard([] { throw app::ProgramExit(1); }); });
    EXPECT_THROW(bericht.Show(true), app::ProgramExit);
    testing::ClearPendingQuit();
}

}  // namespace
}  // namespace feldwerk::qtview
