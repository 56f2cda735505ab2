/*
 * Builds the main window once and afterwards redraws it from the model. A person's action runs
 * through Guard into a model method; the observers set at the end of the constructor call Sync,
 * which copies the model's state back into the widgets. Setting a widget can emit the same signal
 * as a person's choice, so Sync raises syncing_, and the handlers for the file selection and the
 * side switches write nothing while it is set. Each control's place comes from the design, scaled
 * to the font and stretched by what the central widget has grown beyond design_.
 */
#include "ui/qt/MainView.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <tuple>

#include "ui/qt/ViewHelpers.h"

namespace feldwerk::qtview {
MainView::MainView(forms::frmMain& model, QtExit& exit, QWidget* parent)
    : QMainWindow(parent), model_(model), exit_(exit), scale_(font()) {
    // The object names repeat the names of the model's controls, some with an index in parentheses
    // such as Label7(0), so findChild can look a widget up by them.
    setObjectName("frmMain");
    username_.setObjectName("Username");
    for (auto [label, name] :
         {std::pair{&label1_, "Label1"}, std::pair{&label2_, "Label2"},
          std::pair{&label3_, "Label3"}, std::pair{&label2_1_, "Label2(1)"},
          std::pair{&label2_2_, "Label2(2)"}, std::pair{&label7_0_, "Label7(0)"},
          std::pair{&label7_1_, "Label7(1)"}, std::pair{&label8_, "Label8"}}) {
        label->setObjectName(name);
    }
    zielSchalter_.setObjectName("KEMO_ZielSchalter");
    importSchalter_.setObjectName("KEMO_ImportSchalter");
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
    // These three boxes only show the model's text. No handler takes edits from them, so typed
    // text would never reach the model.
    zieldatenbank_.setReadOnly(true);
    importdatenbank_.setReadOnly(true);
    username_.setReadOnly(true);
    // A button group is exclusive by default: checking one switch unchecks the other. Sync relies
    // on this.
    sides_.addButton(&zielSchalter_);
    sides_.addButton(&importSchalter_);
    // The main window becomes the parent of central_, which is a member. Members are destroyed
    // before the QMainWindow base, so central_ has already left the child list when the base
    // deletes its children.
    setCentralWidget(&central_);
    SetBackground(central_, forms::colour::kLightCyan);
    // The design's size in this font at least; the lists take what the window grows.
    std::vector<const forms::Control*> placed;
    for (forms::Control* c : ModelControls()) placed.push_back(c);
    const QSize extent = DesignExtent(placed, 240);
    design_ = QSize(scale_.X(extent.width()), scale_.Y(extent.height()));
    central_.setMinimumSize(design_);
    resize(design_.width(), design_.height() + menuBar()->sizeHint().height());

    // The entries of the menu bar share one string and those of the File menu another, so the two
    // levels are handled apart; the help entry below goes with the bar.
    QString used;
    QMenu* file = menuBar()->addMenu(WithMnemonic(Q(model_.mnuFile.Caption()), used));
    QString usedInFile;
    QAction* find = file->addAction(WithMnemonic(Q(model_.mnuFileFind.Caption()), usedInFile));
    find->setObjectName("mnuFileFind");
    file->addSeparator();
    QAction* serverZiel =
        file->addAction(WithMnemonic(Q(model_.mnuServerZiel.Caption()), usedInFile));
    serverZiel->setObjectName("mnuServerZiel");
    QAction* serverImport =
        file->addAction(WithMnemonic(Q(model_.mnuServerImport.Caption()), usedInFile));
    serverImport->setObjectName("mnuServerImport");
    // The menu entries and the two buttons all enter the model through Press with the origin
    // Person. They change no widget themselves; what changes on screen comes back through Sync.
    connect(serverZiel, &QAction::triggered, this, [this] {
        Guard([this] { model_.mnuServerZiel.Press(forms::ClickableControl::Origin::Person); });
    });
    connect(serverImport, &QAction::triggered, this, [this] {
        Guard([this] { model_.mnuServerImport.Press(forms::ClickableControl::Origin::Person); });
    });
    QAction* close = file->addAction(WithMnemonic(Q(model_.mnuFileClose.Caption()), usedInFile));
    close->setObjectName("mnuFileClose");
    QAction* help = menuBar()->addAction(WithMnemonic(Q(model_.hilfe.Caption()), used));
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

    // Tab goes down the target half, then down the import half, then to the buttons.
    QWidget* const order[] = {&drive1_, &dir1_, &zielSchalter_,   &files1_, &zieldatenbank_,
                              &drive2_, &dir2_, &importSchalter_, &files2_, &importdatenbank_,
                              &tables_, &ende_};
    // Links neighbours pairwise, so twelve widgets take eleven calls; a widget inserted in the
    // array is chained without further changes.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    username_.setFocusPolicy(Qt::NoFocus);

    // The observers come last, so no notification can run Sync on a half-built window. The direct
    // call then does the first filling, since nothing has to change in the model to bring it
    // about.
    model_.SetObserver([this] { Sync(); });
    for (forms::Control* control : ModelControls()) control->SetObserver([this] { Sync(); });
    Sync();
}

// A resize changes nothing in the model, so no observer would fire; the controls have to be placed
// anew from here.
void MainView::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Sync();
}

