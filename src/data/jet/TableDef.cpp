/*
 * Turns the bytes of a table definition into a TableDef, and decodes the names it carries.
 * ReadTableDef first joins the chained pages into one buffer, then reads the counts at fixed
 * offsets, and from there walks the sections with one running position. Each section starts where
 * the one before it ended, so the order of the loops is the order of the file and none can be
 * moved or skipped. ReadName advances the same position past names of varying length and picks the
 * decoder by format. Damaged counts, chain loops and references to absent columns or indexes are
 * reported through Fail, while a short tail of usage maps just ends the reading.
 */
#include "data/jet/TableDef.h"

#include <algorithm>
#include <array>
#include <set>

#include "data/jet/PageFile.h"
#include "data/values/Utf16.h"

namespace feldwerk::data::jet {

namespace {

// A definition holds at most this many columns and indexes; larger counts
// mean a damaged page, not a table to allocate for.
constexpr std::uint32_t kMaxColumns = 4096;
constexpr std::uint32_t kMaxIndexes = 4096;
// The bytes before a further page's share of the definition: its type is at 0 and the next page's
// number at 4.
constexpr std::size_t kContinuationHeader = 8;

// Windows-1252's 0x80..0x9f; the rest of the code page is Latin-1. The five bytes it
// leaves undefined stay themselves (as C1 controls), as in the loaded values.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

// Reads one length-prefixed name and leaves pos on the byte after it, where the next name or
// section begins. The length counts bytes, not characters: "ID" in UTF-16 with a 2-byte length
// field has length 4 and moves pos by 6.
std::string ReadName(const PageView& def, std::size_t& pos, const Layout& layout,
                     std::uint16_t codePage) {
    std::size_t length;
    if (layout.nameLengthSize == 2) {
        length = def.U16(pos);
    } else {
        length = def.U8(pos);
    }
    pos += layout.nameLengthSize;
    const auto bytes = def.Span(pos, length);
    pos += length;
    return layout.IsJet3() ? DecodeCodePage(bytes, codePage) : DecodeUtf16(bytes);
}

}  // namespace

// Pairs the bytes low half first, so 0x41 0x00 gives U+0041. A last byte without a partner is
// ignored: 5 bytes give 2 units.
std::string DecodeUtf16(std::span<const std::uint8_t> bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    return Utf16ToUtf8(units);
}

std::string DecodeCodePage(std::span<const std::uint8_t> bytes, std::uint16_t codePage) {
    std::string out;
    out.reserve(bytes.size());
    const bool western = codePage == 1252 || codePage == 0 || codePage == 1033;
    for (const std::uint8_t b : bytes) {
        char32_t c = b;
        if (western && b >= 0x80 && b < 0xa0) c = kCp1252High[b - 0x80];
        AppendUtf8(out, c);
    }
    return out;
}

// Searches by number, not by position, as numbers can have gaps once columns are deleted. The
// pointer goes into columns and is good only while that vector is unchanged.
const ColumnDef* TableDef::Column(std::uint16_t number) const {
    for (const auto& c : columns) {
        if (c.number == number) return &c;
    }
    return nullptr;
}

// Matches by slot, so index must come from this same table. Several logical indexes can share one
// real index; a single primary key among them is enough.
bool TableDef::IsPrimaryKey(const RealIndex& index) const {
    return std::any_of(logicalIndexes.begin(), logicalIndexes.end(), [&](const LogicalIndex& l) {
        return l.realIndex == index.slot && l.PrimaryKey();
    });
}

TableDef ReadTableDef(const PageFile& file, std::uint32_t page) {
    const Layout& layout = file.Format();
    TableDef def;
    def.page = page;
    // Join the chain: the first page whole, each further page after its header.
    std::vector<std::uint8_t> joined;
    std::set<std::uint32_t> seen;
    for (std::uint32_t at = page; at != 0;) {
        const PageView p = file.Page(at);
        if (p.U8(0) != static_cast<std::uint8_t>(PageType::TableDef)) {
            p.Fail("table definition " + std::to_string(page) + " continues on page " +
                   std::to_string(at) + ", which is of type " + std::to_string(p.U8(0)));
        }
        // Without this check a chain that leads back to an earlier page would make joined grow
        // without end.
        if (!seen.insert(at).second) {
            p.Fail("table definition " + std::to_string(page) + " chains back to page " +
                   std::to_string(at));
        }
        def.pages.push_back(at);
        const auto bytes = p.Bytes();
        // The first page keeps its header because the layout's offsets count from the start of
        // that page. Dropping the header of the others lets a field or name run on across a page
        // border.
        const std::size_t from = at == page ? 0 : kContinuationHeader;
        joined.insert(joined.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
        at = p.U32(4);
    }
    const PageView d(joined, page);

    def.rowCount = d.U32(layout.tdefRowCount);
    def.autoNumber = d.U32(layout.tdefAutoNumber);
    // An offset of 0 marks a format without this counter, which then stays 0.
    if (layout.tdefComplexAutoNumber != 0)
        def.complexAutoNumber = d.U32(layout.tdefComplexAutoNumber);
    def.tableType = d.U8(layout.tdefTableType);
    def.maxColumns = d.U16(layout.tdefMaxColumns);
    def.varColumnCount = d.U16(layout.tdefVarColumns);
    const std::uint32_t columnCount = d.U16(layout.tdefColumns);
    const std::uint32_t logicalCount = d.U32(layout.tdefLogicalIndexes);
    const std::uint32_t realCount = d.U32(layout.tdefRealIndexes);
    // Checked before the loops below, which allocate by these counts. More real than logical
    // indexes is refused too, since a real index is reached through a logical one.
    if (columnCount > kMaxColumns || logicalCount > kMaxIndexes || realCount > kMaxIndexes ||
        realCount > logicalCount) {
        d.Fail("table definition counts " + std::to_string(columnCount) + " columns, " +
               std::to_string(realCount) + " real and " + std::to_string(logicalCount) +
               " logical indexes");
    }
    def.ownedPages = RowPointer::FromLe(d, layout.tdefOwnedPages);
    def.freeSpacePages = RowPointer::FromLe(d, layout.tdefFreeSpacePages);

    // The entry counts stand before the columns, far from the index records they belong to, so
    // they are held here until the real indexes are read.
    std::vector<std::uint32_t> entryCounts;
    for (std::uint32_t i = 0; i < realCount; ++i) {
        entryCounts.push_back(d.U32(layout.tdefIndexCounts + i * layout.indexCountSize + 4));
    }
    std::size_t pos = layout.tdefIndexCounts + realCount * layout.indexCountSize;
    for (std::uint32_t i = 0; i < columnCount; ++i, pos += layout.columnSize) {
        const PageView c = d.Sub(pos, layout.columnSize);
        ColumnDef col;
        col.type = c.U8(layout.colType);
        col.number = c.U16(layout.colNumber);
        col.varIndex = c.U16(layout.colVarIndex);
        col.flags = c.U8(layout.colFlags);
        if (layout.colExtFlags != 0) col.extFlags = c.U8(layout.colExtFlags);
        col.fixedOffset = c.U16(layout.colFixedOffset);
        col.length = c.U16(layout.colLength);
        if (col.Type() == ColumnType::Numeric) {
            col.precision = c.U8(layout.colPrecision);
            col.scale = c.U8(layout.colPrecision + 1);
        }
        if (col.IsText()) {
            col.sortOrder = c.U16(layout.colSortOrder);
            if (!layout.IsJet3()) col.sortVersion = c.U8(layout.colSortOrder + 3);
        }
        if (col.IsComplex() && !layout.IsJet3()) col.complexId = c.U32(layout.colComplexId);
        def.columns.push_back(col);
    }
    // The names follow in one block after all column records, in the same order, hence a second
    // pass.
    for (auto& col : def.columns) col.name = ReadName(d, pos, layout, file.CodePage());

    for (std::uint32_t i = 0; i < realCount; ++i, pos += layout.realIndexSize) {
        const PageView r = d.Sub(pos, layout.realIndexSize);
        RealIndex index;
        index.slot = i;
        index.entryCount = entryCounts[i];
        std::size_t at = layout.realIndexSkip;
        // There are always ten slots of 3 bytes, a column number and an order byte, with 0xffff
        // for an unused one. An unused slot is passed over rather than ending the loop, so at
        // finishes 30 bytes on, where the usage map pointer lies.
        for (int k = 0; k < 10; ++k, at += 3) {
            const std::uint16_t number = r.U16(at);
            if (number == 0xffff) continue;
            if (def.Column(number) == nullptr) {
                r.Fail("index " + std::to_string(i) + " names column " + std::to_string(number) +
                       ", which the table does not have");
            }
            index.columns.push_back(IndexColumn{number, (r.U8(at + 2) & 0x01) != 0});
        }
        index.usageMap = RowPointer::FromLe(r, at);
        index.rootPage = r.U32(at + 4);
        index.flags = r.U8(at + 8 + layout.realIndexFlagsSkip);
        def.realIndexes.push_back(std::move(index));
    }
    for (std::uint32_t i = 0; i < logicalCount; ++i, pos += layout.logicalIndexSize) {
        const PageView l = d.Sub(pos, layout.logicalIndexSize);
        LogicalIndex index;
        std::size_t at = layout.logicalIndexSkip;
        index.number = l.U32(at);
        index.realIndex = l.U32(at + 4);
        index.relatedTableType = l.U8(at + 8);
        index.relatedIndex = l.U32(at + 9);
        index.relatedTable = l.U32(at + 13);
        index.cascadeUpdates = l.U8(at + 17) != 0;
        index.cascadeDeletes = l.U8(at + 18) != 0;
        index.kind = l.U8(at + 19);
        // Past this check realIndex can be used as a subscript of realIndexes.
        if (index.realIndex >= realCount) {
            l.Fail("logical index " + std::to_string(i) + " names real index " +
                   std::to_string(index.realIndex) + " of " + std::to_string(realCount));
        }
        def.logicalIndexes.push_back(index);
    }
    for (auto& index : def.logicalIndexes) index.name = ReadName(d, pos, layout, file.CodePage());
    // The long-value columns' own usage maps follow, ended by column 0xFFFF
    // (or by the end of the definition in files that have none).
    while (d.Holds(pos, 2)) {
        const std::uint16_t number = d.U16(pos);
        // An entry takes 10 bytes: the column number and two 4-byte row pointers. A rest of 2 to 9
        // bytes ends the list without an error.
        if (number == 0xffff || !d.Holds(pos, 10)) break;
        def.longValueMaps.push_back(
            LongValueMaps{number, RowPointer::FromLe(d, pos + 2), RowPointer::FromLe(d, pos + 6)});
        pos += 10;
    }
    return def;
}

std::size_t FixedColumnSize(const ColumnDef& col) {
    switch (col.Type()) {
        case ColumnType::Boolean:
            return 0;
        case ColumnType::Byte:
            return 1;
        case ColumnType::Int16:
            return 2;
        case ColumnType::Int32:
        case ColumnType::Single:
        case ColumnType::Complex:
            return 4;
        case ColumnType::Money:
        case ColumnType::Double:
        case ColumnType::DateTime:
        case ColumnType::BigInt:
            return 8;
        case ColumnType::Guid:
            return 16;
        case ColumnType::Numeric:
            return 17;
        // Types without a size of their own, such as text and binary, take the length the
        // definition states: a text column of length 20 gives 20. Type codes not listed in
        // ColumnType end here as well.
        default:
            return col.length;
    }
}

}  // namespace feldwerk::data::jet
