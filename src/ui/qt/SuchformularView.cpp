#include "ui/qt/SuchformularView.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenuBar>

#include "ui/qt/ViewHelpers.h"

namespace feldwerk::qtview {

forms::TextWidth TextWidthIn(const QFont& font) {
    return [metrics = QFontMetrics(font)](std::string_view text) {
        return metrics.horizontalAdvance(
                   QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) *
               kTwipsPerPixel;
    };
}

SuchformularView::SuchformularView(forms::frmSuchformular& model, QtExit& exit, QWidget* parent)
    : QMainWindow(parent), model_(model), exit_(exit) {
    setObjectName("frmSuchformular");
    dir1_.setObjectName("Dir1");
    drive1_.setObjectName("Drive1");
    gefunden_.setObjectName("gefunden");
    filesgefunden_.setObjectName("Filesgefunden");
    hscroll1_.setObjectName("HScroll1");
    suchen_.setObjectName("Suchen");
    beenden_.setObjectName("Beenden");
    gefunden_.setReadOnly(true);
    filesgefunden_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(&central_);
    QPalette palette = central_.palette();
    palette.setColor(QPalette::Window, QColor(128, 255, 255));
    central_.setPalette(palette);
    central_.setAutoFillBackground(true);
    setFixedSize(9615 / kTwipsPerPixel, 7000 / kTwipsPerPixel + menuBar()->sizeHint().height());

    using Origin = forms::ClickableControl::Origin;
    QAction* help = menuBar()->addAction(Q(model_.hilfe.Caption()));
    connect(help, &QAction::triggered, this,
            [this] { Guard([this] { model_.hilfe.Press(Origin::Person); }); });
    connect(&suchen_, &QPushButton::clicked, this,
            [this] { Guard([this] { model_.Suchen.Press(Origin::Person); }); });
    connect(&beenden_, &QPushButton::clicked, this,
            [this] { Guard([this] { model_.Beenden.Press(Origin::Person); }); });
    connect(&drive1_, &QComboBox::activated, this, [this] {
        Guard([this] { model_.Drive1.SetDrive(drive1_.currentText().toStdString()); });
    });
    connect(&dir1_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        Guard([this, item] {
            const std::string target = item->data(Qt::UserRole).toString().toStdString();
            if (target.empty()) return;
            QMetaObject::invokeMethod(
                this, [this, target] { Guard([&] { model_.Dir1.SetPath(target); }); },
                Qt::QueuedConnection);
        });
    });
    connect(&filesgefunden_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_) Guard([this, row] { model_.Filesgefunden.SetListIndex(row); });
    });
    connect(&filesgefunden_, &QListWidget::itemDoubleClicked, this,
            [this] { Guard([this] { model_.Filesgefunden.DoubleClick(); }); });
    connect(&hscroll1_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_) Guard([this, value] { model_.HScroll1.SetValue(value); });
    });

    model_.SetObserver([this] { Sync(); });
    for (forms::Control* c : ModelControls()) c->SetObserver([this] { Sync(); });
    Sync();
}

SuchformularView::~SuchformularView() {
    model_.SetObserver(nullptr);
    for (forms::Control* c : ModelControls()) c->SetObserver(nullptr);
}

std::vector<forms::Control*> SuchformularView::ModelControls() {
    auto& m = model_;
    return {&m.Text1,    &m.Label2,        &m.Label1,   &m.Drive1, &m.Dir1,
            &m.gefunden, &m.Filesgefunden, &m.HScroll1, &m.Suchen, &m.Beenden};
}

void SuchformularView::Sync() {
    syncing_ = true;
    auto& m = model_;
    setWindowTitle(Q(m.Caption()));
    for (auto [widget, label] : {std::pair{&text1_, &m.Text1}, std::pair{&label2_, &m.Label2},
                                 std::pair{&label1_, &m.Label1}}) {
        widget->setText(Q(label->Caption()));
        Place(*widget, *label);
    }
    SyncDrives(drive1_, m.Drive1);
    Place(drive1_, m.Drive1);
    SyncFolders(dir1_, m.Dir1);
    Place(dir1_, m.Dir1);
    if (gefunden_.text() != Q(m.gefunden.Text())) {
        gefunden_.setText(Q(m.gefunden.Text()));
        gefunden_.repaint();  // the count is redrawn while the walk runs
    }
    Place(gefunden_, m.gefunden);
    SyncList(filesgefunden_, m.Filesgefunden.Items(), m.Filesgefunden.ListIndex());
    Place(filesgefunden_, m.Filesgefunden);
    hscroll1_.setRange(m.HScroll1.Min(), m.HScroll1.Max());
    hscroll1_.setSingleStep(m.HScroll1.SmallChange());
    hscroll1_.setPageStep(m.HScroll1.LargeChange());
    hscroll1_.setValue(m.HScroll1.Value());
    Place(hscroll1_, m.HScroll1);
    suchen_.setText(Q(m.Suchen.Caption()));
    beenden_.setText(Q(m.Beenden.Caption()));
    Place(suchen_, m.Suchen);
    Place(beenden_, m.Beenden);
    setVisible(m.Visible());
    syncing_ = false;
}

void SuchformularView::closeEvent(QCloseEvent* event) {
    // The window's own close control returns as Beenden does, so the main
    // window is shown again.
    if (model_.Loaded() && model_.Visible()) {
        Guard([this] { model_.Beenden.Press(forms::ClickableControl::Origin::Person); });
    }
    event->accept();
}

}  // namespace feldwerk::qtview
