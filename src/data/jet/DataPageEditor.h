// Changes to one data page (rows of a table, or long values): rows added,
// replaced, flagged deleted. The page is taken apart into its slots and laid
// out again as Access lays it out: the offset table at the head, row 0 at the
// end of the page and each row ending where the one before starts, the free
// space figure that the rows leave. Row numbers never change, so every
// pointer to a row (index entries, overflow rows, long values) stays valid.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/jet/Layout.h"

namespace feldwerk::data::jet {

// Row offset flags.
inline constexpr std::uint16_t kRowDeleted = 0xc000;
inline constexpr std::uint16_t kRowOverflowTarget = 0x8000;  // reached only through a pointer
inline constexpr std::uint16_t kRowOverflowPointer = 0x4000;

class DataPageEditor {
  public:
    // The page's slots. Throws FormatError when the page is no data page or
    // a row lies outside it.
    static DataPageEditor Load(std::span<const std::uint8_t> page, std::uint32_t number,
                               const Layout& layout);
    // An empty data page of owner (a table definition page, or kLongValueOwner).
    static DataPageEditor Fresh(std::uint32_t owner, const Layout& layout);

    std::size_t RowCount() const noexcept { return rows_.size(); }
    std::uint16_t Flags(std::size_t row) const { return rows_.at(row).flags; }
    std::span<const std::uint8_t> Row(std::size_t row) const;
    // Bytes a new row of size n takes (n and its offset); true when it fits
    // and the page has a row number left.
    bool FitsNew(std::size_t n) const;
    // True when row can take n bytes in place of its current ones.
    bool FitsReplacement(std::size_t row, std::size_t n) const;
    // The page's free space as the rows leave it (deleted rows' bytes
    // count as used, as Access counts them, until Reclaim).
    std::size_t FreeSpace() const;

    // Adds a row with flags; returns its number. Requires FitsNew.
    std::uint8_t Add(std::vector<std::uint8_t> bytes, std::uint16_t flags = 0);
    // Replaces row's bytes and flags. Requires FitsReplacement.
    void Replace(std::size_t row, std::vector<std::uint8_t> bytes, std::uint16_t flags);
    // Flags row deleted, keeping its bytes.
    void Delete(std::size_t row);
    // Drops the bytes of deleted rows (their numbers stay, zero bytes long);
    // returns the bytes won.
    std::size_t Reclaim();

    // The page's bytes, laid out (the header's other fields as loaded).
    void WriteTo(std::span<std::uint8_t> page) const;

  private:
    // A row as loaded lies in the copy of the page; a row given since is its own.
    struct Slot {
        std::uint16_t flags = 0;
        bool own = false;
        std::uint16_t start = 0, size = 0;  // in loaded_, unless own
        std::vector<std::uint8_t> bytes;    // when own
        std::size_t Size() const noexcept { return own ? bytes.size() : size; }
    };
    const Layout* layout_ = nullptr;
    std::vector<std::uint8_t> head_;    // the page's first bytes up to the row count
    std::vector<std::uint8_t> loaded_;  // the page as loaded
    std::vector<Slot> rows_;
    std::size_t used_ = 0;  // bytes of all rows
};

}  // namespace feldwerk::data::jet
