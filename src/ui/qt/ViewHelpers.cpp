#include "ui/qt/ViewHelpers.h"

#include <QSignalBlocker>
#include <filesystem>

namespace feldwerk::qtview {

void Place(QWidget& widget, const forms::Control& control) {
    if (control.Width() > 0) {
        widget.setGeometry(control.Left() / kTwipsPerPixel, control.Top() / kTwipsPerPixel,
                           control.Width() / kTwipsPerPixel, control.Height() / kTwipsPerPixel);
    }
    widget.setEnabled(control.Enabled());
    widget.setToolTip(Q(control.ToolTipText()));
    widget.setVisible(control.Visible());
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
    widget.setCurrentIndex(widget.findText(Q(drives.Drive())));
}

void SyncFolders(QListWidget& widget, const forms::DirListBox& folders) {
    std::vector<std::pair<QString, QString>> rows;  // text, folder a double click goes to
    if (!folders.Path().empty()) {
        rows.emplace_back(Q(folders.Path()), QString());
        const std::filesystem::path path(folders.Path());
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
        widget.item(widget.count() - 1)->setData(Qt::UserRole, target);
    }
    if (widget.count() > 0) {
        QFont bold = widget.item(0)->font();
        bold.setBold(true);
        widget.item(0)->setFont(bold);
    }
}

}  // namespace feldwerk::qtview
