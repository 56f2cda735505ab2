// The Qt view of the search window: drive and folder lists, the running
// count, the result list with its shifting scroll bar, and the buttons.
// It mirrors frmSuchformular and forwards every person's action to it.
#pragma once

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/forms/frmSuchformular.h"
#include "ui/qt/QtExit.h"
#include "ui/qt/TwipsScale.h"

namespace feldwerk::qtview {

// The width of a text in twips in the given font, by the font's own scale.
forms::TextWidth TextWidthIn(const QFont& font);

class SuchformularView : public QMainWindow {
    Q_OBJECT
  public:
    // model and exit are not owned and must outlive the view.
    SuchformularView(forms::frmSuchformular& model, QtExit& exit, QWidget* parent = nullptr);
    ~SuchformularView() override;

    void Sync();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Guard(const std::function<void()>& call) { exit_.Guard(call); }
    std::vector<forms::Control*> ModelControls();

    forms::frmSuchformular& model_;
    QtExit& exit_;
    TwipsScale scale_;
    QSize design_;  // pixels the controls take as designed
    bool syncing_ = false;
    QWidget central_;
    QLabel text1_{&central_}, label2_{&central_}, label1_{&central_};
    QComboBox drive1_{&central_};
    QListWidget dir1_{&central_};
    QLineEdit gefunden_{&central_};
    QListWidget filesgefunden_{&central_};
    QScrollBar hscroll1_{Qt::Horizontal, &central_};
    QPushButton suchen_{&central_}, beenden_{&central_};
};

}  // namespace feldwerk::qtview
