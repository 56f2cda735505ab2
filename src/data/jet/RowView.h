// One row of a data page taken apart: the column count, the fixed area, the
// variable columns' offsets (Jet 4: a table of 2-byte offsets; Jet 3: 1-byte
// offsets with a jump table for rows over 256 bytes) and the null mask, in
// which Yes/No columns keep their value.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/jet/Layout.h"
#include "data/jet/PageView.h"
#include "data/jet/TableDef.h"

namespace feldwerk::data::jet {

struct Field {
    bool null = true;
    bool boolean = false;  // Yes/No columns: the value (never null)
    std::span<const std::uint8_t> bytes;
};

class RowView {
  public:
    // Takes row apart for the table def. Throws FormatError when the row is
    // too short for its null mask or offset table, or an offset points
    // outside the row. The row's bytes must outlive the view.
    static RowView Parse(const PageView& row, const TableDef& def, const Layout& layout);

    std::uint16_t ColumnCount() const noexcept { return columnCount_; }
    std::size_t VarCount() const noexcept {
        return varOffsets_.empty() ? 0 : varOffsets_.size() - 1;
    }
    std::size_t FixedEnd() const noexcept { return fixedEnd_; }

    // The stored bytes of column col. A column the row does not hold (added
    // after the row was written) reads as null. Throws FormatError when a
    // fixed column reaches past the fixed area.
    Field Get(const ColumnDef& col) const;
    // The bytes of variable slot i (i < VarCount()), whatever the null mask says.
    std::span<const std::uint8_t> Slot(std::size_t i) const {
        return row_.Span(varOffsets_.at(i), varOffsets_.at(i + 1) - varOffsets_.at(i));
    }

  private:
    bool MaskBit(std::uint16_t number) const;

    PageView row_;
    const Layout* layout_ = nullptr;
    std::uint16_t columnCount_ = 0;
    std::size_t maskAt_ = 0;
    std::size_t fixedStart_ = 0;
    std::size_t fixedEnd_ = 0;
    std::vector<std::uint16_t> varOffsets_;  // VarCount() + 1 entries, the last the end
};

}  // namespace feldwerk::data::jet
