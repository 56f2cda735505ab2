/*
 * Shows the comparison window's model: fixed controls, plus one line of widgets per field that
 * grows with the model's rows. Each control is tied to its widget by Bind, which stores a function
 * copying the control's state; it runs on that control's notice and again in the form-wide Sync.
 * Actions go back through Call, which hands data errors to the model. Positions come from the
 * model's layout in twips: the constructor first widens the design for the font, and later a
 * resize of client_ makes the model lay itself out again.
 */
#include "ui/qt/VergleichView.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <array>

#include "compare/VergleichLayout.h"
#include "ui/qt/ViewHelpers.h"

#include "ui/qt/ViewHelpers.h"

namespace feldwerk::qtview {
namespace {

// Takes red from the high byte, green from the middle, blue from the low one: 0xFF8000 becomes
// 255, 128, 0. The three roles are set together because edits paint with Base, labels and frames
// with Window and buttons with Button, so one function serves them all.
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

// Room a line edit takes around its text: its frame and its margins.
constexpr int kEditPadding = 8;
// And a button around its caption, a label beside its text.
constexpr int kButtonPadding = 12;
constexpr int kLabelPadding = 4;

// What the switches, boxes and buttons without a tooltip of their own do.
const char* const kTipKey =
    "Schlüsselfeld: der Zielsatz wird über dieses Feld gefunden / key field: the target "
    "record is found by this field";
const char* const kTipExclude =
    "Vom Abgleich ausschließen: dieses Feld wird weder verglichen noch übernommen / exclude: "
    "this field is neither compared nor taken over";
const char* const kTipAttrib = "Attribute des Feldes (ADO) / attributes of the field (ADO)";
const char* const kTipType = "Datentyp des Feldes (ADO) / data type of the field (ADO)";

struct Heading {
    const char* text;
    const char* shortText;  // where the column is too narrow for both languages
    const char* tip;
    Qt::Alignment align;
};
// The position in this table is the column's number: PlaceHeadings pairs entry i with its span i
// and hides entries 5 and 6, the two value columns, while the notice is shown. A new or moved
// column must be changed in both places.
const std::array<Heading, 7> kHeadings = {{
    {"Attr", "Attr", kTipAttrib, Qt::AlignLeft},
    {"Typ", "Typ", kTipType, Qt::AlignLeft},
    {"Key", "Key", kTipKey, Qt::AlignHCenter},
    {"Feldname / Field name", "Feldname",
     "Name des Feldes in der Zieltabelle / name of the field in the target table", Qt::AlignLeft},
    {"Aus", "Aus", kTipExclude, Qt::AlignHCenter},
    {"Zielwert / Target value", "Zielwert",
     "Wert im Satz der Zieldatenbank; rot: weicht vom Importwert ab / value in the target "
     "record; red: differs from the import value",
     Qt::AlignLeft},
    {"Importwert / Import value", "Importwert",
     "Wert im Satz der Importdatenbank; änderbar / value in the import record; can be edited",
     Qt::AlignLeft},
}};

// Fixed controls are recognised by address, the cells of the rows by the start of their name, as
// in "fldAttrib(3)". An empty result also has a meaning: BindEdit then uses the tooltip for a
// value that does not fit.
QString FallbackTip(const forms::frmVergleich& m, const forms::Control& c) {
    if (&c == &m.Vergleich_Start)
        return "Vergleicht die Importtabelle Satz für Satz mit der Zieltabelle / compares the "
               "import table record by record with the target table";
    if (&c == &m.Abbruchschalter)
        return "Hält den laufenden Abgleich an / stops the running comparison";
    if (&c == &m.cmdTransfer)
        return "Übernimmt die Importwerte in den Zielsatz / takes the import values over into "
               "the target record";
    if (&c == &m.Text1) return "Nummer des Zielsatzes / number of the target record";
    if (&c == &m.Text2) return "Nummer des Importsatzes / number of the import record";
    if (&c == &m.fldZieldatenbank) return "Zieldatenbank / target database";
    if (&c == &m.fldImportdatenbank) return "Importdatenbank / import database";
    if (c.Name().starts_with("fldAttrib(")) return QString::fromUtf8(kTipAttrib);
    if (c.Name().starts_with("fldType(")) return QString::fromUtf8(kTipType);
    return {};
}

}  // namespace

// The order matters: the fonts are set before FitDesignToFont measures with them, and the design
// is fitted before the controls are made, since Bind places a widget at once.
VergleichView::VergleichView(forms::frmVergleich& model, QtExit& exit, QWidget* parent)
    : QWidget(parent), model_(model), exit_(exit), scale_(font()) {
    setObjectName("frmVergleich");
    layout_.setContentsMargins(0, 0, 0, 0);
    layout_.setMenuBar(&menuBar_);
    layout_.addWidget(&client_);
    frame_.setObjectName("Frame1");
    frame_.setFrameShape(QFrame::Box);
    frameCaption_.setObjectName("Frame1Caption");
    vscroll_.setObjectName("VScroll1");

    // The fonts the window was drawn with, at the size of this window's font.
    boldFont_ = font();
    boldFont_.setBold(true);
    narrowFont_ = font();
    narrowFont_.setFamilies({"Arial Narrow", "Liberation Sans Narrow", "Nimbus Sans Narrow"});
    // Its letters as high as the window font's: the narrow faces here run small.
    const int xHeight = QFontMetrics(font()).xHeight();
    const int narrowXHeight = QFontMetrics(narrowFont_).xHeight();
    // An x-height of 8 against 6 turns 9 points into 12. If either font reports none, the size
    // stays as it is, which also avoids a division by zero.
    if (xHeight > 0 && narrowXHeight > 0) {
        narrowFont_.setPointSizeF(font().pointSizeF() * xHeight / narrowXHeight);
    }
    scrollFont_ = boldFont_;
    // Keeps the ratio of the two drawn sizes rather than a fixed size: a window font of 11 points
    // gives 13.
    scrollFont_.setPointSizeF(font().pointSizeF() * 9.75 / 8.25);

    FitDesignToFont();
    // Lets the model measure field names in the font their labels really use. BindLabel takes
    // kLabelPadding off a label's width before it shortens the text, so it is added here, with one
    // pixel to spare for the rounding to twips and back.
    model_.NameWidth = [this](std::string_view name) {
        const QFontMetrics metrics(narrowFont_);
        return scale_.TwipsX(metrics.horizontalAdvance(QString::fromUtf8(
                                 name.data(), static_cast<qsizetype>(name.size()))) +
                             kLabelPadding + 1);
    };

    // These helpers make a widget under the control's own name and bind it in one step; typing
    // false gives a box that only shows its value.
    auto edit = [this](forms::TextBox& box, QWidget* parent, bool typing) -> QLineEdit& {
        auto& widget = Make<QLineEdit>(fixed_, parent, box.Name());
        BindEdit(fixed_, box, widget, typing);
        return widget;
    };
    auto label = [this](forms::Label& l, QWidget* parent) -> QLabel& {
        auto& widget = Make<QLabel>(fixed_, parent, l.Name());
        BindLabel(fixed_, l, widget);
        return widget;
    };
    auto button = [this](forms::ClickableControl& b) {
        BindButton(b, Make<QPushButton>(fixed_, &client_, b.Name()));
    };
    auto& m = model_;
    // The letters the window's captions give themselves are taken first.
    for (const std::string* caption :
         {&m.Vergleich_Start.Caption(), &m.Abbruchschalter.Caption(), &m.cmdTransfer.Caption(),
          &m.bericht.Caption(), &m.globaleinstellungen.Caption(), &m.Batchdatei.Caption(),
          &m.hilfe.Caption()}) {
        WithMnemonic(Q(*caption), usedMnemonics_);
    }
    label(m.LabelScrollmodus, &frame_).setFont(scrollFont_);
    edit(m.fldAutomatikmodus, &frame_, false).setFont(boldFont_);
    label(m.Label2_1, &client_).setFont(boldFont_);
    label(m.Label2_2, &client_).setFont(boldFont_);
    label(m.Label1, &client_);
    BindCheck(fixed_, m.fldAuto, Make<QCheckBox>(fixed_, &client_, m.fldAuto.Name()));
    label(m.Label3, &client_);
    BindCheck(fixed_, m.fldanfuegen, Make<QCheckBox>(fixed_, &client_, m.fldanfuegen.Name()));
    label(m.Label4, &client_);
    edit(m.Text1, &client_, true);
    for (auto* b : {&m.Command1, &m.Command2, &m.Command5}) button(*b);
    edit(m.fldZieldatenbank, &client_, false).setFont(narrowFont_);
    edit(m.Text2, &client_, true);
    for (auto* b : {&m.Command3, &m.Command4, &m.Command6, &m.Abbruchschalter, &m.Vergleich_Start,
                    &m.cmdTransfer}) {
        button(*b);
    }
    edit(m.fldImportdatenbank, &client_, false).setFont(narrowFont_);
    progress_ = &Make<QProgressBar>(fixed_, &client_, m.RunProgress.Name());
    progress_->setTextVisible(false);
    Bind(fixed_, m.RunProgress, *progress_, [this] {
        const auto& p = model_.RunProgress;
        Place(*progress_, p, scale_);
        progress_->setRange(static_cast<int>(p.Min()), static_cast<int>(p.Max()));
        progress_->setValue(static_cast<int>(p.Value()));
    });
    // A cell whose widget is not built yet is passed over. The Tab reason makes QLineEdit select
    // its whole text, so that typing replaces the value.
    m.FocusCell = [this](std::size_t i) {
        if (i < importCells_.size()) importCells_[i]->setFocus(Qt::TabFocusReason);
    };
    // DropRows still reaches the rows' controls to take their observers out, so the model must
    // call this while the old rows exist.
    m.RowsDiscarded = [this] { DropRows(); };

    // The headings have no control in the model and so no binding; PlaceHeadings sets their place,
    // text and visibility.
    for (std::size_t i = 0; i < kHeadings.size(); ++i) {
        auto heading = std::make_unique<QLabel>(QString::fromUtf8(kHeadings[i].text), &frame_);
        heading->setObjectName(QStringLiteral("Spaltenkopf(%1)").arg(i));
        heading->setToolTip(QString::fromUtf8(kHeadings[i].tip));
        heading->setAlignment(kHeadings[i].align | Qt::AlignVCenter);
        headings_.push_back(std::move(heading));
    }
    Bind(fixed_, m.Frame1, frame_, [this] {
        Place(frame_, model_.Frame1, scale_);
        Colour(frame_, model_.Frame1.BackColor());
        frameCaption_.setText(Q(model_.Frame1.Caption()));
        Colour(frameCaption_, model_.Frame1.BackColor());
        PlaceHeadings();
    });
    Bind(fixed_, m.VScroll1, vscroll_, [this] {
        const auto& s = model_.VScroll1;
        Place(vscroll_, s, scale_);
        // Range before value, as the scroll bar clamps a value to its present range. Both can send
        // valueChanged, which the handler below ignores while syncing_ is set.
        vscroll_.setRange(s.Min(), s.Max());
        vscroll_.setSingleStep(s.SmallChange());
        vscroll_.setPageStep(s.LargeChange());
        vscroll_.setValue(s.Value());
    });
    connect(&vscroll_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_) Call([this, value] { model_.VScroll1.SetValue(value); });
    });
    frame_.installEventFilter(this);
    // Reaches the children the frame has by now; BuildRows installs the filter on the row widgets
    // it makes later.
    for (QWidget* w : frame_.findChildren<QWidget*>()) w->installEventFilter(this);
    client_.installEventFilter(this);

    QString used;
    const std::pair<forms::MenuItem*, std::vector<forms::MenuItem*>> menus[] = {
        {&m.bericht, {&m.abweichungen}},
        {&m.globaleinstellungen,
         {&m.fehlendeaus, &m.fehlendeein, &m.batchmeldungan, &m.batchstill}},
        {&m.Batchdatei, {&m.batchanfuegen, &m.batchneu}},
        {&m.hilfe, {&m.hilfeaufrufen}},
    };
    for (const auto& [top, items] : menus) {
        auto menu = std::make_unique<QMenu>(WithMnemonic(Q(top->Caption()), used));
        menu->setObjectName(Q(top->Name()));
        menuBar_.addMenu(menu.get());
        // Letters need to differ only within one menu, so each menu starts with an empty set,
        // while the titles in the bar share the outer one.
        QString usedInMenu;
        for (forms::MenuItem* item : items) {
            QAction* action = menu->addAction(WithMnemonic(Q(item->Caption()), usedInMenu));
            action->setObjectName(Q(item->Name()));
            BindMenu(*item, *action);
        }
        menus_.push_back(std::move(menu));
    }

    const auto minimum = compare::MinimumWindow(model_.design);
    client_.setMinimumSize(scale_.X(minimum.width), scale_.Y(minimum.height));
    // The form's observer comes last, when the widgets and menus exist that Sync works on.
    model_.SetObserver([this] { Sync(); });
    Sync();
}

