#include "ui/qt/VergleichView.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QPalette>
#include <algorithm>

namespace feldwerk::qtview {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

void Colour(QWidget& widget, int rgb) {
    if (rgb == forms::Control::kDefaultColour) return;
    QPalette palette = widget.palette();
    const QColor colour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

void Common(QWidget& widget, const forms::Control& c) {
    widget.setGeometry(VergleichView::Px(c.Left()), VergleichView::Px(c.Top()),
                       VergleichView::Px(c.Width()), VergleichView::Px(c.Height()));
    widget.setEnabled(c.Enabled());
    widget.setToolTip(Q(c.ToolTipText()));
    Colour(widget, c.BackColor());
    widget.setVisible(c.Visible());
}

}  // namespace

VergleichView::VergleichView(forms::frmVergleich& model, QtExit& exit, QWidget* parent)
    : QWidget(parent), model_(model), exit_(exit) {
    setObjectName("frmVergleich");
    layout_.setContentsMargins(0, 0, 0, 0);
    layout_.setMenuBar(&menuBar_);
    layout_.addWidget(&client_);
    frame_.setObjectName("Frame1");
    frame_.setFrameShape(QFrame::Box);
    vscroll_.setObjectName("VScroll1");

    auto edit = [this](forms::TextBox& box, QWidget* parent, bool typing) {
        BindEdit(fixed_, box, Make<QLineEdit>(fixed_, parent, box.Name()), typing);
    };
    auto label = [this](forms::Label& l, QWidget* parent) {
        BindLabel(fixed_, l, Make<QLabel>(fixed_, parent, l.Name()));
    };
    auto button = [this](forms::ClickableControl& b) {
        BindButton(b, Make<QPushButton>(fixed_, &client_, b.Name()));
    };
    auto& m = model_;
    label(m.LabelScrollmodus, &frame_);
    edit(m.fldAutomatikmodus, &frame_, false);
    label(m.Label2_1, &client_);
    label(m.Label2_2, &client_);
    edit(m.Text1, &client_, true);
    edit(m.Text2, &client_, true);
    for (auto* b : {&m.Command1, &m.Command2, &m.Command3, &m.Command4, &m.Command5, &m.Command6,
                    &m.Vergleich_Start, &m.Abbruchschalter, &m.cmdTransfer}) {
        button(*b);
    }
    edit(m.fldZieldatenbank, &client_, false);
    edit(m.fldImportdatenbank, &client_, false);
    BindCheck(fixed_, m.fldAuto, Make<QCheckBox>(fixed_, &client_, m.fldAuto.Name()));
    BindCheck(fixed_, m.fldanfuegen, Make<QCheckBox>(fixed_, &client_, m.fldanfuegen.Name()));
    label(m.Label1, &client_);
    label(m.Label3, &client_);
    label(m.Label4, &client_);
    progress_ = &Make<QProgressBar>(fixed_, &client_, m.RunProgress.Name());
    Bind(fixed_, m.RunProgress, *progress_, [this] {
        const auto& p = model_.RunProgress;
        Common(*progress_, p);
        progress_->setRange(static_cast<int>(p.Min()), static_cast<int>(p.Max()));
        progress_->setValue(static_cast<int>(p.Value()));
    });
    m.FocusCell = [this](std::size_t i) {
        if (i < importCells_.size()) importCells_[i]->setFocus(Qt::TabFocusReason);
    };
    m.RowsDiscarded = [this] { DropRows(); };

    Bind(fixed_, m.Frame1, frame_, [this] { Common(frame_, model_.Frame1); });
    Bind(fixed_, m.VScroll1, vscroll_, [this] {
        const auto& s = model_.VScroll1;
        Common(vscroll_, s);
        vscroll_.setRange(s.Min(), s.Max());
        vscroll_.setSingleStep(s.SmallChange());
        vscroll_.setPageStep(s.LargeChange());
        vscroll_.setValue(s.Value());
    });
    connect(&vscroll_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_) Call([this, value] { model_.VScroll1.SetValue(value); });
    });

    const std::pair<forms::MenuItem*, std::vector<forms::MenuItem*>> menus[] = {
        {&m.bericht, {&m.abweichungen}},
        {&m.einstellungen,
         {&m.anfuegenEin, &m.anfuegenAus, &m.batchMitMeldung, &m.batchOhneMeldung}},
        {&m.batchdatei, {&m.batchneu, &m.batchganzneu}},
        {&m.hilfe, {&m.hilfeaufrufen}},
    };
    for (const auto& [top, items] : menus) {
        auto menu = std::make_unique<QMenu>(Q(top->Caption()));
        menu->setObjectName(Q(top->Name()));
        menuBar_.addMenu(menu.get());
        for (forms::MenuItem* item : items) {
            QAction* action = menu->addAction(Q(item->Caption()));
            action->setObjectName(Q(item->Name()));
            BindMenu(*item, *action);
        }
        menus_.push_back(std::move(menu));
    }

    model_.SetObserver([this] { Sync(); });
    Sync();
}

VergleichView::~VergleichView() {
    model_.SetObserver(nullptr);
    model_.FocusCell = nullptr;
    model_.RowsDiscarded = nullptr;
    for (const Group* group : {&fixed_, &rows_}) {
        for (const auto& b : group->bindings) b.control->SetObserver(nullptr);
    }
}

