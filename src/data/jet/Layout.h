// Where the fields of each page kind lie in the three versions of the format
// (Jet 3 with 2048-byte pages; Jet 4 and ACE with 4096-byte pages, which
// share one layout). Parsers take every offset from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/jet/JetHeader.h"

namespace feldwerk::data::jet {

struct Layout {
    JetFormat format = JetFormat::Jet4;
    std::size_t pageSize = 4096;

    // Data pages: free space at 2, table definition page at 4 (both versions).
    std::size_t dataRowCount = 12;
    std::size_t dataRowTable = 14;

    // Table definitions.
    std::size_t tdefLength = 8;
    std::size_t tdefRowCount = 16;
    std::size_t tdefAutoNumber = 20;
    std::size_t tdefComplexAutoNumber = 0;  // 0: the version has none
    std::size_t tdefTableType = 40;
    std::size_t tdefMaxColumns = 41;
    std::size_t tdefVarColumns = 43;
    std::size_t tdefColumns = 45;
    std::size_t tdefLogicalIndexes = 47;
    std::size_t tdefRealIndexes = 51;
    std::size_t tdefOwnedPages = 55;
    std::size_t tdefFreeSpacePages = 59;
    std::size_t tdefIndexCounts = 63;  // one block per real index
    std::size_t indexCountSize = 12;   // that block's size
    std::size_t columnSize = 25;
    std::size_t nameLengthSize = 2;  // names: 2-byte length + UTF-16 / 1-byte + code page
    std::size_t realIndexSize = 52;
    std::size_t realIndexSkip = 4;       // bytes before the column list
    std::size_t realIndexFlagsSkip = 4;  // bytes between root page and flags
    std::size_t logicalIndexSize = 28;
    std::size_t logicalIndexSkip = 4;

    // Column definitions, relative to the column's block.
    std::size_t colType = 0;
    std::size_t colNumber = 5;
    std::size_t colVarIndex = 7;
    std::size_t colSortOrder = 11;  // text: sort order id (2); Jet 4/ACE: its version at +3
    std::size_t colPrecision = 11;  // decimal: precision (1) and scale (1)
    std::size_t colComplexId = 11;  // ACE complex column: its id (4)
    std::size_t colFlags = 15;
    std::size_t colExtFlags = 16;  // 0: none
    std::size_t colFixedOffset = 21;
    std::size_t colLength = 23;

    // Rows.
    std::size_t rowColumnCountSize = 2;
    std::size_t rowVarOffsetSize = 2;

    // Index pages.
    std::size_t indexPrev = 12;
    std::size_t indexNext = 16;
    std::size_t indexTail = 20;
    std::size_t indexPrefixLength = 24;
    std::size_t indexPrefixLengthSize = 2;
    std::size_t indexMask = 27;
    std::size_t indexMaskSize = 453;

    // Header page (offsets into the unmasked page 0).
    std::size_t headerSortOrder = 110;
    std::size_t headerCodePage = 60;

    std::size_t IndexEntriesStart() const noexcept { return indexMask + indexMaskSize; }
    bool IsJet3() const noexcept { return format == JetFormat::Jet3; }

    // The layout of a version.
    static const Layout& For(JetFormat format) noexcept;
};

}  // namespace feldwerk::data::jet
