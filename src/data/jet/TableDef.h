// A table definition as the file keeps it, over one page or a chain of
// pages: row count and auto-number counters, the columns (type, place in the
// row, flags), the real indexes (the B-trees: columns, order, flags, root
// page, usage map) and the logical indexes that name them, and the table's
// usage maps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/jet/DataPage.h"

namespace feldwerk::data::jet {

class PageFile;

// Column type codes of the format.
enum class ColumnType : std::uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Int16 = 0x03,
    Int32 = 0x04,
    Money = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    Guid = 0x0f,
    Numeric = 0x10,
    Complex = 0x12,
    BigInt = 0x13,
    ExtDateTime = 0x14,
};

struct ColumnDef {
    std::string name;  // UTF-8
    std::uint8_t type = 0;
    std::uint16_t number = 0;    // the column's number: null mask bit, index column
    std::uint16_t varIndex = 0;  // place among the variable columns
    std::uint16_t fixedOffset = 0;
    std::uint16_t length = 0;
    std::uint8_t flags = 0;
    std::uint8_t extFlags = 0;
    std::uint8_t precision = 0;  // decimal columns
    std::uint8_t scale = 0;
    std::uint16_t sortOrder = 0;   // text columns: sort order id
    std::uint8_t sortVersion = 0;  // and its version byte (Jet 4/ACE)
    std::uint32_t complexId = 0;   // complex columns (ACE)

    ColumnType Type() const noexcept { return static_cast<ColumnType>(type); }
    bool IsFixed() const noexcept { return (flags & 0x01) != 0; }
    bool IsAutoNumber() const noexcept { return (flags & 0x04) != 0; }
    bool IsGuidAutoNumber() const noexcept { return (flags & 0x40) != 0; }
    bool IsHyperlink() const noexcept { return (flags & 0x80) != 0; }
    bool IsCompressedText() const noexcept { return (extFlags & 0x01) != 0; }
    bool IsCalculated() const noexcept { return (extFlags & 0xc0) != 0; }
    bool IsComplex() const noexcept {
        return type == static_cast<std::uint8_t>(ColumnType::Complex);
    }
    bool IsLongValue() const noexcept {
        return type == static_cast<std::uint8_t>(ColumnType::Memo) ||
               type == static_cast<std::uint8_t>(ColumnType::Ole);
    }
    bool IsText() const noexcept {
        return type == static_cast<std::uint8_t>(ColumnType::Text) ||
               type == static_cast<std::uint8_t>(ColumnType::Memo);
    }
};

// The size of the fixed part a column takes in a row's fixed area (0 for
// Yes/No, which lives in the null mask).
std::size_t FixedColumnSize(const ColumnDef& col);

struct IndexColumn {
    std::uint16_t number = 0;  // ColumnDef::number
    bool ascending = true;
};

// A real index: one B-tree, shared by the logical indexes that name it.
struct RealIndex {
    std::uint32_t slot = 0;  // its place in the definition
    std::vector<IndexColumn> columns;
    RowPointer usageMap;
    std::uint32_t rootPage = 0;
    std::uint8_t flags = 0;
    std::uint32_t entryCount = 0;  // the count kept beside the definition

    bool Unique() const noexcept { return (flags & 0x01) != 0; }
    bool IgnoreNulls() const noexcept { return (flags & 0x02) != 0; }
    bool Required() const noexcept { return (flags & 0x08) != 0; }
};

struct LogicalIndex {
    std::string name;
    std::uint32_t number = 0;
    std::uint32_t realIndex = 0;
    std::uint8_t kind = 0;  // 1 primary key, 2 foreign key (the other side's)
    // Of a relationship: 1 when this table is the referenced (primary) one,
    // 2 when it holds the foreign key.
    std::uint8_t relatedTableType = 0;
    std::uint32_t relatedIndex = 0;
    std::uint32_t relatedTable = 0;  // table definition page of the other table
    bool cascadeUpdates = false;
    bool cascadeDeletes = false;

    bool PrimaryKey() const noexcept { return kind == 1; }
    bool ForeignKey() const noexcept { return kind == 2; }
    // An enforced relationship names the other table; the rest do not.
    bool Relationship() const noexcept { return kind == 2 && relatedTable != 0; }
    bool ReferencedSide() const noexcept { return Relationship() && relatedTableType == 1; }
    bool ReferencingSide() const noexcept { return Relationship() && relatedTableType != 1; }
};

// The usage maps of the pages that hold one long-value column's values.
struct LongValueMaps {
    std::uint16_t column = 0;  // ColumnDef::number
    RowPointer ownedPages;
    RowPointer freeSpacePages;
};

struct TableDef {
    std::uint32_t page = 0;            // first page of the definition
    std::vector<std::uint32_t> pages;  // the whole chain
    std::uint32_t rowCount = 0;
    std::uint32_t autoNumber = 0;         // the last auto-number given
    std::uint32_t complexAutoNumber = 0;  // ACE
    std::uint8_t tableType = 0;
    std::uint16_t maxColumns = 0;      // column numbers ever given (deleted ones too)
    std::uint16_t varColumnCount = 0;  // variable column slots (deleted ones too)
    std::vector<ColumnDef> columns;    // in the definition's order
    std::vector<RealIndex> realIndexes;
    std::vector<LogicalIndex> logicalIndexes;
    RowPointer ownedPages;
    RowPointer freeSpacePages;
    std::vector<LongValueMaps> longValueMaps;

    // The column with that number, or nullptr.
    const ColumnDef* Column(std::uint16_t number) const;
    // True when a logical index makes the real index the primary key.
    bool IsPrimaryKey(const RealIndex& index) const;
};

// Reads the definition starting at page, following its chain. Throws
// FormatError when a page is no table definition, the chain has a cycle, or
// any field lies outside the definition.
TableDef ReadTableDef(const PageFile& file, std::uint32_t page);

// Decodes a name or text of the file: UTF-16LE (Jet 4/ACE), or the file's code
// page (Jet 3; Windows-1252 for the Western code pages).
std::string DecodeUtf16(std::span<const std::uint8_t> bytes);
std::string DecodeCodePage(std::span<const std::uint8_t> bytes, std::uint16_t codePage);

}  // namespace feldwerk::data::jet