void VergleichView::Call(const std::function<void()>& action) {
    exit_.Guard([&] {
        try {
            action();
        } catch (const data::DataError& error) {
            model_.ReportDataError(error);
        }
    });
}

void VergleichView::Bind(Group& group, forms::Control& control, QWidget& widget,
                         std::function<void()> sync) {
    auto guarded = [this, sync] {
        const bool outer = syncing_;
        syncing_ = true;
        sync();
        syncing_ = outer;
    };
    control.SetObserver(guarded);
    group.bindings.push_back({&control, &widget, guarded});
    guarded();
}

void VergleichView::BindEdit(Group& group, forms::TextBox& box, QLineEdit& edit,
                             bool forwardTyping) {
    Bind(group, box, edit, [&box, &edit] {
        Common(edit, box);
        edit.setReadOnly(box.Locked());
        if (edit.text() != Q(box.Text())) edit.setText(Q(box.Text()));
    });
    if (forwardTyping) {
        connect(&edit, &QLineEdit::textEdited, this, [this, &box](const QString& text) {
            Call([&box, text] { box.SetText(text.toStdString()); });
        });
    }
}

void VergleichView::BindLabel(Group& group, forms::Label& label, QLabel& widget) {
    Bind(group, label, widget, [&label, &widget] {
        Common(widget, label);
        widget.setText(Q(label.Caption()));
    });
}

void VergleichView::BindButton(forms::ClickableControl& button, QPushButton& widget) {
    Bind(fixed_, button, widget, [&button, &widget] {
        Common(widget, button);
        widget.setText(Q(button.Caption()));
    });
    connect(&widget, &QPushButton::clicked, this, [this, &button] {
        Call([&button] { button.Press(forms::ClickableControl::Origin::Person); });
    });
}

void VergleichView::BindCheck(Group& group, forms::CheckBox& box, QCheckBox& widget) {
    Bind(group, box, widget, [&box, &widget] {
        Common(widget, box);
        widget.setText(Q(box.Caption()));
        widget.setChecked(box.Value() == 1);
    });
    connect(&widget, &QCheckBox::clicked, this, [this, &box, &widget](bool checked) {
        Call([&box, checked] { box.SetValue(checked ? 1 : 0); });
        // The model may refuse or couple the change; show what it holds.
        widget.setChecked(box.Value() == 1);
    });
}

void VergleichView::BindMenu(forms::MenuItem& item, QAction& action) {
    item.SetObserver([&item, &action] {
        action.setText(Q(item.Caption()));
        action.setEnabled(item.Enabled());
        action.setVisible(item.Visible());
    });
    fixed_.bindings.push_back({&item, nullptr, nullptr});
    connect(&action, &QAction::triggered, this, [this, &item] {
        Call([&item] { item.Press(forms::ClickableControl::Origin::Person); });
    });
}

void VergleichView::BuildRows() {
    for (; rowsBuilt_ < model_.RowCount(); ++rowsBuilt_) {
        forms::FieldRow& row = model_.Row(rowsBuilt_);
        auto edit = [this](forms::TextBox& box, bool typing) -> QLineEdit& {
            auto& widget = Make<QLineEdit>(rows_, &frame_, box.Name());
            BindEdit(rows_, box, widget, typing);
            return widget;
        };
        auto check = [this](forms::CheckBox& box) {
            BindCheck(rows_, box, Make<QCheckBox>(rows_, &frame_, box.Name()));
        };
        edit(row.fldAttrib, false);
        edit(row.fldType, false);
        check(row.fldSchalter);
        BindLabel(rows_, row.fldBez, Make<QLabel>(rows_, &frame_, row.fldBez.Name()));
        check(row.fldSchalter2);
        edit(row.fldFeld, false);
        auto& cell = edit(row.fldFeld2, true);
        const std::size_t i = rowsBuilt_;
        cell.installEventFilter(this);
        connect(&cell, &QLineEdit::returnPressed, this,
                [this, i] { Call([this, i] { model_.fldFeld2_KeyPress(i, 13); }); });
        importCells_.push_back(&cell);
    }
}

void VergleichView::DropRows() {
    for (const auto& b : rows_.bindings) b.control->SetObserver(nullptr);
    rows_.bindings.clear();
    importCells_.clear();
    rows_.widgets.clear();  // their connections go with them
    rowsBuilt_ = 0;
}

void VergleichView::Sync() {
    setWindowTitle(Q(model_.Caption()));
    Colour(*this, model_.BackColor());
    Colour(client_, model_.BackColor());
    BuildRows();
    for (const Group* group : {&fixed_, &rows_}) {
        for (const auto& b : group->bindings) {
            if (b.sync) b.sync();
        }
    }
    if (model_.Visible() && !isVisible())
        resize(Px(model_.layout.window.width), Px(model_.layout.window.height));
    setVisible(model_.Visible());
}

bool VergleichView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const auto it = std::find(importCells_.begin(), importCells_.end(), watched);
        if (it != importCells_.end() && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            const auto i = static_cast<std::size_t>(it - importCells_.begin());
            Call([this, i] { model_.fldFeld2_LostFocus(i); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VergleichView::closeEvent(QCloseEvent* event) {
    if (model_.Loaded()) Call([this] { model_.Unload(); });
    event->accept();
}

}  // namespace feldwerk::qtview
