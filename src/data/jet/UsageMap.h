// A usage map: the set of pages a table, an index or the database owns (or,
// for the database's own map, has free). It lives in a row and is either
// inline (a start page and a bitmap) or a reference map, whose row lists
// pages of type 5 that each hold a bitmap over a fixed run of pages.
#pragma once

#include <cstdint>
#include <vector>

#include "data/jet/DataPage.h"

namespace feldwerk::data::jet {

class PageFile;

struct UsageMap {
    enum class Kind : std::uint8_t { Inline = 0, Reference = 1 };
    Kind kind = Kind::Inline;
    RowPointer row;                       // where the map itself lives
    std::uint32_t firstPage = 0;          // inline maps: page of bit 0
    std::vector<std::uint32_t> pages;     // pages whose bit is set, ascending
    std::vector<std::uint32_t> mapPages;  // reference maps: its bitmap pages (0 or >= 2^31: none)
    // Set bits for pages beyond the end of the file (a bitmap can cover more
    // pages than the file has; a set one there is a fault).
    std::vector<std::uint32_t> beyondFile;

    bool Contains(std::uint32_t page) const;
};

// Reads the usage map in the row at. Throws FormatError when the row cannot
// be read, its kind is unknown, or a bitmap page of a reference map is no
// usage map page.
UsageMap ReadUsageMap(const PageFile& file, RowPointer at);

}  // namespace feldwerk::data::jet
