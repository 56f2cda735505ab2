// The Qt view of the main window, as far as it exists yet: the program title
// and the logon name.
#pragma once

#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QWidget>

#include "ui/forms/frmMain.h"

namespace feldwerk::qtview {

class MainView : public QMainWindow {
    Q_OBJECT
  public:
    // model is not owned and must outlive the view.
    explicit MainView(forms::frmMain& model, QWidget* parent = nullptr);
    ~MainView() override;

    void Sync();

  private:
    forms::frmMain& model_;
    QWidget central_;
    QLineEdit username_{&central_};
    QFormLayout layout_{&central_};
};

}  // namespace feldwerk::qtview