// The model outlives the view, so its hooks and observers, which capture this, must go. Filters
// are removed first, so that events sent while the members are being destroyed do not reach
// eventFilter. The menu entries are also released by the loop, as BindMenu lists them in fixed_.
VergleichView::~VergleichView() {
    frame_.removeEventFilter(this);
    for (QWidget* w : frame_.findChildren<QWidget*>()) w->removeEventFilter(this);
    client_.removeEventFilter(this);
    model_.SetObserver(nullptr);
    model_.FocusCell = nullptr;
    model_.RowsDiscarded = nullptr;
    model_.NameWidth = nullptr;
    for (const Group* group : {&fixed_, &rows_}) {
        for (const auto& b : group->bindings) b.control->SetObserver(nullptr);
    }
}

void VergleichView::FitDesignToFont() {
    // The design sizes are free as long as the layout's rules hold: each is
    // at least what its caption needs in this font.
    auto& d = model_.design;
    auto& m = model_;
    const auto fit = [this](compare::Rect& r, const std::string& caption, const QFont& f,
                            int padding) {
        const int px = QFontMetrics(f).horizontalAdvance(ShownText(Q(caption))) + padding;
        // TwipsX rounds down, so 15 twips, a pixel at factor 1, are added. There a caption of 88
        // pixels with a padding of 12 needs 1515 twips: a design width of 1200 becomes 1515, one
        // of 1800 stays.
        r.width = std::max(r.width, scale_.TwipsX(px) + 15);
    };
    fit(d.vergleichStart, m.Vergleich_Start.Caption(), font(), kButtonPadding);
    fit(d.abbruch, m.Abbruchschalter.Caption(), font(), kButtonPadding);
    fit(d.transfer, m.cmdTransfer.Caption(), font(), kButtonPadding);
    // The design keeps just a width for this button, so the caption is measured through an empty
    // rectangle.
    compare::Rect showAll{0, 0, 0, 0};
    fit(showAll, "alles anzeigen / show all", font(), kButtonPadding);
    d.showAllWidth = showAll.width;
    fit(d.label1, m.Label1.Caption(), font(), kLabelPadding);
    fit(d.label3, m.Label3.Caption(), font(), kLabelPadding);
    // The added text keeps room for a blank and a number of seven digits after the caption.
    fit(d.label4, m.Label4.Caption() + " 0000000", font(), kLabelPadding);
    fit(d.label2Ziel, m.Label2_1.Caption(), boldFont_, kLabelPadding);
    fit(d.label2Import, m.Label2_2.Caption(), boldFont_, kLabelPadding);
    // Both sides take the wider label, so that the target and the import part stay equally wide.
    d.label2Ziel.width = d.label2Import.width = std::max(d.label2Ziel.width, d.label2Import.width);
}

