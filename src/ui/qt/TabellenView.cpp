#include "ui/qt/TabellenView.h"

#include <QCloseEvent>

#include "ui/qt/ViewHelpers.h"

namespace feldwerk::qtview {

TabellenView::TabellenView(forms::frmTabellen& model, QtExit& exit, QWidget* parent)
    : QWidget(parent), model_(model), exit_(exit) {
    setObjectName("frmTabellen");
    check1_.setObjectName("Check1");
    list1_.setObjectName("List1");
    cmdAuswahl_.setObjectName("cmdAuswahl");
    command1_.setObjectName("Command1");
    command2_.setObjectName("Command2");
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(128, 255, 255));
    setPalette(palette);
    setAutoFillBackground(true);
    QAction* help = menu_.addAction(Q(model_.hilfe.Caption()));
    grid_.setMenuBar(&menu_);
    grid_.addWidget(&check1_, 0, 0);
    grid_.addWidget(&label1_, 0, 1, 1, 2);
    grid_.addWidget(&list1_, 1, 0, 1, 3);
    grid_.addWidget(&cmdAuswahl_, 2, 0);
    grid_.addWidget(&command1_, 2, 1);
    grid_.addWidget(&command2_, 2, 2);
    grid_.setRowStretch(1, 1);
    resize(360, 420);

    using Origin = forms::ClickableControl::Origin;
    connect(help, &QAction::triggered, this,
            [this] { Guard([this] { model_.hilfe.Press(Origin::Person); }); });
    connect(&cmdAuswahl_, &QPushButton::clicked, this,
            [this] { Guard([this] { model_.cmdAuswahl.Press(Origin::Person); }); });
    connect(&command1_, &QPushButton::clicked, this,
            [this] { Guard([this] { model_.Command1.Press(Origin::Person); }); });
    connect(&command2_, &QPushButton::clicked, this,
            [this] { Guard([this] { model_.Command2.Press(Origin::Person); }); });
    connect(&check1_, &QCheckBox::toggled, this, [this](bool on) {
        if (!syncing_) Guard([this, on] { model_.Check1.SetValue(on ? 1 : 0); });
    });
    connect(&list1_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_) Guard([this, row] { model_.List1.SetListIndex(row); });
    });
    connect(&list1_, &QListWidget::itemDoubleClicked, this,
            [this] { Guard([this] { model_.List1.DoubleClick(); }); });

    model_.SetObserver([this] { Sync(); });
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &model_.Label1, &model_.Check1, &model_.List1, &model_.cmdAuswahl, &model_.Command1,
             &model_.Command2}) {
        c->SetObserver([this] { Sync(); });
    }
    Sync();
}

TabellenView::~TabellenView() {
    model_.SetObserver(nullptr);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &model_.Label1, &model_.Check1, &model_.List1, &model_.cmdAuswahl, &model_.Command1,
             &model_.Command2}) {
        c->SetObserver(nullptr);
    }
}

void TabellenView::Sync() {
    syncing_ = true;
    setWindowTitle(Q(model_.Caption()));
    label1_.setText(Q(model_.Label1.Caption()));
    check1_.setChecked(model_.Check1.Value() == 1);
    SyncList(list1_, model_.List1.Items(), model_.List1.ListIndex());
    list1_.setToolTip(Q(model_.List1.ToolTipText()));
    cmdAuswahl_.setText(Q(model_.cmdAuswahl.Caption()));
    command1_.setText(Q(model_.Command1.Caption()));
    command2_.setText(Q(model_.Command2.Caption()));
    setVisible(model_.Visible());
    syncing_ = false;
}

void TabellenView::closeEvent(QCloseEvent* event) {
    // The window's own close control unloads it, which shows the main window.
    if (model_.Loaded() && model_.Visible()) Guard([this] { model_.Unload(); });
    event->accept();
}

}  // namespace feldwerk::qtview
