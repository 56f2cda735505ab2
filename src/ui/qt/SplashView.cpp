/*
 * Shows the start-up window's model in Qt widgets and passes what a person does back to it. Sync
 * carries state from the model to the widgets: it observes the form and its nine controls and runs
 * once at the end of the constructor. In the other direction a button click, a key, a mouse
 * release on the frame and the closing of the window each call the model inside exit_.Guard. The
 * destructor takes the observers out again, because the model outlives the view.
 */
#include "ui/qt/SplashView.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPainter>

#include "ui/qt/ViewHelpers.h"

namespace feldwerk::qtview {
// For size 96 a cell is 32: the first square spans 2 to 66, the second 32 to 94, drawn later and
// so on top where they overlap. The red line runs at height 48 from 36 to 80.
QPixmap DrawLogo(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap holds undefined pixels; the fill also keeps the area around the tables
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two overlapping tables, the target and the import side.
    const int cell = size / 3;
    painter.setPen(QPen(QColor(40, 40, 120), 2));
    painter.setBrush(QColor(128, 255, 255));
    painter.drawRect(2, 2, 2 * cell, 2 * cell);
    painter.setBrush(QColor(192, 255, 192));
    painter.drawRect(cell, cell, 2 * cell - 2, 2 * cell - 2);
    painter.setPen(QPen(QColor(255, 0, 0), 3));
    painter.drawLine(cell + 4, cell + cell / 2, 2 * cell + cell / 2, cell + cell / 2);
    return pixmap;
}

SplashView::SplashView(forms::frmSplash& model, QtExit& exit, QWidget* parent)
    : QWidget(parent), model_(model), exit_(exit) {
    frame_.setObjectName("fraMainFrame");
    logo_.setObjectName("KEMO_Logo");
    label1_.setObjectName("Label1");
    productName_.setObjectName("lblProductName");
    version_.setObjectName("lblVersion");
    platform_.setObjectName("lblPlatform");
    label2_.setObjectName("Label2");
    text1_.setObjectName("Text1");
    command1_.setObjectName("Command1");

    frame_.setFrameShape(QFrame::Box);
    logo_.setPixmap(DrawLogo(96));
    QFont big = productName_.font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    productName_.setFont(big);
    text1_.setReadOnly(true);
    text1_.setMaximumHeight(72);
    text1_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // At least what the texts need, also where that is wider than the
    // share of the screen a window is given at first.
    outer_.setSizeConstraint(QLayout::SetMinimumSize);
    // Without the focus the box cannot take the keys that keyPressEvent is to receive.
    text1_.setFocusPolicy(Qt::NoFocus);

    grid_.addWidget(&logo_, 0, 0, 4, 1, Qt::AlignTop);
    grid_.addWidget(&label1_, 0, 1);
    grid_.addWidget(&productName_, 1, 1);
    grid_.addWidget(&version_, 2, 1);
    grid_.addWidget(&platform_, 3, 1);
    grid_.addWidget(&label2_, 4, 1);
    grid_.addWidget(&text1_, 5, 0, 1, 2);
    grid_.addWidget(&command1_, 6, 1, Qt::AlignRight);
    outer_.addWidget(&frame_);

    frame_.installEventFilter(this);
    connect(&command1_, &QPushButton::clicked, this,
            [this] { exit_.Guard([this] { model_.Command1.Press(); }); });

    const auto sync = [this] { Sync(); };
    model_.SetObserver(sync);
    for (forms::Control* control : ModelControls()) control->SetObserver(sync);
    setFocusPolicy(Qt::StrongFocus);
    Sync();
}

SplashView::~SplashView() {
    frame_.removeEventFilter(this);
    model_.SetObserver(nullptr);
    for (forms::Control* control : ModelControls()) control->SetObserver(nullptr);
}

// The constructor and the destructor both walk this list, so a control added here is observed and
// released alike.
std::array<forms::Control*, 9> SplashView::ModelControls() {
    return {&model_.fraMainFrame,   &model_.KEMO_Logo,  &model_.Label1,
            &model_.lblProductName, &model_.lblVersion, &model_.lblPlatform,
            &model_.Label2,         &model_.Text1,      &model_.Command1};
}

void SplashView::Sync() {
    setWindowTitle(Q(model_.Caption()));
    label1_.setText(Q(model_.Label1.Caption()));
    productName_.setText(Q(model_.lblProductName.Caption()));
    version_.setText(Q(model_.lblVersion.Caption()));
    platform_.setText(Q(model_.lblPlatform.Caption()));
    label2_.setText(Q(model_.Label2.Caption()));
    // An unchanged text is not set again, since setPlainText would reset the box's cursor and
    // selection.
    if (text1_.toPlainText() != Q(model_.Text1.Text())) {
        text1_.setPlainText(Q(model_.Text1.Text()));
    }
    QString used;
    command1_.setText(WithMnemonic(Q(model_.Command1.Caption()), used));
    command1_.setToolTip(
        "Schließt dieses Fenster und öffnet das Hauptfenster / closes this window and opens "
        "the main window");
    setVisible(model_.Visible());
}

void SplashView::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // A key without text, such as Shift, arrives as 0, another as its first UTF-16 unit: "a" gives
    // 97.
    const int key = text.isEmpty() ? 0 : text.at(0).unicode();
    exit_.Guard([this, key] { model_.Form_KeyPress(key); });
}

void SplashView::closeEvent(QCloseEvent* event) {
    // Closing the window by its frame continues as "Weiter" does.
    if (model_.Loaded()) exit_.Guard([this] { model_.Command1_Click(); });
    event->accept();
}

bool SplashView::eventFilter(QObject* watched, QEvent* event) {
    // QFrame has no click signal, so the filter takes the mouse release; returning true ends its
    // handling there.
    if (watched == &frame_ && event->type() == QEvent::MouseButtonRelease) {
        exit_.Guard([this] { model_.fraMainFrame.Press(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace feldwerk::qtview
