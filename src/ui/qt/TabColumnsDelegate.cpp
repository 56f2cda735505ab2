/*
 * Lines up TAB-separated list entries in columns measured over the whole list. SetLines works out
 * where the columns start, and paint and sizeHint read those starts, so it must run with the
 * current entries and the list's font before they are drawn. The entries keep their TABs; the text
 * is split anew at each drawing.
 */
#include "ui/qt/TabColumnsDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace feldwerk::qtview {

void TabColumnsDelegate::SetLines(const QStringList& lines, const QFont& font) {
    const QFontMetrics metrics(font);
    const int gap = metrics.horizontalAdvance(QStringLiteral("   "));
    std::vector<int> widths;  // of every part but each line's last
    for (const QString& line : lines) {
        const QStringList parts = line.split('\t');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            const auto column = static_cast<std::size_t>(i);
            if (widths.size() <= column) widths.resize(column + 1, 0);
            // A line's last part is not counted, as nothing follows it. With widest parts of 20
            // and 50 pixels and a gap of 12, the columns start at 32 and 94.
            widths[column] = std::max(widths[column], metrics.horizontalAdvance(parts[i]));
        }
    }
    starts_.clear();
    int x = 0;
    for (const int width : widths) {
        x += width + gap;
        starts_.push_back(x);
    }
}

void TabColumnsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStringList parts = opt.text.split('\t');
    // The style draws background, selection and focus for an entry without text; left in, the text
    // would appear a second time under the columns.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The view uses the same painter for the next entries, so font and pen are put back
    // afterwards.
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                         : QPalette::Text));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto column = static_cast<std::size_t>(i);
        const int x = i == 0 ? 0 : (column - 1 < starts_.size() ? starts_[column - 1] : 0);
        painter->drawText(text.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
    }
    painter->restore();
}

QSize TabColumnsDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QStringList parts = index.data().toString().split('\t');
    if (parts.size() > 1) {
        const auto column = static_cast<std::size_t>(parts.size() - 1);
        const int start = column - 1 < starts_.size() ? starts_[column - 1] : 0;
        // The last part decides the width: starting at 94 and 30 wide, with blanks of 4, it needs
        // 132. Entries without a TAB keep the base size.
        size.setWidth(start + option.fontMetrics.horizontalAdvance(parts.last()) +
                      2 * option.fontMetrics.horizontalAdvance(' '));
    }
    return size;
}

}  // namespace feldwerk::qtview
