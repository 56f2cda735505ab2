/*
 * Shows a report form's model as a Qt dialog with a menu, a header label and a list of lines.
 * Changes in the model reach the widgets through observers that call Sync, while menu choices and
 * attempts to close go back as presses on the model's items. The view therefore does not close
 * itself: the model changes its visibility, and Sync follows. For a modal display the model calls
 * RunModal, whose event loop ends when Sync finds the model hidden.
 */
#include "ui/qt/BerichtView.h"

#include <QCloseEvent>
#include <QFontMetrics>

#include "ui/qt/ViewHelpers.h"

namespace feldwerk::qtview {

BerichtView::BerichtView(forms::frmBericht& model, QtExit& exit, QWidget* parent)
    : QDialog(parent), model_(model), exit_(exit) {
    setObjectName("frmBericht");
    label1_.setObjectName("Label1");
    list1_.setObjectName("List1");
    drucken_ = menu_.addAction(Q(model_.drucken.Caption()));
    schließen_ = menu_.addAction(Q(model_.schließen.Caption()));
    hilfe_ = menu_.addAction(Q(model_.hilfe.Caption()));
    drucken_->setObjectName("drucken");
    schließen_->setObjectName("schließen");
    hilfe_->setObjectName("hilfe");
    layout_.setMenuBar(&menu_);
    layout_.addWidget(&label1_);
    layout_.addWidget(&list1_, 1);
    // The header's columns over the columns of the lines below it.
    list1_.setItemDelegate(&columns_);
    list1_.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list1_.setMinimumSize(QFontMetrics(font()).horizontalAdvance(QString(60, 'x')),
                          8 * QFontMetrics(font()).height());
    resize(QFontMetrics(font()).horizontalAdvance(QString(100, 'x')),
           30 * QFontMetrics(font()).height());

    // Qt does not support exceptions passing through its event handling, so each press runs inside
    // Guard.
    const auto press = [this](forms::MenuItem& item) {
        exit_.Guard([&item] { item.Press(forms::ClickableControl::Origin::Person); });
    };
    connect(drucken_, &QAction::triggered, this, [this, press] { press(model_.drucken); });
    connect(schließen_, &QAction::triggered, this, [this, press] { press(model_.schließen); });
    connect(hilfe_, &QAction::triggered, this, [this, press] { press(model_.hilfe); });

    const auto sync = [this] { Sync(); };
    // These callbacks hold a pointer to this view, so the destructor has to take them all back.
    model_.SetObserver(sync);
    model_.Label1.SetObserver(sync);
    model_.List1.SetObserver(sync);
    model_.RunModal = [this] { RunModal(); };
    // Brings the widgets to the model's present state, as the observers report only later changes.
    Sync();
}

BerichtView::~BerichtView() {
    // The model is held by reference and can outlive the view; a callback left behind would reach
    // a destroyed object.
    model_.SetObserver(nullptr);
    model_.Label1.SetObserver(nullptr);
    model_.List1.SetObserver(nullptr);
    model_.RunModal = nullptr;
}

void BerichtView::Sync() {
    setWindowTitle(Q(model_.Caption()));
    // A negative colour leaves the background as it is.
    if (model_.BackColor() >= 0) SetBackground(*this, model_.BackColor());
    label1_.setText(Q(model_.Label1.Caption()));
    list1_.setToolTip(Q(model_.List1.ToolTipText()));
    const auto& items = model_.List1.Items();
    // Refilling clears the list's selection and items, so it is done only when the lines have
    // changed.
    if (shownItems_ != items) {
        list1_.clear();
        QStringList lines;
        for (const auto& item : items) lines << Q(item);
        // The delegate gets the lines before the list does, so its columns are ready when the
        // items are drawn.
        columns_.SetLines(lines, list1_.font());
        list1_.addItems(lines);
        shownItems_ = items;
    }
    list1_.setCurrentRow(model_.List1.ListIndex());
    drucken_->setText(Q(model_.drucken.Caption()));
    schließen_->setText(Q(model_.schließen.Caption()));
    hilfe_->setText(Q(model_.hilfe.Caption()));
    setVisible(model_.Visible());
    // Hiding the model is what ends a modal display.
    if (!model_.Visible() && modalLoop_) modalLoop_->quit();
}

void BerichtView::RunModal() {
    // Modality takes effect only when the window is shown anew.
    hide();
    setWindowModality(Qt::ApplicationModal);
    Sync();
    QEventLoop loop;
    modalLoop_ = &loop;
    // Without this test, a model that is already hidden would leave the loop waiting for a quit
    // that has already passed.
    if (model_.Visible()) loop.exec();
    // The loop is a local object, so the pointer must be cleared before it goes out of scope.
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
    // Comes last, so that an exception leaves the window already non-modal and without a loop.
    exit_.RethrowPending();
}

// QDialog calls this on Escape; its own version would hide the window without the model knowing.
void BerichtView::reject() {
    exit_.Guard([this] { model_.schließen.Press(forms::ClickableControl::Origin::Person); });
}

void BerichtView::closeEvent(QCloseEvent* event) {
    // The window goes only through the model, which unloads it.
    event->ignore();
    exit_.Guard([this] { model_.schließen.Press(forms::ClickableControl::Origin::Person); });
}

}  // namespace feldwerk::qtview
