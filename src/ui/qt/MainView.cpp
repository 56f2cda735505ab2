#include "ui/qt/MainView.h"

namespace feldwerk::qtview {

MainView::MainView(forms::frmMain& model, QWidget* parent) : QMainWindow(parent), model_(model) {
    username_.setObjectName("Username");
    username_.setReadOnly(true);
    layout_.addRow(QStringLiteral("Benutzer / User:"), &username_);
    setCentralWidget(&central_);
    resize(640, 400);
    model_.SetObserver([this] { Sync(); });
    model_.Username.SetObserver([this] { Sync(); });
    Sync();
}

MainView::~MainView() {
    model_.SetObserver(nullptr);
    model_.Username.SetObserver(nullptr);
}

void MainView::Sync() {
    setWindowTitle(QString::fromStdString(model_.Caption()));
    username_.setText(QString::fromStdString(model_.Username.Text()));
    setVisible(model_.Visible());
}

}  // namespace feldwerk::qtview
