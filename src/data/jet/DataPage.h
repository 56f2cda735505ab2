// A data page: the row offset table at its head, the rows packed from the
// end of the page downwards, the free space figure and the owner's table
// definition page. Also the row pointer (page, row) that index entries,
// overflow rows, usage maps and long values use to name a row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/jet/Layout.h"
#include "data/jet/PageView.h"

namespace feldwerk::data::jet {

class PageFile;

struct RowPointer {
    std::uint32_t page = 0;
    std::uint8_t row = 0;
    auto operator<=>(const RowPointer&) const = default;
    // From the 4 bytes of a row pointer in a row or table definition: row
    // number (1 byte), then the page (3 bytes, little-endian).
    static RowPointer FromLe(const PageView& view, std::size_t at) {
        return RowPointer{view.U24(at + 1), view.U8(at)};
    }
    std::string Text() const { return std::to_string(page) + ":" + std::to_string(row); }
};

// The "LVAL" mark that long-value pages carry where data pages name their table.
inline constexpr std::uint32_t kLongValueOwner = 0x4c41564c;

struct RowSlot {
    std::uint16_t raw = 0;    // the offset table's entry, flags included
    std::uint16_t start = 0;  // first byte of the row on the page
    std::uint16_t end = 0;    // one past its last byte
    bool sound = false;       // start and end lie inside the row area, start <= end

    // 0x8000 marks a row that a table scan passes over: a deleted row (with
    // 0x4000 too) or the target of an overflow pointer (alone).
    bool Deleted() const noexcept { return (raw & 0xc000) == 0xc000; }
    bool OverflowTarget() const noexcept { return (raw & 0xc000) == 0x8000; }
    // 0x4000 alone: the row holds only a pointer to where it now lives.
    bool OverflowPointer() const noexcept { return (raw & 0xc000) == 0x4000; }
    bool Live() const noexcept { return (raw & 0x8000) == 0; }
};

class DataPage {
  public:
    // Parses page (which must be of type Data). Throws FormatError when the
    // page type is wrong or the offset table does not fit; rows whose bounds
    // are wrong are kept, with sound false.
    static DataPage Parse(const PageView& page, const Layout& layout);

    std::uint32_t Number() const noexcept { return page_.Number(); }
    // The table definition page of the owner, or kLongValueOwner.
    std::uint32_t Owner() const noexcept { return owner_; }
    std::uint16_t FreeSpace() const noexcept { return freeSpace_; }
    // The free space the rows leave: page size - header - offset table - rows.
    std::size_t ComputedFreeSpace() const noexcept { return computedFree_; }
    const std::vector<RowSlot>& Rows() const noexcept { return rows_; }

    // The bytes of row i. Throws FormatError when i is no row of the page or
    // the row's bounds are not sound.
    PageView Row(std::size_t i) const;

  private:
    PageView page_;
    std::uint32_t owner_ = 0;
    std::uint16_t freeSpace_ = 0;
    std::size_t computedFree_ = 0;
    std::vector<RowSlot> rows_;
};

// Reads the row a pointer names, following nothing. Throws FormatError when
// the page is no data page, has no such row, or the row is deleted.
PageView ReadRowAt(const PageFile& file, RowPointer at);

}  // namespace feldwerk::data::jet
