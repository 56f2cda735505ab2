// The Qt view of the start-up window: mirrors frmSplash and forwards
// "Weiter", a click on the frame and any key to it.
#pragma once

#include <array>

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/forms/frmSplash.h"
#include "ui/qt/QtExit.h"

namespace feldwerk::qtview {

class SplashView : public QWidget {
    Q_OBJECT
  public:
    // model and exit are not owned and must outlive the view.
    SplashView(forms::frmSplash& model, QtExit& exit, QWidget* parent = nullptr);
    ~SplashView() override;

    // Copies the model's state into the widgets.
    void Sync();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::array<forms::Control*, 9> ModelControls();
    forms::frmSplash& model_;
    QtExit& exit_;
    // Children as members: each leaves its parent when destroyed, before the
    // parent would delete it. The layouts go first.
    QFrame frame_{this};
    QLabel logo_{&frame_};
    QLabel label1_{&frame_};
    QLabel productName_{&frame_};
    QLabel version_{&frame_};
    QLabel platform_{&frame_};
    QLabel label2_{&frame_};
    QPlainTextEdit text1_{&frame_};
    QPushButton command1_{&frame_};
    QGridLayout grid_{&frame_};
    QVBoxLayout outer_{this};
};

// The logo picture of the start-up window, drawn for the given size.
QPixmap DrawLogo(int size);

}  // namespace feldwerk::qtview
