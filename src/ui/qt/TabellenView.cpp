/*
 * Shows the table window's model with a Qt layout instead of the model's own positions. Sync
 * copies captions, switch, list and visibility from the model and is the observer of the form and
 * six of its controls. Clicks, list choices and the menu entry go back to the model through Guard.
 * The switch and the list signal programmed changes too, so their handlers do nothing while
 * syncing_ is set. The model must outlive the view, whose destructor takes the observers out.
 */
#include "ui/qt/TabellenView.h"

#include <QCloseEvent>
#include <algorithm>

#include "ui/qt/TwipsScale.h"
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
    SetBackground(*this, forms::colour::kLightCyan);
    QAction* help = menu_.addAction(Q(model_.hilfe.Caption()));
    // The switch with its caption beside it at the top, the list below taking
    // what the window grows, the buttons from the left below it.
    layout_.setMenuBar(&menu_);
    auto* switchRow = new QHBoxLayout;  // owned by layout_
    switchRow->addWidget(&check1_);
    switchRow->addWidget(&label1_, 1);
    layout_.addLayout(switchRow);
    layout_.addWidget(&list1_, 1);
    auto* buttonRow = new QHBoxLayout;
    for (QPushButton* b : {&cmdAuswahl_, &command1_, &command2_}) buttonRow->addWidget(b);
    buttonRow->addStretch(1);
    layout_.addLayout(buttonRow);
    // The switch's caption is a label of its own, not the text of the check box, so a click on it
    // has to be carried over by eventFilter.
    label1_.installEventFilter(this);
    label1_.setBuddy(&check1_);
    const TwipsScale scale(font());
    // The buttons share one row and may need more than the drawn width in a large font, so the
    // layout's minimum wins if it is wider. At factor 1 the drawn size is 336 by 360 pixels.
    resize(std::max(scale.X(5040), layout_.minimumSize().width()), scale.Y(5400));
    check1_.setToolTip(
        "Listet auch die Systemtabellen der Zieldatenbank / lists the target database's "
        "system tables too");
    cmdAuswahl_.setToolTip(
        "Öffnet den Vergleich der gewählten Tabelle / opens the comparison of the chosen table");
    command1_.setToolTip(
        "Öffnet beide Datenbanken neu und listet die Tabellen / opens both databases anew and "
        "lists the tables");
    command2_.setToolTip(
        "Schließt die Datenbanken und kehrt zum Hauptfenster zurück / closes the databases and "
        "returns to the main window");

    using Origin = forms::ClickableControl::Origin;
    connect(help, &QAction::triggered, this,
            [this] { Guard([this] { model_.hilfe.Press(Origin::Person); }); });
    connect(&cmdAuswahl_, &QPushButton::clicked, this,
            [this] { Guard([this] { model_.cmdAuswahl.Press(Origin::Person); }); });
    connect(&command1_, &QPushButton::clicked, this,
            [this] { Guard([this] { model_.Command1.Press(Origin::Person); }); });
    connect(&command2_, &QPushButton::clicked, this,
            [this] { Guard([this] { model_.Command2.Press(Origin::Person); }); });
    // toggled also comes from setChecked in Sync, hence the flag. The model holds 1 for on and 0
    // for off, and Sync shows a value other than 1 as off.
    connect(&check1_, &QCheckBox::toggled, this, [this](bool on) {
        if (!syncing_) Guard([this, on] { model_.Check1.SetValue(on ? 1 : 0); });
    });
    ChooseOnSelection(
        list1_, *this,
        [this](int row) {
            if (!syncing_) Guard([this, row] { model_.List1.SetListIndex(row); });
        },
        [this] { Guard([this] { model_.List1.DoubleClick(); }); });
    connect(&list1_, &QListWidget::itemDoubleClicked, this,
            [this] { Guard([this] { model_.List1.DoubleClick(); }); });

    model_.SetObserver([this] { Sync(); });
    // The same six controls are named in the destructor; one added here must be added there too,
    // or the model would keep a callback into a destroyed view.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &model_.Label1, &model_.Check1, &model_.List1, &model_.cmdAuswahl, &model_.Command1,
             &model_.Command2}) {
        c->SetObserver([this] { Sync(); });
    }
    Sync();
}

TabellenView::~TabellenView() {
    label1_.removeEventFilter(this);
    model_.SetObserver(nullptr);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &model_.Label1, &model_.Check1, &model_.List1, &model_.cmdAuswahl, &model_.Command1,
             &model_.Command2}) {
        c->SetObserver(nullptr);
    }
}

void TabellenView::Sync() {
    // Set for the whole copy: filling the list and setting the switch send the same signals as a
    // person's action.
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

bool TabellenView::eventFilter(QObject* watched, QEvent* event) {
    // click() flips the box and sends toggled, so the change takes the same way to the model as a
    // click on the box itself. With the switch disabled the event passes on to the base class and
    // nothing changes.
    if (watched == &label1_ && event->type() == QEvent::MouseButtonRelease && check1_.isEnabled()) {
        check1_.click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TabellenView::closeEvent(QCloseEvent* event) {
    // The window's own close control unloads it, which shows the main window.
    if (model_.Loaded() && model_.Visible()) Guard([this] { model_.Unload(); });
    event->accept();
}

}  // namespace feldwerk::qtview
