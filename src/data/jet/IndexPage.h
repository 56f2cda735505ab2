// One page of an index B-tree: a node page (type 3) or a leaf page (type 4).
// After its header (free space, owner, previous/next sibling, tail child,
// shared prefix length) comes a bitmap that marks where each entry ends, then
// the entries: the first in full, every further one without the prefix that
// all entries of the page share. An entry is the key bytes, the row pointer
// (3-byte page and 1-byte row, big-endian) and, on a node page, the child
// page (4 bytes, big-endian).
#pragma once

#include <cstdint>
#include <vector>

#include "data/jet/DataPage.h"
#include "data/jet/Layout.h"
#include "data/jet/PageView.h"

namespace feldwerk::data::jet {

struct IndexEntry {
    std::vector<std::uint8_t> key;
    RowPointer row;
    std::uint32_t child = 0;  // node pages only

    // Index order: the key's bytes, unsigned, a shorter key first; then the row.
    friend bool operator<(const IndexEntry& a, const IndexEntry& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.row < b.row;
    }
};

class IndexPage {
  public:
    // Parses page, which must be of type 3 or 4. Throws FormatError when the
    // type is wrong, the prefix is longer than the first entry, an entry is
    // too short for its pointers, or the entries run past the page.
    static IndexPage Parse(const PageView& page, const Layout& layout);

    std::uint32_t Number() const noexcept { return number_; }
    bool Leaf() const noexcept { return leaf_; }
    std::uint16_t FreeSpace() const noexcept { return freeSpace_; }
    // Free space as the entries leave it: page size - end of the last entry.
    std::size_t ComputedFreeSpace() const noexcept { return computedFree_; }
    std::uint32_t Owner() const noexcept { return owner_; }
    std::uint32_t Prev() const noexcept { return prev_; }
    std::uint32_t Next() const noexcept { return next_; }
    // Node pages: the last child, which no entry names (0 when none).
    std::uint32_t Tail() const noexcept { return tail_; }
    std::size_t PrefixLength() const noexcept { return prefix_; }
    const std::vector<IndexEntry>& Entries() const noexcept { return entries_; }

  private:
    std::uint32_t number_ = 0;
    bool leaf_ = false;
    std::uint16_t freeSpace_ = 0;
    std::size_t computedFree_ = 0;
    std::uint32_t owner_ = 0;
    std::uint32_t prev_ = 0, next_ = 0, tail_ = 0;
    std::size_t prefix_ = 0;
    std::vector<IndexEntry> entries_;
};

}  // namespace feldwerk::data::jet
