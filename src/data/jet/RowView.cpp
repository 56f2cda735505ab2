#include "data/jet/RowView.h"

#include <algorithm>

namespace feldwerk::data::jet {

namespace {

bool HasVariableColumns(const TableDef& def) {
    return std::any_of(def.columns.begin(), def.columns.end(),
                       [](const ColumnDef& c) { return !c.IsFixed(); });
}

}  // namespace

RowView RowView::Parse(const PageView& row, const TableDef& def, const Layout& layout) {
    RowView v;
    v.row_ = row;
    v.layout_ = &layout;
    const std::size_t size = row.Size();
    const bool jet3 = layout.IsJet3();
    v.columnCount_ = jet3 ? row.U8(0) : row.U16(0);
    v.fixedStart_ = layout.rowColumnCountSize;
    const std::size_t maskSize = (v.columnCount_ + 7u) / 8u;
    if (size < v.fixedStart_ + maskSize) {
        row.Fail("row of " + std::to_string(size) + " bytes is too short for the null mask of " +
                 std::to_string(v.columnCount_) + " columns");
    }
    v.maskAt_ = size - maskSize;
    // Without a variable column in the definition no offset table is read: varOffsets_ stays empty
    // and the fixed area runs up to the mask.
    if (!HasVariableColumns(def)) {
        v.fixedEnd_ = v.maskAt_;
        return v;
    }
    std::size_t tableStart;  // lowest byte of the offset table and its count
    if (!jet3) {
        if (v.maskAt_ < v.fixedStart_ + 2) row.Fail("row too short for its variable column count");
        const std::size_t varCount = row.U16(v.maskAt_ - 2);
        // One offset more than slots, as the last marks the end of the data, plus the 2-byte
        // count: 2 slots need 8 bytes.
        const std::size_t need = 2 * (varCount + 1) + 2;
        if (v.maskAt_ < v.fixedStart_ + need) {
            row.Fail("row too short for " + std::to_string(varCount) + " variable column offsets");
        }
        for (std::size_t i = 0; i <= varCount; ++i) {
            v.varOffsets_.push_back(row.U16(v.maskAt_ - 4 - 2 * i));
        }
        tableStart = v.maskAt_ - need;
    } else {
        const std::size_t varCount = row.U8(v.maskAt_ - 1);
        const std::size_t rowEnd = size - 1;  // index of the last byte
        std::size_t jumps = (size - 1) / 256;
        if (v.maskAt_ < 1 + jumps + varCount + 1 + v.fixedStart_) {
            row.Fail("row too short for its variable column offsets");
        }
        // Downwards from the mask come the slot count, the jump bytes, then the offsets. In a
        // 258-byte row with a 1-byte mask and 3 slots, jumps is 1 and colOffset 254; the table
        // starts at 251, below 256, so the jump is dropped, but its byte still counts in
        // colOffset.
        const std::size_t colOffset = rowEnd - maskSize - jumps - 1;
        // A last jump that no offset needs is a dummy.
        if ((colOffset - varCount) / 256 < jumps) --jumps;
        // A jump byte names the first index whose offset gains another 256. With one jump of 2, a
        // stored 10 means 10 at index 1 but 266 at index 2.
        std::size_t used = 0;
        for (std::size_t i = 0; i <= varCount; ++i) {
            while (used < jumps && i == row.U8(rowEnd - maskSize - used - 1)) ++used;
            v.varOffsets_.push_back(static_cast<std::uint16_t>(row.U8(colOffset - i) + 256 * used));
        }
        tableStart = colOffset - varCount;
    }
    // Get subtracts neighbouring offsets unchecked, so they must not descend; equal ones give an
    // empty value.
    for (std::size_t i = 0; i < v.varOffsets_.size(); ++i) {
        const std::size_t at = v.varOffsets_[i];
        if (at < v.fixedStart_ || at > tableStart || (i > 0 && at < v.varOffsets_[i - 1])) {
            row.Fail("variable column offset " + std::to_string(i) + " (" + std::to_string(at) +
                     ") lies outside the row's data");
        }
    }
    v.fixedEnd_ = v.varOffsets_.front();
    return v;
}

bool RowView::MaskBit(std::uint16_t number) const {
    // A number past the row's own count is a column added later. Column 10 is bit 2 of mask byte
    // 1.
    if (number >= columnCount_) return false;
    return (row_.U8(maskAt_ + number / 8) >> (number % 8) & 1) != 0;
}

Field RowView::Get(const ColumnDef& col) const {
    Field f;
    const bool present = MaskBit(col.number);
    if (col.Type() == ColumnType::Boolean) {
        f.null = false;
        f.boolean = present;
        return f;
    }
    if (!present) return f;
    if (col.IsFixed()) {
        const std::size_t at = fixedStart_ + col.fixedOffset;
        const std::size_t n = FixedColumnSize(col);
        if (at + n > fixedEnd_) {
            row_.Fail("fixed column '" + col.name + "' reaches past the row's fixed area");
        }
        f.null = false;
        f.bytes = row_.Span(at, n);
        return f;
    }
    if (col.varIndex + 1u >= varOffsets_.size()) return f;  // written before the column existed
    const std::size_t from = varOffsets_[col.varIndex];
    const std::size_t to = varOffsets_[col.varIndex + 1u];
    f.null = false;
    f.bytes = row_.Span(from, to - from);
    return f;
}

}  // namespace feldwerk::data::jet