// A DataError ends here and is shown by the model; another exception goes on to exit_.Guard. The
// handler stands inside the guard as well, so what ReportDataError throws is caught at the same
// place.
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
        // The former value is put back instead of false, so that a sync running inside another
        // does not end the protection of the outer one early.
        const bool outer = syncing_;
        syncing_ = true;
        sync();
        syncing_ = outer;
    };
    control.SetObserver(guarded);
    // The stored function refers to the control and the widget, so neither may go before its
    // binding; DropRows keeps to this order for the rows.
    group.bindings.push_back({&control, &widget, guarded});
    guarded();
}

void VergleichView::BindEdit(Group& group, forms::TextBox& box, QLineEdit& edit,
                             bool forwardTyping) {
    Bind(group, box, edit, [this, &box, &edit, forwardTyping] {
        Place(edit, box, scale_, FallbackTip(model_, box));
        Colour(edit, box.BackColor());
        // A box whose typing reaches no handler only shows.
        edit.setReadOnly(box.Locked() || !forwardTyping);
        // While a person types, SetText comes back here with the same text; setting it again would
        // throw the cursor to the start. A value that really changed is shown from its beginning.
        if (edit.text() != Q(box.Text())) {
            edit.setText(Q(box.Text()));
            edit.setCursorPosition(0);
        }
        // The notice of the automatic run stands where the value headings do.
        if (&box == &model_.fldAutomatikmodus) PlaceHeadings();
        // A value wider than its cell shows whole in the tooltip.
        if (box.ToolTipText().empty() && FallbackTip(model_, box).isEmpty()) {
            // With a cell of 100 pixels, a text of 95 counts as cut, because the padding of 8
            // brings it to 103. Once it fits again, the tooltip is cleared.
            const bool cut =
                edit.fontMetrics().horizontalAdvance(edit.text()) + kEditPadding > edit.width();
            edit.setToolTip(cut ? edit.text() : QString());
        }
    });
    if (forwardTyping) {
        // textEdited comes from typing and not from setText, so no look at syncing_ is needed.
        connect(&edit, &QLineEdit::textEdited, this, [this, &box](const QString& text) {
            Call([&box, text] { box.SetText(text.toStdString()); });
        });
    }
}

