// Draws list entries whose parts are separated by TAB in columns: each part
// starts where the widest part before it in any entry ends, so a header line
// and the lines below it line up whatever their lengths.
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <vector>

namespace feldwerk::qtview {

class TabColumnsDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Measures the columns of lines in font; call whenever the entries change.
    void SetLines(const QStringList& lines, const QFont& font);
    // The left edge of each column after the first, in pixels from the text's start.
    const std::vector<int>& ColumnStarts() const noexcept { return starts_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    std::vector<int> starts_;
};

}  // namespace feldwerk::qtview
