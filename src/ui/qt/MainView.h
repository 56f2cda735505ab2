// The Qt view of the main window: both halves with drive, folder and file
// lists, the path boxes, the side switches, the buttons and the menus. It
// mirrors frmMain and forwards every person's action to it.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/forms/frmMain.h"
#include "ui/qt/QtExit.h"
#include "ui/qt/TwipsScale.h"

namespace feldwerk::qtview {

class MainView : public QMainWindow {
    Q_OBJECT
  public:
    // model and exit are not owned and must outlive the view.
    MainView(forms::frmMain& model, QtExit& exit, QWidget* parent = nullptr);
    ~MainView() override;

    // Copies the model's state into the widgets.
    void Sync();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct HalfWidgets {
        QComboBox& drive;
        QListWidget& dir;
        QListWidget& files;
        QLineEdit& pathBox;
        QRadioButton& side;
    };
    void Connect(HalfWidgets widgets, forms::DriveListBox& drive, forms::DirListBox& dir,
                 forms::FileListBox& files, forms::OptionButton& side);
    void Guard(const std::function<void()>& call) { exit_.Guard(call); }
    std::vector<forms::Control*> ModelControls();

    forms::frmMain& model_;
    QtExit& exit_;
    TwipsScale scale_;
    QSize design_;  // pixels the controls take as designed
    bool syncing_ = false;
    QWidget central_;
    QLabel label1_{&central_}, label2_{&central_}, label3_{&central_}, label2_1_{&central_},
        label2_2_{&central_}, label7_0_{&central_}, label7_1_{&central_}, label8_{&central_};
    QComboBox drive1_{&central_}, drive2_{&central_};
    QListWidget dir1_{&central_}, dir2_{&central_};
    QListWidget files1_{&central_}, files2_{&central_};
    QLineEdit zieldatenbank_{&central_}, importdatenbank_{&central_};
    QRadioButton zielSchalter_{&central_}, importSchalter_{&central_};
    QButtonGroup sides_;
    QLineEdit username_{&central_};
    QPushButton tables_{&central_}, ende_{&central_};
};

}  // namespace feldwerk::qtview
