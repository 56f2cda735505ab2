#include "ui/qt/MainView.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>

#include "ui/qt/ViewHelpers.h"

namespace feldwerk::qtview {
namespace {

QColor Colour(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

MainView::MainView(forms::frmMain& model, QtExit& exit, QWidget* parent)
    : QMainWindow(parent), model_(model), exit_(exit) {
    setObjectName("frmMain");
    username_.setObjectName("Username");
    zieldatenbank_.setObjectName("Zieldatenbank");
    importdatenbank_.setObjectName("Importdatenbank");
    files1_.setObjectName("KEMO_Filelist1");
    files2_.setObjectName("KEMO_Filelist2");
    dir1_.setObjectName("KEMO_Dirlist1");
    dir2_.setObjectName("KEMO_Dirlist2");
    drive1_.setObjectName("KEMO_Drive1");
    drive2_.setObjectName("KEMO_Drive2");
    tables_.setObjectName("Tables");
    ende_.setObjectName("Ende");
    label1_.setWordWrap(true);
    zieldatenbank_.setReadOnly(true);
    importdatenbank_.setReadOnly(true);
    username_.setReadOnly(true);
    sides_.addButton(&zielSchalter_);
    sides_.addButton(&importSchalter_);
    setCentralWidget(&central_);
    QPalette palette = central_.palette();
    palette.setColor(QPalette::Window, Colour(forms::kLightCyan));
    central_.setPalette(palette);
    central_.setAutoFillBackground(true);
    setFixedSize(9360 / kTwipsPerPixel, 7500 / kTwipsPerPixel + menuBar()->sizeHint().height());

    QMenu* file = menuBar()->addMenu(Q(model_.mnuFile.Caption()));
    QAction* find = file->addAction(Q(model_.mnuFileFind.Caption()));
    find->setObjectName("mnuFileFind");
    file->addSeparator();
    QAction* serverZiel = file->addAction(Q(model_.mnuServerZiel.Caption()));
    serverZiel->setObjectName("mnuServerZiel");
    QAction* serverImport = file->addAction(Q(model_.mnuServerImport.Caption()));
    serverImport->setObjectName("mnuServerImport");
    connect(serverZiel, &QAction::triggered, this, [this] {
        Guard([this] { model_.mnuServerZiel.Press(forms::ClickableControl::Origin::Person); });
    });
    connect(serverImport, &QAction::triggered, this, [this] {
        Guard([this] { model_.mnuServerImport.Press(forms::ClickableControl::Origin::Person); });
    });
    QAction* close = file->addAction(Q(model_.mnuFileClose.Caption()));
    close->setObjectName("mnuFileClose");
    QAction* help = menuBar()->addAction(Q(model_.hilfe.Caption()));
    connect(find, &QAction::triggered, this, [this] {
        Guard([this] { model_.mnuFileFind.Press(forms::ClickableControl::Origin::Person); });
    });
    connect(close, &QAction::triggered, this, [this] {
        Guard([this] { model_.mnuFileClose.Press(forms::ClickableControl::Origin::Person); });
    });
    connect(help, &QAction::triggered, this, [this] {
        Guard([this] { model_.hilfe.Press(forms::ClickableControl::Origin::Person); });
    });
    connect(&tables_, &QPushButton::clicked, this, [this] {
        Guard([this] { model_.Tables.Press(forms::ClickableControl::Origin::Person); });
    });
    connect(&ende_, &QPushButton::clicked, this, [this] {
        Guard([this] { model_.Ende.Press(forms::ClickableControl::Origin::Person); });
    });

    Connect({drive1_, dir1_, files1_, zieldatenbank_, zielSchalter_}, model_.KEMO_Drive1,
            model_.KEMO_Dirlist1, model_.KEMO_Filelist1, model_.KEMO_ZielSchalter);
    Connect({drive2_, dir2_, files2_, importdatenbank_, importSchalter_}, model_.KEMO_Drive2,
            model_.KEMO_Dirlist2, model_.KEMO_Filelist2, model_.KEMO_ImportSchalter);

    model_.SetObserver([this] { Sync(); });
    for (forms::Control* control : ModelControls()) control->SetObserver([this] { Sync(); });
    Sync();
}

MainView::~MainView() {
    for (QWidget* w : {static_cast<QWidget*>(&drive1_), static_cast<QWidget*>(&drive2_),
                       static_cast<QWidget*>(&dir1_), static_cast<QWidget*>(&dir2_),
                       static_cast<QWidget*>(&files1_), static_cast<QWidget*>(&files2_)}) {
        w->removeEventFilter(this);
    }
    model_.SetObserver(nullptr);
    for (forms::Control* control : ModelControls()) control->SetObserver(nullptr);
}

void MainView::Connect(HalfWidgets widgets, forms::DriveListBox& drive, forms::DirListBox& dir,
                       forms::FileListBox& files, forms::OptionButton& side) {
    widgets.drive.installEventFilter(this);
    widgets.dir.installEventFilter(this);
    widgets.files.installEventFilter(this);
    connect(&widgets.drive, &QComboBox::activated, this, [this, &drive, combo = &widgets.drive] {
        Guard([&] { drive.SetDrive(combo->currentText().toStdString()); });
    });
    connect(&widgets.dir, &QListWidget::itemActivated, this, [this, &dir](QListWidgetItem* item) {
        Guard([&] {
            const std::string target = item->data(Qt::UserRole).toString().toStdString();
            // After the signal: the new folder rebuilds the rows it came from.
            if (target.empty()) return;
            QMetaObject::invokeMethod(
                this, [this, &dir, target] { Guard([&] { dir.SetPath(target); }); },
                Qt::QueuedConnection);
        });
    });
    connect(&widgets.files, &QListWidget::currentRowChanged, this, [this, &files](int row) {
        if (!syncing_) Guard([&] { files.SetListIndex(row); });
    });
    connect(&widgets.files, &QListWidget::itemDoubleClicked, this,
            [this, &files] { Guard([&] { files.DoubleClick(); }); });
    connect(&widgets.side, &QRadioButton::toggled, this, [this, &side](bool on) {
        if (on && !syncing_) Guard([&] { side.SetValue(true); });
    });
}

std::vector<forms::Control*> MainView::ModelControls() {
    auto& m = model_;
    return {&m.Label1,
            &m.Label2,
            &m.Label3,
            &m.Label2_1,
            &m.Label2_2,
            &m.Label7_0,
            &m.Label7_1,
            &m.Label8,
            &m.KEMO_Drive1,
            &m.KEMO_Drive2,
            &m.KEMO_Dirlist1,
            &m.KEMO_Dirlist2,
            &m.KEMO_Filelist1,
            &m.KEMO_Filelist2,
            &m.Zieldatenbank,
            &m.Importdatenbank,
            &m.KEMO_ZielSchalter,
            &m.KEMO_ImportSchalter,
            &m.Username,
            &m.Tables,
            &m.Ende};
}

void MainView::Sync() {
    syncing_ = true;
    auto& m = model_;
    setWindowTitle(Q(m.Caption()));
    const std::pair<QLabel*, forms::Label*> labels[] = {
        {&label1_, &m.Label1},     {&label2_, &m.Label2},     {&label3_, &m.Label3},
        {&label2_1_, &m.Label2_1}, {&label2_2_, &m.Label2_2}, {&label7_0_, &m.Label7_0},
        {&label7_1_, &m.Label7_1}, {&label8_, &m.Label8}};
    for (auto [widget, label] : labels) {
        widget->setText(Q(label->Caption()));
        Place(*widget, *label);
    }
    SyncDrives(drive1_, m.KEMO_Drive1);
    SyncDrives(drive2_, m.KEMO_Drive2);
    Place(drive1_, m.KEMO_Drive1);
    Place(drive2_, m.KEMO_Drive2);
    SyncFolders(dir1_, m.KEMO_Dirlist1);
    SyncFolders(dir2_, m.KEMO_Dirlist2);
    Place(dir1_, m.KEMO_Dirlist1);
    Place(dir2_, m.KEMO_Dirlist2);
    SyncList(files1_, m.KEMO_Filelist1.Items(), m.KEMO_Filelist1.ListIndex());
    SyncList(files2_, m.KEMO_Filelist2.Items(), m.KEMO_Filelist2.ListIndex());
    Place(files1_, m.KEMO_Filelist1);
    Place(files2_, m.KEMO_Filelist2);
    zieldatenbank_.setText(Q(m.Zieldatenbank.Text()));
    importdatenbank_.setText(Q(m.Importdatenbank.Text()));
    Place(zieldatenbank_, m.Zieldatenbank);
    Place(importdatenbank_, m.Importdatenbank);
    zielSchalter_.setChecked(m.KEMO_ZielSchalter.Value());
    importSchalter_.setChecked(m.KEMO_ImportSchalter.Value());
    Place(zielSchalter_, m.KEMO_ZielSchalter);
    Place(importSchalter_, m.KEMO_ImportSchalter);
    username_.setText(Q(m.Username.Text()));
    Place(username_, m.Username);
    tables_.setText(Q(m.Tables.Caption()));
    ende_.setText(Q(m.Ende.Caption()));
    Place(tables_, m.Tables);
    Place(ende_, m.Ende);
    setVisible(m.Visible());
    syncing_ = false;
}

bool MainView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const std::pair<QObject*, std::function<void()>> focus[] = {
            {&drive1_, [this] { model_.KEMO_Drive1.Focus(); }},
            {&dir1_, [this] { model_.KEMO_Dirlist1.Focus(); }},
            {&files1_, [this] { model_.KEMO_Filelist1.Focus(); }},
            {&drive2_, [this] { model_.KEMO_Drive2.Focus(); }},
            {&dir2_, [this] { model_.KEMO_Dirlist2.Focus(); }},
            {&files2_, [this] { model_.KEMO_Filelist2.Focus(); }},
        };
        for (const auto& [widget, call] : focus) {
            if (widget == watched) Guard(call);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainView::closeEvent(QCloseEvent* event) {
    // The window's own close control closes as the menu does.
    if (model_.Loaded() && model_.Visible()) {
        Guard([this] { model_.mnuFileClose.Press(forms::ClickableControl::Origin::Person); });
    }
    event->accept();
}

}  // namespace feldwerk::qtview