// The member widgets are destroyed after this body. Destroying one can move the focus to another,
// and a filter still installed would then run eventFilter while members are going away. The model
// outlives the view, so its observers, which capture this, must be cleared as well.
MainView::~MainView() {
    for (QWidget* w : {static_cast<QWidget*>(&drive1_), static_cast<QWidget*>(&drive2_),
                       static_cast<QWidget*>(&dir1_), static_cast<QWidget*>(&dir2_),
                       static_cast<QWidget*>(&files1_), static_cast<QWidget*>(&files2_)}) {
        w->removeEventFilter(this);
    }
    model_.SetObserver(nullptr);
    for (forms::Control* control : ModelControls()) control->SetObserver(nullptr);
}

// The struct of references ends with this call. The handlers therefore capture the model's
// controls by reference and the combo box by address, both of which last beyond it.
void MainView::Connect(HalfWidgets widgets, forms::DriveListBox& drive, forms::DirListBox& dir,
                       forms::FileListBox& files, forms::OptionButton& side) {
    widgets.drive.installEventFilter(this);
    widgets.dir.installEventFilter(this);
    widgets.files.installEventFilter(this);
    // The signal activated comes only from a person's choice, not from filling the box in code, so
    // this handler needs no test of syncing_.
    connect(&widgets.drive, &QComboBox::activated, this, [this, &drive, combo = &widgets.drive] {
        Guard([&] { drive.SetDrive(combo->currentText().toStdString()); });
    });
    connect(&widgets.dir, &QListWidget::itemActivated, this, [this, &dir](QListWidgetItem* item) {
        Guard([&] {
            // The path is copied out of the row now, because the item may be gone when the queued
            // call runs. A row without a path gives an empty string and does nothing.
            const std::string target = item->data(Qt::UserRole).toString().toStdString();
            // After the signal: the new folder rebuilds the rows it came from.
            if (target.empty()) return;
            // The queued call runs from the event loop, outside the Guard around this handler, so
            // it needs its own. With this as its context it is dropped if the view is destroyed
            // first.
            QMetaObject::invokeMethod(
                this, [this, &dir, target] { Guard([&] { dir.SetPath(target); }); },
                Qt::QueuedConnection);
        });
    });
    ChooseOnSelection(
        widgets.files, *this,
        [this, &files](int row) {
            // Without this test a selection set by SyncList would be written back to the model in
            // the middle of a Sync.
            if (!syncing_) Guard([&] { files.SetListIndex(row); });
        },
        [this, &files] { Guard([&] { files.DoubleClick(); }); });
    connect(&widgets.files, &QListWidget::itemDoubleClicked, this,
            [this, &files] { Guard([&] { files.DoubleClick(); }); });
    // A change of side emits toggled twice, once for the switch going off and once for the one
    // going on. Only the latter is passed on, and only when it does not stem from Sync.
    connect(&widgets.side, &QRadioButton::toggled, this, [this, &side](bool on) {
        if (on && !syncing_) Guard([&] { side.SetValue(true); });
    });
}

