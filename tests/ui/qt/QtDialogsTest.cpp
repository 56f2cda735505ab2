/*
 * Checks how style numbers and buttons are translated, then drives real modal boxes and prompts.
 * MsgBox and InputBox block until their window closes, so a test first queues an action with
 * WhenOpen and then makes the call. The action runs inside the window's own event loop, reads or
 * fills the window and closes it, which lets the call return. What it captures by reference is
 * still alive then, because the call is made in the same scope.
 */
#include "ui/qt/QtDialogs.h"

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "QtTestApp.h"
#include "app/ProgramExit.h"

namespace feldwerk::qtview {
namespace {

using Button = QMessageBox::StandardButton;

// The styles are sums: 292 is 4 for Yes and No, 32 for the question icon and 256 for the second
// button as default, hence No. In the same way 65552 is 65536 for staying on top plus 16 for the
// critical icon.
TEST(QtDialogsTest, StyleNumbersMapOntoIconButtonsDefaultAndForeground) {
    struct Case {
        int style;
        QMessageBox::Icon icon;
        std::vector<Button> buttons;
        Button defaultButton;
        bool staysOnTop;
    };
    const Case cases[] = {
        {0, QMessageBox::NoIcon, {QMessageBox::Ok}, QMessageBox::Ok, false},
        {16, QMessageBox::Critical, {QMessageBox::Ok}, QMessageBox::Ok, false},
        {17, QMessageBox::Critical, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Ok, false},
        {64, QMessageBox::Information, {QMessageBox::Ok}, QMessageBox::Ok, false},
        {65536, QMessageBox::NoIcon, {QMessageBox::Ok}, QMessageBox::Ok, true},
        {65552, QMessageBox::Critical, {QMessageBox::Ok}, QMessageBox::Ok, true},
        {4 + 32 + 256,
         QMessageBox::Question,
         {QMessageBox::Yes, QMessageBox::No},
         QMessageBox::No,
         false},
        {3 + 48,
         QMessageBox::Warning,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::Yes,
         false},
    };
    for (const auto& c : cases) {
        const auto layout = LayoutForStyle(c.style);
        EXPECT_EQ(layout.icon, c.icon) << c.style;
        // Compared as vectors, so the order of the buttons counts too.
        EXPECT_EQ(layout.buttons, c.buttons) << c.style;
        EXPECT_EQ(layout.defaultButton, c.defaultButton) << c.style;
        EXPECT_EQ(layout.staysOnTop, c.staysOnTop) << c.style;
    }
}

TEST(QtDialogsTest, ButtonsGiveTheirAnswerNumbers) {
    const std::pair<Button, int> cases[] = {{QMessageBox::Ok, 1},     {QMessageBox::Cancel, 2},
                                            {QMessageBox::Abort, 3},  {QMessageBox::Retry, 4},
                                            {QMessageBox::Ignore, 5}, {QMessageBox::Yes, 6},
                                            {QMessageBox::No, 7}};
    for (const auto& [button, answer] : cases) EXPECT_EQ(AnswerForButton(button), answer);
}

// Runs action on the modal box once it is open.
void WhenOpen(const std::function<void(QWidget*)>& action) {
    // The zero timer cannot fire before an event loop runs, so it waits for the one the modal box
    // starts. action is copied because the caller's temporary is gone by then.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

// Escape presses Cancel where there is one, so style 17 answers 2. With OK alone it answers 1.
// Style 4 has only Yes and No, and there the box closed without a choice must answer 6, the number
// of its default button Yes.
TEST(QtDialogsTest, MessageShowsItsTextAndAnswersThePressedButton) {
    QtExit exit;
    QtDialogs dialogs(exit);
    struct Case {
        int style;
        bool escape;  // else Enter on the default button
        int answer;
    };
    const Case cases[] = {
        {4 + 32 + 256, false, 7}, {4 + 32, false, 6}, {17, true, 2}, {0, true, 1}, {4, true, 6}};
    for (const auto& c : cases) {
        QString text, title;
        WhenOpen([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            text = box->text();
            title = box->windowTitle();
            if (c.escape) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &escape);
                if (box->isVisible()) box->reject();  // no escape button: closed anyway
            } else {
                box->defaultButton()->click();
            }
        });
        EXPECT_EQ(dialogs.MsgBox("Zeile 1\rZeile 2", c.style, "Titel"), c.answer) << c.style;
        // The lone carriage return of the message must reach the box as a newline.
        EXPECT_EQ(text, "Zeile 1\nZeile 2");
        EXPECT_EQ(title, "Titel");
    }
}

// A program end that comes up while a box is open must not let the code behind MsgBox go on with
// an answer. MsgBox throws the end again instead of returning, although a button was pressed.
TEST(QtDialogsTest, PendingProgramEndStopsTheWaitingHandler) {
    QtExit exit;
    QtDialogs dialogs(exit);
    WhenOpen([&](QWidget* modal) {
        // Guard catches the exception and keeps its code, so nothing is thrown through Qt's event
        // loop.
        exit.Guard([] { throw app::ProgramExit(app::kExitFatal); });
        qobject_cast<QMessageBox*>(modal)->defaultButton()->click();
    });
    try {
        dialogs.MsgBox("Frage", 4, "Titel");
        ADD_FAILURE() << "the handler should not go on";
    } catch (const app::ProgramExit& e) {
        EXPECT_EQ(e.Code(), app::kExitFatal);
    }
    EXPECT_EQ(exit.Pending(), app::kExitFatal);
    // The application is shared by the tests, and the next one needs a modal box that really
    // waits.
    testing::ClearPendingQuit();
}

TEST(QtDialogsTest, PasswordPromptIsMaskedAndCancelGivesEmptyText) {
    QtExit exit;
    QtDialogs dialogs(exit);
    // Starts with the opposite of what is expected, so the check fails if the action never ran.
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    WhenOpen([&](QWidget* modal) {
        auto* input = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(input, nullptr);
        mode = input->textEchoMode();
        input->setTextValue("geheim");
        input->accept();
    });
    EXPECT_EQ(dialogs.InputBox("Passwort", "Titel", true), "geheim");
    EXPECT_EQ(mode, QLineEdit::Password);

    WhenOpen([&](QWidget* modal) {
        auto* input = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(input, nullptr);
        // Text is entered before the cancel, so the empty result shows that it was dropped and not
        // that nothing was typed.
        input->setTextValue("verworfen");
        input->reject();
    });
    EXPECT_EQ(dialogs.InputBox("Passwort", "Titel", true), "");
}

}  // namespace
}  // namespace feldwerk::qtview
