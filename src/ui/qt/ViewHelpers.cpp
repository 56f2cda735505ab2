/*
 * Carries the state of model controls into Qt widgets and turns key presses and selections in a
 * list back into callbacks. Geometry is computed afresh from the model's design sizes, so it can
 * be applied repeatedly. The list and drive helpers compare before they rebuild and block the
 * widget's signals while they write, so a copy from the model doesn't return as a user's choice.
 * Caption helpers work on Qt's ampersand notation, with the letters already taken kept by the
 * caller.
 */
#include "ui/qt/ViewHelpers.h"

#include <QKeyEvent>
#include <QPalette>
#include <QSignalBlocker>
#include <algorithm>
#include <filesystem>

namespace feldwerk::qtview {

void SetBackground(QWidget& widget, int rgb) {
    QPalette palette = widget.palette();
    // The value is read as 0xRRGGBB; fromRgb ignores the top byte, so the colour is opaque.
    palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(rgb)));
    widget.setPalette(palette);
    // Without this a plain child widget leaves its background unpainted and the palette colour
    // wouldn't show.
    widget.setAutoFillBackground(true);
}

void Place(QWidget& widget, const forms::Control& control, const TwipsScale& scale,
           const QString& fallbackTip) {
    // A control without a width keeps the geometry its widget already has; the other properties
    // are still applied.
    if (control.Width() > 0) {
        widget.setGeometry(
            scale.Rect(control.Left(), control.Top(), control.Width(), control.Height()));
    }
    widget.setEnabled(control.Enabled());
    widget.setToolTip(control.ToolTipText().empty() ? fallbackTip : Q(control.ToolTipText()));
    widget.setVisible(control.Visible());
}

// Starts again from the design geometry on each call, so repeated resizes don't add up. The extra
// pixels are shared out by fractions: with 100 extra in width, left 0.5 and width 0.5 move the
// widget 50 to the right and widen it by 50. Negative extra counts as 0, so nothing shrinks below
// its design size.
void PlaceStretched(QWidget& widget, const forms::Control& control, const TwipsScale& scale,
                    QSize extra, Stretch stretch, const QString& fallbackTip) {
    Place(widget, control, scale, fallbackTip);
    if (control.Width() <= 0) return;
    QRect r = widget.geometry();
    const int w = std::max(0, extra.width());
    const int h = std::max(0, extra.height());
    r.translate(static_cast<int>(w * stretch.left), static_cast<int>(h * stretch.top));
    r.setWidth(r.width() + static_cast<int>(w * stretch.width));
    r.setHeight(r.height() + static_cast<int>(h * stretch.height));
    widget.setGeometry(r);
}

// Measured in the model's units, not pixels. Hidden controls count too, and an empty list yields
// the margin alone.
QSize DesignExtent(const std::vector<const forms::Control*>& controls, int margin) {
    int right = 0;
    int bottom = 0;
    for (const forms::Control* c : controls) {
        right = std::max(right, c->Left() + c->Width());
        bottom = std::max(bottom, c->Top() + c->Height());
    }
    return {right + margin, bottom + margin};
}

// With "s" already in used, "Save" becomes "S&ave" and used grows to "sa". Passing the same bare
// caption again would pick another letter, so the caller has to keep the result.
QString WithMnemonic(const QString& caption, QString& used) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        // A doubled ampersand is a literal one, so both characters are skipped.
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        // A caption's own mnemonic is kept even if the letter is already taken.
        used += caption[i + 1].toLower();
        return caption;
    }
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (!c.isLetterOrNumber() || used.contains(c.toLower())) continue;
        used += c.toLower();
        return QString(caption).insert(i, '&');
    }
    return caption;
}