void VergleichView::BindLabel(Group& group, forms::Label& label, QLabel& widget) {
    Bind(group, label, widget, [this, &label, &widget] {
        Place(widget, label, scale_);
        Colour(widget, label.BackColor());
        // A caption wider than its label keeps both ends and shows whole in the tooltip.
        const QString caption = Q(label.Caption());
        // The shortened text goes to the widget alone. The full caption stays in the model and is
        // measured afresh at each sync, so a label that grows wider shows it whole again.
        const QString shown = widget.fontMetrics().elidedText(
            caption, Qt::ElideMiddle, std::max(0, widget.width() - kLabelPadding));
        widget.setText(shown);
        if (label.ToolTipText().empty()) widget.setToolTip(shown == caption ? QString() : caption);
    });
}

void VergleichView::BindButton(forms::ClickableControl& button, QPushButton& widget) {
    Bind(fixed_, button, widget, [this, &button, &widget] {
        Place(widget, button, scale_, FallbackTip(model_, button));
        Colour(widget, button.BackColor());
        // Remembers the caption last seen and its version with a mnemonic. WithMnemonic runs again
        // just for a changed caption; at each sync it would meet its own letter in usedMnemonics_
        // as already taken.
        auto& [given, caption] = mnemonics_[&button];
        if (given != Q(button.Caption())) {
            given = Q(button.Caption());
            caption = WithMnemonic(given, usedMnemonics_);
        }
        // Where the layout gives a button less than its caption, the caption
        // keeps its ends; the tooltip says what the button does.
        const int room = widget.width() - kButtonPadding;
        // The width is measured on the text as displayed, without the mnemonic's mark. A button
        // 100 pixels wide has room for 88; one with no room at all, as before it is laid out,
        // keeps its full caption.
        const QString shown = ShownText(caption);
        widget.setText(widget.fontMetrics().horizontalAdvance(shown) <= room || room <= 0
                           ? caption
                           : widget.fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
        if (widget.toolTip().isEmpty() && widget.text() != caption) widget.setToolTip(shown);
    });
    connect(&widget, &QPushButton::clicked, this, [this, &button] {
        Call([&button] { button.Press(forms::ClickableControl::Origin::Person); });
    });
}

void VergleichView::BindCheck(Group& group, forms::CheckBox& box, QCheckBox& widget) {
    Bind(group, box, widget, [this, &box, &widget] {
        QString tip;
        // The bracket belongs to the test: "fldSchalter2(4)" does not start with "fldSchalter(",
        // so the two kinds of switch cannot be confused.
        if (box.Name().starts_with("fldSchalter2(")) {
            tip = QString::fromUtf8(kTipExclude);
        } else if (box.Name().starts_with("fldSchalter(")) {
            tip = QString::fromUtf8(kTipKey);
        }
        Place(widget, box, scale_, tip);
        Colour(widget, box.BackColor());
        widget.setText(Q(box.Caption()));
        widget.setChecked(box.Value() == 1);
    });
    // clicked is sent for a person's click and not by setChecked, so the syncs above cannot write
    // back to the model.
    connect(&widget, &QCheckBox::clicked, this, [this, &box, &widget](bool checked) {
        Call([&box, checked] { box.SetValue(checked ? 1 : 0); });
        // The model may refuse or couple the change; show what it holds.
        widget.setChecked(box.Value() == 1);
    });
}

void VergleichView::BindMenu(forms::MenuItem& item, QAction& action) {
    item.SetObserver([&item, &action] {
        QString used;
        action.setText(WithMnemonic(Q(item.Caption()), used));
        action.setEnabled(item.Enabled());
        action.setVisible(item.Visible());
    });
    // Without a widget or a sync function, Sync and OrderTabs pass over this entry; it is listed
    // so that the destructor releases the observer.
    fixed_.bindings.push_back({&item, nullptr, nullptr});
    connect(&action, &QAction::triggered, this, [this, &item] {
        Call([&item] { item.Press(forms::ClickableControl::Origin::Person); });
    });
}

// Builds just the rows that are new since the last call: with 12 built and 15 in the model it
// makes numbers 12 to 14. The bindings hold references into the rows, so these must stay where
// they are until RowsDiscarded is called.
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
        // Only the switches and the import cells take the focus by Tab.
        edit(row.fldAttrib, false).setFocusPolicy(Qt::ClickFocus);
        edit(row.fldType, false).setFocusPolicy(Qt::ClickFocus);
        check(row.fldSchalter);
        auto& name = Make<QLabel>(rows_, &frame_, row.fldBez.Name());
        name.setFont(narrowFont_);
        BindLabel(rows_, row.fldBez, name);
        check(row.fldSchalter2);
        edit(row.fldFeld, false).setFocusPolicy(Qt::ClickFocus);
        auto& cell = edit(row.fldFeld2, true);
        // Copied because rowsBuilt_ moves on while the handler keeps its row's number. That number
        // is also the cell's place in importCells_, on which FocusCell and eventFilter rely.
        const std::size_t i = rowsBuilt_;
        cell.installEventFilter(this);
        // 13 is the character code of the Return key, which the model's key handler expects.
        connect(&cell, &QLineEdit::returnPressed, this,
                [this, i] { Call([this, i] { model_.fldFeld2_KeyPress(i, 13); }); });
        importCells_.push_back(&cell);
    }
    // The wheel over any part of a row scrolls the rows.
    for (const auto& w : rows_.widgets) w->installEventFilter(this);
}

