// Long values (memo and OLE columns). The row holds a 12-byte header: the
// length with two flag bits (0x80 inline: the data follows the header;
// 0x40: the data fills one row elsewhere; neither: a chain of rows, each
// starting with the pointer to the next), then the pointer to the first row.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/jet/DataPage.h"

namespace feldwerk::data::jet {

class PageFile;

struct LongValue {
    enum class Kind : std::uint8_t { Inline, SingleRow, Chain };
    Kind kind = Kind::Inline;
    std::vector<std::uint8_t> data;
    std::vector<RowPointer> rows;  // the rows read, in order (none when inline)
};

// Reads the long value whose header and inline data are field (the column's
// bytes in the row; owner is the table definition page, for messages).
// Throws FormatError when the header is short, a row is missing, the chain
// has a cycle, or the data read differs in length from the header's.
LongValue ReadLongValue(const PageFile& file, std::uint32_t owner,
                        std::span<const std::uint8_t> field);

}  // namespace feldwerk::data::jet
