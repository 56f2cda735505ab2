// Writes and frees the long values (memo, OLE) of one column: a value short
// enough stays in its row, a longer one fills one row of a long-value page
// ("LVAL"), a value beyond one row a chain of rows, each pointing to the
// next. Long-value pages come from the column's own usage maps (the pages it
// owns, and those with room), as Access keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "data/jet/PageAllocator.h"
#include "data/jet/Pager.h"
#include "data/jet/TableDef.h"
#include "data/jet/UsageMapEditor.h"

namespace feldwerk::data::jet {

class LongValueWriter {
  public:
    // The most a value may take in its row, and in one long-value row.
    static constexpr std::size_t kMaxInline = 64;
    static constexpr std::size_t kMaxRow = 4076;

    // The writer for the column whose maps are maps.
    LongValueWriter(Pager& pager, const Layout& layout, PageAllocator& allocator,
                    const LongValueMaps& maps);

    // The field of a value kept in its row: the 12-byte header and the data.
    static std::vector<std::uint8_t> Inline(std::span<const std::uint8_t> data);
    // Stores data out of the row; returns the 12-byte field that points to it.
    // Throws FormatError when a page it touches cannot be read.
    std::vector<std::uint8_t> Store(std::span<const std::uint8_t> data);
    // Marks deleted the rows that hold the value whose stored field is given
    // (nothing for an inline value). Throws FormatError for a damaged chain.
    void Free(std::span<const std::uint8_t> field);

  private:
    RowPointer Place(std::vector<std::uint8_t> row);

    Pager& pager_;
    const Layout& layout_;
    PageAllocator& allocator_;
    UsageMapEditor owned_;
    std::optional<UsageMapEditor> withRoom_;  // absent for some of Access's own columns
};

}  // namespace feldwerk::data::jet