// The observers go first, as they refer to the widgets. The cells are forgotten before the widgets
// are destroyed, so a focus loss sent by a dying cell finds no row in eventFilter. With rowsBuilt_
// at 0 the next Sync builds the rows anew.
void VergleichView::DropRows() {
    for (const auto& b : rows_.bindings) b.control->SetObserver(nullptr);
    rows_.bindings.clear();
    importCells_.clear();
    rows_.widgets.clear();  // their connections go with them
    rowsBuilt_ = 0;
}

void VergleichView::PlaceHeadings() {
    const auto& l = model_.layout;
    const auto& d = model_.design;
    // One row height and 30 twips above the first row: a rowTop of 600 and a rowHeight of 285 give
    // 285.
    const int top = d.rowTop - d.rowHeight - 30;
    // In the order of kHeadings. The third and fifth span fill the gaps between type and name and
    // between name and target value, where the two switches stand.
    const compare::Rect spans[] = {
        {l.attrib.left, top, l.type.left - l.attrib.left, d.rowHeight},
        {l.type.left, top, l.type.width, d.rowHeight},
        {l.type.Right(), top, l.bez.left - l.type.Right(), d.rowHeight},
        {l.bez.left, top, l.bez.width, d.rowHeight},
        {l.bez.Right(), top, l.feld.left - l.bez.Right(), d.rowHeight},
        {l.feld.left, top, l.feld2.left - l.feld.left, d.rowHeight},
        {l.feld2.left, top, l.feld2.width, d.rowHeight},
    };
    // The notice of the automatic run stands where the value headings do.
    const bool notice = model_.fldAutomatikmodus.Visible();
    // Bounded by the headings that exist, because the sync of fldAutomatikmodus calls this in the
    // constructor before any are made.
    for (std::size_t i = 0; i < headings_.size(); ++i) {
        const auto& r = spans[i];
        QLabel& heading = *headings_[i];
        heading.setGeometry(scale_.Rect(r.left, r.top, r.width, r.height));
        // A column narrower than its heading shows the German word, or its
        // ends; the tooltip says what the column holds.
        QString text = QString::fromUtf8(kHeadings[i].text);
        if (heading.fontMetrics().horizontalAdvance(text) > heading.width()) {
            text = QString::fromUtf8(kHeadings[i].shortText);
        }
        heading.setText(
            heading.fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(0, heading.width())));
        headings_[i]->setVisible(model_.Loaded() && !(notice && i >= 5));
    }
    const int captionWidth =
        scale_.TwipsX(frameCaption_.fontMetrics().horizontalAdvance(frameCaption_.text()) +
                      2 * kLabelPadding) +
        15;
    const QRect caption = scale_.Rect(l.attrib.left, 0, captionWidth, d.rowHeight - 30);
    frameCaption_.setGeometry(caption);
    frameCaption_.setIndent(kLabelPadding);
}