// Lists the controls that have a place in the window. The constructor takes the design size from
// them and observes them, and the destructor clears those observers. A control missing here would
// not count towards the minimum size, and a change in it alone would not cause a Sync. The menu
// entries are not listed: their captions are read once, in the constructor.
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
    // Each half takes half of what the window grows across; the folder and
    // file lists share what it grows down, and what lies below them moves.
    const QSize extra = central_.size() - design_;
    // The four shares are move right, move down, grow wide and grow high. If the window is 100
    // pixels wider and 60 higher than designed, rightFiles moves by 50 and 30 and grows by 50 and
    // 30, while corner moves by the full 100 and 60 and keeps its size. The middle rows move by
    // the half that the folder lists above them grow, so the gaps stay as designed.
    const Stretch wide{0, 0, 1, 0};
    const Stretch left{0, 0, 0.5, 0}, right{0.5, 0, 0.5, 0};
    const Stretch leftDirs{0, 0, 0.5, 0.5}, rightDirs{0.5, 0, 0.5, 0.5};
    const Stretch leftMiddle{0, 0.5, 0.5, 0}, rightMiddle{0.5, 0.5, 0.5, 0};
    const Stretch leftFiles{0, 0.5, 0.5, 0.5}, rightFiles{0.5, 0.5, 0.5, 0.5};
    const Stretch leftBelow{0, 1, 0.5, 0}, rightBelow{0.5, 1, 0.5, 0};
    const Stretch below{0, 1, 0, 0}, corner{1, 1, 0, 0};
    const std::tuple<QLabel*, forms::Label*, Stretch> labels[] = {
        {&label1_, &m.Label1, wide},
        {&label2_, &m.Label2, left},
        {&label3_, &m.Label3, right},
        {&label2_1_, &m.Label2_1, leftMiddle},
        {&label2_2_, &m.Label2_2, rightMiddle},
        {&label7_0_, &m.Label7_0, leftBelow},
        {&label7_1_, &m.Label7_1, rightBelow},
        {&label8_, &m.Label8, below}};
    for (auto [widget, label, stretch] : labels) {
        widget->setText(Q(label->Caption()));
        PlaceStretched(*widget, *label, scale_, extra, stretch);
    }
    SyncDrives(drive1_, m.KEMO_Drive1);
    SyncDrives(drive2_, m.KEMO_Drive2);
    PlaceStretched(drive1_, m.KEMO_Drive1, scale_, extra, left);
    PlaceStretched(drive2_, m.KEMO_Drive2, scale_, extra, right);
    SyncFolders(dir1_, m.KEMO_Dirlist1);
    SyncFolders(dir2_, m.KEMO_Dirlist2);
    PlaceStretched(dir1_, m.KEMO_Dirlist1, scale_, extra, leftDirs);
    PlaceStretched(dir2_, m.KEMO_Dirlist2, scale_, extra, rightDirs);
    SyncList(files1_, m.KEMO_Filelist1.Items(), m.KEMO_Filelist1.ListIndex());
    SyncList(files2_, m.KEMO_Filelist2.Items(), m.KEMO_Filelist2.ListIndex());
    PlaceStretched(files1_, m.KEMO_Filelist1, scale_, extra, leftFiles);
    PlaceStretched(files2_, m.KEMO_Filelist2, scale_, extra, rightFiles);
    zieldatenbank_.setText(Q(m.Zieldatenbank.Text()));
    importdatenbank_.setText(Q(m.Importdatenbank.Text()));
    PlaceStretched(zieldatenbank_, m.Zieldatenbank, scale_, extra, leftBelow);
    PlaceStretched(importdatenbank_, m.Importdatenbank, scale_, extra, rightBelow);
    // Qt ignores unchecking the checked button of an exclusive group. When the model goes from
    // target to import, the first line has no effect and the second, by checking the import
    // switch, turns the target switch off.
    zielSchalter_.setChecked(m.KEMO_ZielSchalter.Value());
    importSchalter_.setChecked(m.KEMO_ImportSchalter.Value());
    PlaceStretched(zielSchalter_, m.KEMO_ZielSchalter, scale_, extra, leftMiddle);
    PlaceStretched(importSchalter_, m.KEMO_ImportSchalter, scale_, extra, rightMiddle);
    username_.setText(Q(m.Username.Text()));
    PlaceStretched(username_, m.Username, scale_, extra, below);
    // Starts empty on each Sync, so the result does not depend on earlier runs.
    QString used;
    tables_.setText(WithMnemonic(Q(m.Tables.Caption()), used));
    ende_.setText(WithMnemonic(Q(m.Ende.Caption()), used));
    PlaceStretched(tables_, m.Tables, scale_, extra, corner,
                   "Öffnet die Datenbanken und zeigt ihre Tabellen / opens the databases and "
                   "shows their tables");
    PlaceStretched(ende_, m.Ende, scale_, extra, corner, "Beendet das Programm / ends the program");
    // Stands last because showing the window can deliver a resize event, whose nested Sync clears
    // syncing_ when it returns. By then all widgets are filled.
    setVisible(m.Visible());
    syncing_ = false;
}

// Tells the model which drive, folder or file list got the focus. The event is only observed: the
// base class's result is returned, so the widget still handles it.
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

// Once the model is unloaded or hidden, for instance after closing through the menu, the entry is
// not pressed a second time. The event is accepted whatever Press led to.
void MainView::closeEvent(QCloseEvent* event) {
    // The window's own close control closes as the menu does.
    if (model_.Loaded() && model_.Visible()) {
        Guard([this] { model_.mnuFileClose.Press(forms::ClickableControl::Origin::Person); });
    }
    event->accept();
}

}  // namespace feldwerk::qtview
