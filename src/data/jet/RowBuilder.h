// Lays out the bytes of one Jet 4 / ACE row as Access writes it: the column
// count of the definition, the fixed area with room for every fixed column
// (null ones too), the variable columns in slot order, the end-of-data mark
// and the offsets from the end, the variable slot count and the null mask.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/jet/TableDef.h"

namespace feldwerk::data::jet {

// One column's content as the row stores it.
struct Cell {
    bool null = true;
    bool boolean = false;             // Yes/No columns: the value (null is ignored)
    std::vector<std::uint8_t> bytes;  // stored bytes (a long value's 12-byte header and more)
};

// The row for def with one cell per column of def.columns, in that order.
// Throws std::invalid_argument when the counts differ or a fixed cell's
// bytes are not the column's size (a fault of the caller, not of the data).
std::vector<std::uint8_t> BuildRow(const TableDef& def, std::span<const Cell> cells);

}  // namespace feldwerk::data::jet