void VergleichView::ClientResized() {
    if (!model_.Loaded()) return;
    Call([this] {
        // The size is rounded down to twips, so the layout made from it does not reach beyond the
        // client area.
        model_.Form_Resize(scale_.TwipsX(client_.width()), scale_.TwipsY(client_.height()));
    });
    Sync();
}

void VergleichView::OrderTabs() {
    std::vector<QWidget*> order;
    for (const Group* group : {&fixed_, &rows_}) {
        for (const auto& b : group->bindings) {
            // Cells set to ClickFocus, labels and menu entries drop out here; they stay reachable
            // by mouse or not at all.
            if (b.widget && b.widget->focusPolicy() & Qt::TabFocus) order.push_back(b.widget);
        }
    }
    // The widgets have different parents, so their places are compared in the window's
    // coordinates.
    const auto at = [this](QWidget* w) { return w->mapTo(this, QPoint(0, 0)); };
    // The controls above the frame first, then the rows; within a line, left to right.
    std::stable_sort(order.begin(), order.end(), [&](QWidget* a, QWidget* b) {
        const bool aRow = a->parentWidget() == &frame_;
        const bool bRow = b->parentWidget() == &frame_;
        if (aRow != bRow) return bRow;
        const QPoint pa = at(a);
        const QPoint pb = at(b);
        // Half a height of difference still counts as one line: for a control 20 pixels high, tops
        // at 100 and 106 are ordered by x, tops at 100 and 112 by y.
        const int line = std::max(1, a->height() / 2);
        if (std::abs(pa.y() - pb.y()) >= line) return pa.y() < pb.y();
        return pa.x() < pb.x();
    });
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    if (!order.empty()) setTabOrder(order.back(), &vscroll_);
}

