// The Qt view of the report window: the label, the list of report lines and
// the menu "Drucken", "Schließen", "Hilfe"; mirrors frmBericht and forwards
// the menu and the window's close button to it.
#pragma once

#include <QAction>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "ui/forms/frmBericht.h"
#include "ui/qt/QtExit.h"
#include "ui/qt/TabColumnsDelegate.h"

namespace feldwerk::qtview {

class BerichtView : public QDialog {
    Q_OBJECT
  public:
    // model and exit are not owned and must outlive the view.
    BerichtView(forms::frmBericht& model, QtExit& exit, QWidget* parent = nullptr);
    ~BerichtView() override;

    // Copies the model's state into the widgets.
    void Sync();
    // The model's modal loop (the view sets it as the model's RunModal):
    // shows the window modal and returns when the model is unloaded. Throws
    // ProgramExit when the program ended meanwhile.
    void RunModal();

    // Escape: the same as the close button.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    forms::frmBericht& model_;
    QtExit& exit_;
    QMenuBar menu_{this};
    QAction* drucken_ = nullptr;
    QAction* schließen_ = nullptr;
    QAction* hilfe_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    std::vector<std::string> shownItems_;
    TabColumnsDelegate columns_;
    QLabel label1_{this};
    QListWidget list1_{this};
    QVBoxLayout layout_{this};
};

}  // namespace feldwerk::qtview