// "&Save && Quit" gives "Save & Quit"; a lone ampersand at the end stays.
QString ShownText(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

namespace {

// Enter and Return on a list's chosen entry; the first arrow key after the
// focus came in chooses the entry the focus stands on.
class ListKeys : public QObject {
  public:
    // The list is the parent and destroys this filter, so the reference to it stays valid.
    ListKeys(QListWidget& list, std::function<void()> activate)
        : QObject(&list), list_(list), activate_(std::move(activate)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &list_ || event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        QListWidgetItem* current = list_.currentItem();
        const bool chosen = current && current->isSelected();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && chosen) {
            activate_();
            return true;
        }
        // Left to Qt, the key would move on at once and skip the current entry. Selecting it here
        // also fires the list's selection signal.
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && current && !chosen) {
            current->setSelected(true);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QListWidget& list_;
    std::function<void()> activate_;
};

}  // namespace

// Call once per list, since each call adds another connection and key filter. The filter holds
// activate until the list is destroyed, whatever happens to context. A cleared selection reaches
// select as -1.
void ChooseOnSelection(QListWidget& list, QObject& context, std::function<void(int)> select,
                       std::function<void()> activate) {
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(&list, &QListWidget::itemSelectionChanged, &context,
                     [&list, select = std::move(select)] {
                         const auto items = list.selectedItems();
                         select(items.isEmpty() ? -1 : list.row(items.first()));
                     });
    list.installEventFilter(new ListKeys(list, std::move(activate)));
}

void SyncList(QListWidget& widget, const std::vector<std::string>& items, int index) {
    const QSignalBlocker quiet(widget);
    bool same = widget.count() == static_cast<int>(items.size());
    for (int i = 0; same && i < widget.count(); ++i) {
        same = widget.item(i)->text() == Q(items[static_cast<std::size_t>(i)]);
    }
    if (!same) {
        widget.clear();
        for (const auto& item : items) widget.addItem(Q(item));
    }
    widget.setCurrentRow(index);
}

void SyncDrives(QComboBox& widget, const forms::DriveListBox& drives) {
    const QSignalBlocker quiet(widget);
    QStringList items;
    for (const auto& volume : drives.List()) items << Q(volume);
    QStringList shown;
    for (int i = 0; i < widget.count(); ++i) shown << widget.itemText(i);
    if (shown != items) {
        widget.clear();
        widget.addItems(items);
    }
    // A drive missing from the list gives index -1, which leaves the box without a current entry.
    widget.setCurrentIndex(widget.findText(Q(drives.Drive())));
}

// For /home/a with the subfolder x, the rows are "/home/a" with no target, ".." leading to /home,
// and "x" leading to /home/a/x. An empty path gives no rows.
void SyncFolders(QListWidget& widget, const forms::DirListBox& folders) {
    std::vector<std::pair<QString, QString>> rows;  // text, folder a double click goes to
    if (!folders.Path().empty()) {
        rows.emplace_back(Q(folders.Path()), QString());
        const std::filesystem::path path(folders.Path());
        // A root is its own parent, so it gets no ".." row.
        if (path.has_parent_path() && path.parent_path() != path) {
            rows.emplace_back(QStringLiteral(".."), Q(path.parent_path().string()));
        }
        for (const auto& sub : folders.List()) {
            rows.emplace_back(Q(std::filesystem::path(sub).filename().string()), Q(sub));
        }
    }
    // Rebuilt only when it differs: the rows may be in use by the signal
    // that led here.
    bool same = widget.count() == static_cast<int>(rows.size());
    for (int i = 0; same && i < widget.count(); ++i) {
        same = widget.item(i)->data(Qt::UserRole).toString() ==
                   rows[static_cast<std::size_t>(i)].second &&
               widget.item(i)->text() == rows[static_cast<std::size_t>(i)].first;
    }
    if (same) return;
    const QSignalBlocker quiet(widget);
    widget.clear();
    for (const auto& [text, target] : rows) {
        widget.addItem(text);
        // The target travels with the row, because the text shown is only the last part of the
        // path.
        widget.item(widget.count() - 1)->setData(Qt::UserRole, target);
    }
    if (widget.count() > 0) {
        QFont bold = widget.item(0)->font();
        bold.setBold(true);
        widget.item(0)->setFont(bold);
    }
}

}  // namespace feldwerk::qtview
