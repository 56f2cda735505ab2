// The Qt view of the comparison window: builds the widgets of every field row
// and of the controls around them from the model, places them by the model's
// twips through the window font's scale, mirrors every change of a control
// and forwards clicks, typing, the wheel, scrolling and the window's size to
// the model. Column headings and tooltips say what each column and switch is.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/forms/frmVergleich.h"
#include "ui/qt/QtExit.h"
#include "ui/qt/TwipsScale.h"

namespace feldwerk::qtview {

class VergleichView : public QWidget {
    Q_OBJECT
  public:
    // model and exit are not owned and must outlive the view.
    VergleichView(forms::frmVergleich& model, QtExit& exit, QWidget* parent = nullptr);
    ~VergleichView() override;

    // Copies the whole model into the widgets; builds the rows the model has
    // created since.
    void Sync();
    // The twips of the model in this window's pixels.
    const TwipsScale& Scale() const noexcept { return scale_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    // An import cell that loses the focus to another control runs the
    // model's check; a message box taking the focus does not.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // One model control and the widget that shows it.
    struct Binding {
        forms::Control* control;
        QWidget* widget;
        std::function<void()> sync;
    };
    // Widgets and bindings that live as long as their model controls: the
    // controls around the rows live as long as the window model, the rows
    // only until the next load.
    struct Group {
        std::vector<std::unique_ptr<QWidget>> widgets;  // destroyed before their parents
        std::vector<Binding> bindings;
    };
    void Call(const std::function<void()>& action);
    void Bind(Group& group, forms::Control& control, QWidget& widget, std::function<void()> sync);
    void BindEdit(Group& group, forms::TextBox& box, QLineEdit& edit, bool forwardTyping);
    void BindLabel(Group& group, forms::Label& label, QLabel& widget);
    void BindButton(forms::ClickableControl& button, QPushButton& widget);
    void BindCheck(Group& group, forms::CheckBox& box, QCheckBox& widget);
    void BindMenu(forms::MenuItem& item, QAction& action);
    void BuildRows();
    // The headings above the rows and the frame's caption, where the layout puts them.
    void PlaceHeadings();
    // The size of the rows' area, told to the model, which lays out again.
    void ClientResized();
    // Tab goes through the widgets as they stand: row by row, left to right.
    void OrderTabs();
    // Caption widths the font needs, as the design sizes of the model.
    void FitDesignToFont();
    // Lets go of the rows' controls and destroys their widgets.
    void DropRows();
    template <typename W>
    W& Make(Group& group, QWidget* parent, const std::string& name) {
        auto widget = std::make_unique<W>(parent);
        widget->setObjectName(QString::fromStdString(name));
        W& ref = *widget;
        group.widgets.push_back(std::move(widget));
        return ref;
    }

    forms::frmVergleich& model_;
    QtExit& exit_;
    TwipsScale scale_;
    QFont boldFont_;
    QFont narrowFont_;
    QFont scrollFont_;
    QMenuBar menuBar_{this};
    QWidget client_{this};
    QFrame frame_{&client_};
    QScrollBar vscroll_{Qt::Vertical, &client_};
    QVBoxLayout layout_{this};
    std::vector<std::unique_ptr<QMenu>> menus_;
    Group fixed_;
    Group rows_;
    std::vector<QLineEdit*> importCells_;  // fldFeld2 by row
    QProgressBar* progress_ = nullptr;
    QLabel frameCaption_{&frame_};
    std::vector<std::unique_ptr<QLabel>> headings_;  // attributes ... import value
    // Captions without a mnemonic of their own get one once: the caption they
    // had and the one shown, by button; the letters taken so far.
    std::map<const forms::Control*, std::pair<QString, QString>> mnemonics_;
    QString usedMnemonics_;
    std::size_t rowsBuilt_ = 0;
    bool syncing_ = false;
    bool sized_ = false;  // the first showing has set the window's size
    int wheelRest_ = 0;   // eighths of a degree short of a notch
};

}  // namespace feldwerk::qtview
