/*
 * Shows the search window's model and lays its controls out from twips, stretching them with the
 * window. Sync copies the whole model into the widgets; it runs after construction, on a notice
 * from the form or one of the listed controls, and on each resize. The widgets' signals go the
 * other way through Guard, and syncing_ keeps values that Sync itself sets from coming back as a
 * person's input. The design size is taken once in the constructor and is the base from which the
 * stretching is measured.
 */
#include "ui/qt/SuchformularView.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenuBar>
#include <tuple>

#include "ui/qt/ViewHelpers.h"

namespace feldwerk::qtview {

// The metrics and the scale are captured by value, so the returned function does not depend on
// font staying alive. The length is passed along because a string_view need not end in a zero. At
// factor 1 a text 10 pixels wide gives 150 twips.
forms::TextWidth TextWidthIn(const QFont& font) {
    return [metrics = QFontMetrics(font), scale = TwipsScale(font)](std::string_view text) {
        return scale.TwipsX(metrics.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
    };
}

SuchformularView::SuchformularView(forms::frmSuchformular& model, QtExit& exit, QWidget* parent)
    : QMainWindow(parent), model_(model), exit_(exit), scale_(font()) {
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
    SetBackground(central_, forms::colour::kLightCyan);
    std::vector<const forms::Control*> placed;
    for (forms::Control* c : ModelControls()) placed.push_back(c);
    const QSize extent = DesignExtent(placed, 120);
    // Kept for Sync, which shares out what central_ has beyond this size. The minimum size below
    // keeps a person from shrinking the window under it.
    design_ = QSize(scale_.X(extent.width()), scale_.Y(extent.height()));
    central_.setMinimumSize(design_);
    resize(design_.width(), design_.height() + menuBar()->sizeHint().height());

    using Origin = forms::ClickableControl::Origin;
    QString used;
    QAction* help = menuBar()->addAction(WithMnemonic(Q(model_.hilfe.Caption()), used));
    connect(help, &QAction::triggered, this,
            [this] { Guard([this] { model_.hilfe.Press(Origin::Person); }); });
    connect(&suchen_, &QPushButton::clicked, this,
            [this] { Guard([this] { model_.Suchen.Press(Origin::Person); }); });
    connect(&beenden_, &QPushButton::clicked, this,
            [this] { Guard([this] { model_.Beenden.Press(Origin::Person); }); });
    // QComboBox sends activated for a person's choice and not for an index set by the program, so
    // this handler needs no look at syncing_.
    connect(&drive1_, &QComboBox::activated, this, [this] {
        Guard([this] { model_.Drive1.SetDrive(drive1_.currentText().toStdString()); });
    });
    connect(&dir1_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        Guard([this, item] {
            const std::string target = item->data(Qt::UserRole).toString().toStdString();
            if (target.empty()) return;
            // SetPath can bring in Sync, which updates this very list while it is still delivering
            // the signal for item. The call is therefore queued until the signal is done, and the
            // path is copied out first because item may be gone by then. With this as context, the
            // call is dropped if the view is destroyed before it runs.
            QMetaObject::invokeMethod(
                this, [this, target] { Guard([&] { model_.Dir1.SetPath(target); }); },
                Qt::QueuedConnection);
        });
    });
    ChooseOnSelection(
        filesgefunden_, *this,
        [this](int row) {
            if (!syncing_) Guard([this, row] { model_.Filesgefunden.SetListIndex(row); });
        },
        [this] { Guard([this] { model_.Filesgefunden.DoubleClick(); }); });
    connect(&filesgefunden_, &QListWidget::itemDoubleClicked, this,
            [this] { Guard([this] { model_.Filesgefunden.DoubleClick(); }); });
    connect(&hscroll1_, &QScrollBar::valueChanged, this, [this](int value) {
        // valueChanged also comes when Sync sets the range or the value; without the flag those
        // would be written back to the model.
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

// The menu entry is missing here because it is no part of the layout; its caption is read once, in
// the constructor.
std::vector<forms::Control*> SuchformularView::ModelControls() {
    auto& m = model_;
    return {&m.Text1,    &m.Label2,        &m.Label1,   &m.Drive1, &m.Dir1,
            &m.gefunden, &m.Filesgefunden, &m.HScroll1, &m.Suchen, &m.Beenden};
}

void SuchformularView::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The stretched places depend on the size of central_, which no observer of the model reports,
    // so they are worked out anew here.
    Sync();
}

void SuchformularView::Sync() {
    syncing_ = true;
    auto& m = model_;
    setWindowTitle(Q(m.Caption()));
    // The folder list and the result list share what the window grows down;
    // the result list and the labels take what it grows across.
    const QSize extra = central_.size() - design_;
    // The four numbers are shares of the extra size for left, top, width and height. With 100
    // extra pixels of height the folder list grows by 50, the result list moves down 50 and grows
    // 50, and the scroll bar and buttons move down 100, so the lower edges keep their distances.
    const Stretch wide{0, 0, 1, 0}, folders{0, 0, 0, 0.5}, middle{0, 0.5, 0, 0};
    const Stretch results{0, 0.5, 1, 0.5}, bar{0, 1, 1, 0}, below{0, 1, 0, 0};
    for (auto [widget, label, stretch] :
         {std::tuple{&text1_, &m.Text1, wide}, std::tuple{&label2_, &m.Label2, wide},
          std::tuple{&label1_, &m.Label1, middle}}) {
        widget->setText(Q(label->Caption()));
        PlaceStretched(*widget, *label, scale_, extra, stretch);
    }
    SyncDrives(drive1_, m.Drive1);
    Place(drive1_, m.Drive1, scale_);
    SyncFolders(dir1_, m.Dir1);
    PlaceStretched(dir1_, m.Dir1, scale_, extra, folders);
    if (gefunden_.text() != Q(m.gefunden.Text())) {
        gefunden_.setText(Q(m.gefunden.Text()));
        gefunden_.repaint();  // the count is redrawn while the walk runs
    }
    PlaceStretched(gefunden_, m.gefunden, scale_, extra, middle);
    SyncList(filesgefunden_, m.Filesgefunden.Items(), m.Filesgefunden.ListIndex());
    PlaceStretched(filesgefunden_, m.Filesgefunden, scale_, extra, results);
    // The range comes before the value, since QScrollBar clamps a value to the range it has at
    // that moment.
    hscroll1_.setRange(m.HScroll1.Min(), m.HScroll1.Max());
    hscroll1_.setSingleStep(m.HScroll1.SmallChange());
    hscroll1_.setPageStep(m.HScroll1.LargeChange());
    hscroll1_.setValue(m.HScroll1.Value());
    PlaceStretched(hscroll1_, m.HScroll1, scale_, extra, bar,
                   "Verschiebt die Ergebnisliste, damit lange Pfade lesbar werden / shifts the "
                   "result list so that long paths can be read");
    QString used;
    suchen_.setText(WithMnemonic(Q(m.Suchen.Caption()), used));
    beenden_.setText(WithMnemonic(Q(m.Beenden.Caption()), used));
    PlaceStretched(suchen_, m.Suchen, scale_, extra, below,
                   "Sucht die Datenbankdateien im gewählten Ordner und darunter / searches the "
                   "database files in the chosen folder and below it");
    PlaceStretched(beenden_, m.Beenden, scale_, extra, below,
                   "Übernimmt die gewählte Datei und kehrt zum Hauptfenster zurück / takes the "
                   "chosen file and returns to the main window");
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
