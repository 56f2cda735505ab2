// The database's allocation of pages: the map of free pages in row 0 of page
// 1 (a set bit is a free page; bits past the end of the file are set, as
// Access leaves them). A page is taken from the free ones or added at the end
// of the file; when the map cannot reach the end of a growing file it turns
// into a reference map whose bitmaps cover the file in runs of pages. The map
// always covers every page of the file, so that no page the writer uses can
// read as free.
#pragma once

#include <cstdint>

#include "data/jet/Layout.h"
#include "data/jet/Pager.h"

namespace feldwerk::data::jet {

class PageAllocator {
  public:
    // Throws FormatError when page 1's row 0 is no usage map.
    PageAllocator(Pager& pager, const Layout& layout);

    // A page for the caller's use, zero-filled and marked used. Throws
    // DataError 3026 when the file would grow beyond the 2 GB Access allows.
    std::uint32_t Allocate();
    // Marks page free (the caller has taken it out of every other map).
    void Free(std::uint32_t page);
    bool IsFree(std::uint32_t page) const;

    // Forgets where the last search for a free page ended (after a rollback).
    void Reset() noexcept { searchFrom_ = kFirstUsable; }

  private:
    static constexpr std::uint32_t kFirstUsable = 3;  // header, free map, catalogue

    std::span<const std::uint8_t> Row() const;
    std::span<std::uint8_t> RowForWrite();
    bool Covers(std::uint32_t page) const;
    void SetBit(std::uint32_t page, bool free);
    // Makes the map reach page, turning it into a reference map or adding a
    // bitmap page as needed.
    void Cover(std::uint32_t page);
    std::uint32_t AppendPage();

    Pager& pager_;
    const Layout& layout_;
    std::uint32_t searchFrom_ = kFirstUsable;
};

}  // namespace feldwerk::data::jet
