/*
 * Shows message boxes, prompts and choices as modal Qt dialogs and translates between answer
 * numbers and Qt buttons. A style number becomes a layout, Show runs the box built from it, and
 * the clicked button is turned back into an answer number. A modal dialog runs its own event loop,
 * in which a handler may end the program, so RethrowPending is called before a result is used.
 * busy_ records whether the wait cursor is set, which Show needs to put an arrow over it.
 */
#include "ui/qt/QtDialogs.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

namespace feldwerk::qtview {
namespace {

// Carriage returns become line feeds, so text broken with them alone still breaks in Qt. The size
// is passed along because a string_view need not end in a null.
QString ToQt(std::string_view text) {
    QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    result.replace(QChar('\r'), QChar('\n'));
    return result;
}

// The inverse of AnswerForButton. A button added to one switch must be added to the other, or it
// falls into the default and turns into OK.
QMessageBox::StandardButton ButtonForAnswer(int answer) {
    switch (answer) {
        case app::kAnswerCancel:
            return QMessageBox::Cancel;
        case app::kAnswerAbort:
            return QMessageBox::Abort;
        case app::kAnswerRetry:
            return QMessageBox::Retry;
        case app::kAnswerIgnore:
            return QMessageBox::Ignore;
        case app::kAnswerYes:
            return QMessageBox::Yes;
        case app::kAnswerNo:
            return QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

}  // namespace

QtMessageLayout LayoutForStyle(int style) {
    const auto decoded = app::DecodeStyle(style);
    QtMessageLayout layout;
    switch (decoded.icon) {
        case app::MessageIcon::Critical:
            layout.icon = QMessageBox::Critical;
            break;
        case app::MessageIcon::Question:
            layout.icon = QMessageBox::Question;
            break;
        case app::MessageIcon::Exclamation:
            layout.icon = QMessageBox::Warning;
            break;
        case app::MessageIcon::Information:
            layout.icon = QMessageBox::Information;
            break;
        case app::MessageIcon::None:
            layout.icon = QMessageBox::NoIcon;
            break;
    }
    for (const int answer : decoded.answers) layout.buttons.push_back(ButtonForAnswer(answer));
    layout.defaultButton = ButtonForAnswer(decoded.defaultAnswer);
    layout.staysOnTop = decoded.foreground;
    return layout;
}

int AnswerForButton(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Cancel:
            return app::kAnswerCancel;
        case QMessageBox::Abort:
            return app::kAnswerAbort;
        case QMessageBox::Retry:
            return app::kAnswerRetry;
        case QMessageBox::Ignore:
            return app::kAnswerIgnore;
        case QMessageBox::Yes:
            return app::kAnswerYes;
        case QMessageBox::No:
            return app::kAnswerNo;
        default:
            return app::kAnswerOk;
    }
}

int QtDialogs::Show(std::string_view prompt, int style, std::string_view title, const QPoint* at) {
    const auto layout = LayoutForStyle(style);
    QMessageBox box(layout.icon, ToQt(title), ToQt(prompt), QMessageBox::NoButton,
                    QApplication::activeWindow());
    for (const auto button : layout.buttons) box.addButton(button);
    box.setDefaultButton(layout.defaultButton);
    const bool hasCancel = std::find(layout.buttons.begin(), layout.buttons.end(),
                                     QMessageBox::Cancel) != layout.buttons.end();
    // Set explicitly, so that Escape is not left to Qt's own choice by button role. A box with Yes
    // and No whose default is No thus answers 7 on Escape.
    box.setEscapeButton(hasCancel ? QMessageBox::Cancel : layout.defaultButton);
    if (layout.staysOnTop) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (at != nullptr) box.move(*at);
    // Override cursors form a stack: the arrow lies on top of the wait cursor while the box is
    // open, and removing it brings the wait cursor back. This happens before RethrowPending, so a
    // throw leaves no arrow behind.
    if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy_) QApplication::restoreOverrideCursor();
    exit_.RethrowPending();
    // With no clicked button this yields NoButton, and the line after next applies the same rule
    // as the escape button.
    const auto clicked = box.standardButton(box.clickedButton());
    if (clicked != QMessageBox::NoButton) return AnswerForButton(clicked);
    return AnswerForButton(hasCancel ? QMessageBox::Cancel : layout.defaultButton);
}

int QtDialogs::MsgBox(std::string_view prompt, int style, std::string_view title) {
    return Show(prompt, style, title, nullptr);
}

// The point may be a local, since Show returns only after the box has closed. MsgBox passes null
// and leaves the place to Qt.
int QtDialogs::MsgBoxAt(std::string_view prompt, int style, std::string_view title, int x, int y) {
    const QPoint at(x, y);
    return Show(prompt, style, title, &at);
}

// Cancelling and confirming an empty field both return an empty string, so the caller cannot tell
// them apart.
std::string QtDialogs::InputBox(std::string_view prompt, std::string_view title, bool masked) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(ToQt(title));
    dialog.setLabelText(ToQt(prompt));
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    exit_.RethrowPending();
    return accepted ? dialog.textValue().toStdString() : std::string();
}

// Returns the position in items counted from 0, or -1 on cancel. It is found by looking up the
// chosen text, so the entries must differ for it to be unambiguous.
int QtDialogs::ChooseItem(std::string_view prompt, std::string_view title,
                          const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& item : items) list << ToQt(item);
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(ToQt(title));
    dialog.setLabelText(ToQt(prompt));
    dialog.setComboBoxItems(list);
    dialog.setComboBoxEditable(false);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    exit_.RethrowPending();
    return accepted ? static_cast<int>(list.indexOf(dialog.textValue())) : -1;
}

void QtDialogs::DoEvents() {
    QCoreApplication::processEvents();
    exit_.RethrowPending();
}

// Acts only on a change, so pushes and pops of the cursor stay paired: hourglass, hourglass,
// normal makes one push and one pop. Any pointer other than the hourglass counts as not busy.
void QtDialogs::SetMousePointer(int pointer) {
    const bool busy = pointer == app::kPointerHourglass;
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace feldwerk::qtview