void VergleichView::Sync() {
    setWindowTitle(Q(model_.Caption()));
    Colour(*this, model_.BackColor());
    Colour(client_, model_.BackColor());
    // New rows must exist before the bindings are walked and the tab order is set, so that they
    // take part in both.
    BuildRows();
    for (const Group* group : {&fixed_, &rows_}) {
        for (const auto& b : group->bindings) {
            if (b.sync) b.sync();
        }
    }
    PlaceHeadings();
    if (model_.Visible() && !isVisible() && !sized_) {
        // The window covers the screen, as far as the screen holds it.
        sized_ = true;
        QSize size(scale_.X(model_.layout.window.width),
                   scale_.Y(model_.layout.window.height) + menuBar_.sizeHint().height());
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            size = size.boundedTo(screen->availableGeometry().size());
        }
        // The minimum is applied after the screen's limit and so wins over it: 1200 by 900 on a
        // free area of 1024 by 768 becomes 1024 by 768, unless the controls need more.
        resize(size.expandedTo(minimumSizeHint()));
    }
    OrderTabs();
    setVisible(model_.Visible());
}

bool VergleichView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &client_ && event->type() == QEvent::Resize) {
        ClientResized();
    } else if (event->type() == QEvent::Wheel &&
               (watched == &frame_ || frame_.isAncestorOf(qobject_cast<QWidget*>(watched)))) {
        // A notch moves the rows by the scroll bar's small step, through its handling.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Fine wheels and touchpads send parts of a notch, which is 120 units, so the remainder is
        // kept: three events of 50 move one step and leave 30. Turning back works alike, as the
        // division rounds towards zero.
        wheelRest_ += wheel->angleDelta().y();
        const int notches = wheelRest_ / QWheelEvent::DefaultDeltasPerStep;
        wheelRest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0) {
            Call([this, notches] {
                auto& bar = model_.VScroll1;
                // A positive delta means turning away from the person, which moves towards the
                // first row, hence the minus.
                bar.SetValue(bar.Value() - notches * bar.SmallChange());
            });
        }
        // The event ends here even without a full notch, so that no widget below the pointer
        // scrolls on its own as well.
        return true;
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const auto it = std::find(importCells_.begin(), importCells_.end(), watched);
        // Switching to another window or opening a context menu takes the focus without the person
        // leaving the cell, so neither counts as the end of an entry. The event still goes on to
        // the edit itself.
        if (it != importCells_.end() && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            const auto i = static_cast<std::size_t>(it - importCells_.begin());
            Call([this, i] { model_.fldFeld2_LostFocus(i); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VergleichView::closeEvent(QCloseEvent* event) {
    // Unloading runs through Call, so a data error on the way is reported by the model and the
    // window still closes.
    if (model_.Loaded()) Call([this] { model_.Unload(); });
    event->accept();
}

}  // namespace feldwerk::qtview
