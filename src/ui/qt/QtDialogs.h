// The dialogs port with Qt: message boxes with the icon, buttons, default
// button and foreground flag of their style number, the password prompt, the
// processing of pending events and the wait cursor.
#pragma once

#include <QMessageBox>
#include <vector>

#include "app/Dialogs.h"
#include "app/MessageStyle.h"
#include "ui/qt/QtExit.h"

namespace feldwerk::qtview {

// The Qt form of a style number.
struct QtMessageLayout {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> buttons;  // left to right
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    bool staysOnTop = false;
};
QtMessageLayout LayoutForStyle(int style);
// The answer number of a pressed button (1 OK, 2 Cancel, 6 Yes, 7 No, ...).
int AnswerForButton(QMessageBox::StandardButton button);

class QtDialogs : public app::Dialogs {
  public:
    // exit is not owned and must outlive this object.
    explicit QtDialogs(QtExit& exit) : exit_(exit) {}

    // Modal; a box closed without a button (Escape) answers Cancel when it
    // has one, else its default button. Throws ProgramExit when the program
    // was ended while the box was open.
    int MsgBox(std::string_view prompt, int style, std::string_view title) override;
    int MsgBoxAt(std::string_view prompt, int style, std::string_view title, int x, int y) override;
    std::string InputBox(std::string_view prompt, std::string_view title, bool masked) override;
    int ChooseItem(std::string_view prompt, std::string_view title,
                   const std::vector<std::string>& items) override;
    void DoEvents() override;
    void SetMousePointer(int pointer) override;

  private:
    int Show(std::string_view prompt, int style, std::string_view title, const QPoint* at);
    QtExit& exit_;
    bool busy_ = false;
};

}  // namespace feldwerk::qtview
