#include "data/jet/RowBuilder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace feldwerk::data::jet {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::size_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Append16(std::vector<std::uint8_t>& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::vector<std::uint8_t> BuildRow(const TableDef& def, std::span<const Cell> cells) {
    if (cells.size() != def.columns.size()) {
        throw std::invalid_argument("BuildRow: " + std::to_string(cells.size()) + " cells for " +
                                    std::to_string(def.columns.size()) + " columns");
    }
    const std::size_t columnCount = def.maxColumns;
    std::vector<std::uint8_t> row(2, 0);
    Put16(row, 0, columnCount);
    // One bit per column number, rounded up to whole bytes: 10 columns need 2 bytes, and column 9
    // is bit 1 of the second. A set bit means not null, or true for a Boolean.
    std::vector<std::uint8_t> mask((columnCount + 7) / 8, 0);
    auto mark = [&](const ColumnDef& col) {
        if (col.number < columnCount)
            mask[col.number / 8] |= static_cast<std::uint8_t>(1 << (col.number % 8));
    };

    // The fixed area holds every fixed column, null or not.
    std::size_t fixedEnd = 0;
    for (const auto& col : def.columns) {
        if (col.IsFixed()) fixedEnd = std::max(fixedEnd, col.fixedOffset + FixedColumnSize(col));
    }
    // Zero-filled, so a null fixed column leaves zeros in its place. An Int32 at offset 0 and a
    // Double at offset 4 make the row 14 bytes long here.
    row.resize(2 + fixedEnd, 0);
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        const ColumnDef& col = def.columns[i];
        const Cell& cell = cells[i];
        if (col.Type() == ColumnType::Boolean) {
            if (cell.boolean) mark(col);
            continue;
        }
        if (!col.IsFixed() || cell.null) continue;
        // A longer value would run into the next column's bytes, so the size must match exactly.
        if (cell.bytes.size() != FixedColumnSize(col)) {
            throw std::invalid_argument("BuildRow: column '" + col.name + "' takes " +
                                        std::to_string(FixedColumnSize(col)) + " bytes, got " +
                                        std::to_string(cell.bytes.size()));
        }
        std::copy(cell.bytes.begin(), cell.bytes.end(), row.begin() + 2 + col.fixedOffset);
        mark(col);
    }

    if (def.varColumnCount > 0) {
        // Each slot's data in slot order; a slot no column holds (a deleted
        // column's) stays empty.
        std::vector<const Cell*> slots(def.varColumnCount, nullptr);
        for (std::size_t i = 0; i < def.columns.size(); ++i) {
            const ColumnDef& col = def.columns[i];
            // A column whose slot is out of range is neither stored nor marked, so its mask bit
            // says null.
            if (col.IsFixed() || col.varIndex >= slots.size()) continue;
            slots[col.varIndex] = &cells[i];
            if (!cells[i].null) mark(col);
        }
        std::vector<std::size_t> offsets;
        offsets.reserve(slots.size());
        for (const Cell* cell : slots) {
            // Recorded for empty slots as well, which then share the next slot's offset. A null
            // and an empty value both add no bytes; only the mask tells them apart.
            offsets.push_back(row.size());
            if (cell != nullptr && !cell->null) {
                row.insert(row.end(), cell->bytes.begin(), cell->bytes.end());
            }
        }
        Append16(row, row.size());  // end of the variable data
        // Offsets go in last slot first. With 4 fixed bytes and values of 3 and 5 bytes, the
        // numbers written from the end offset on are 14, 9, 6 and the slot count 2.
        for (std::size_t i = offsets.size(); i-- > 0;) Append16(row, offsets[i]);
        Append16(row, slots.size());
    }
    row.insert(row.end(), mask.begin(), mask.end());
    return row;
}

}  // namespace feldwerk::data::jet
