// The Qt view of the table window: the system-table switch, the table list
// and the three buttons. It mirrors frmTabellen and forwards every person's
// action to it.
#pragma once

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "ui/forms/frmTabellen.h"
#include "ui/qt/QtExit.h"

namespace feldwerk::qtview {

class TabellenView : public QWidget {
    Q_OBJECT
  public:
    // model and exit are not owned and must outlive the view.
    TabellenView(forms::frmTabellen& model, QtExit& exit, QWidget* parent = nullptr);
    ~TabellenView() override;

    void Sync();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // A click on the switch's caption switches it, as on the switch itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Guard(const std::function<void()>& call) { exit_.Guard(call); }

    forms::frmTabellen& model_;
    QtExit& exit_;
    bool syncing_ = false;
    QMenuBar menu_{this};
    QCheckBox check1_{this};
    QLabel label1_{this};
    QListWidget list1_{this};
    QPushButton cmdAuswahl_{this}, command1_{this}, command2_{this};
    // Last: goes before the widgets it arranges, with the rows it owns.
    QVBoxLayout layout_{this};
};

}  // namespace feldwerk::qtview
