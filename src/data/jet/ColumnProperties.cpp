/*
 * Finds a table's row in the catalogue, loads its property block and reduces it to two switches
 * per column. ReadColumnRules does the lookup and hands the bytes to ParseColumnRules, which walks
 * length-prefixed chunks: name chunks fill a list, and later value chunks refer to that list by
 * index. A table without a property block yields an empty map.
 */
#include "data/jet/ColumnProperties.h"

#include <vector>

#include "data/jet/LongValue.h"
#include "data/jet/PageFile.h"
#include "data/jet/TableScan.h"
#include "data/jet/ValueDecoder.h"

namespace feldwerk::data::jet {

namespace {

constexpr std::uint32_t kCatalogPage = 2;
constexpr std::uint16_t kNameChunk = 0x80;
constexpr std::uint16_t kColumnChunk = 0x01;
constexpr std::uint8_t kBooleanType = 0x01;

// Reads a 16-bit byte count and that many bytes of UTF-16, and moves pos past both. "Required"
// takes 16 bytes, so pos advances by 18.
std::string Name(const PageView& block, std::size_t& pos) {
    const std::size_t n = block.U16(pos);
    const auto bytes = block.Span(pos + 2, n);
    pos += 2 + n;
    return DecodeUtf16(bytes);
}

}  // namespace

std::map<std::string, ColumnRules> ParseColumnRules(std::span<const std::uint8_t> bytes) {
    std::map<std::string, ColumnRules> rules;
    if (bytes.empty()) return rules;
    const PageView block(bytes, kCatalogPage);
    const auto magic = block.Span(0, 4);
    const bool jet4 = magic[0] == 'M' && magic[1] == 'R' && magic[2] == '2' && magic[3] == 0;
    const bool jet3 = magic[0] == 'K' && magic[1] == 'K' && magic[2] == 'D' && magic[3] == 0;
    if (!jet4 && !jet3) block.Fail("property block of unknown kind");
    std::vector<std::string> names;
    std::size_t pos = 4;
    while (pos < bytes.size()) {
        const std::size_t length = block.U32(pos);
        const std::uint16_t type = block.U16(pos + 4);
        // The length counts the chunk's own 6-byte header. A smaller one would underflow length -
        // 6, and a length of 0 would keep the loop in place.
        if (length < 6) block.Fail("property chunk of " + std::to_string(length) + " bytes");
        const PageView chunk = block.Sub(pos + 6, length - 6);
        pos += length;
        if (type == kNameChunk) {
            for (std::size_t at = 0; at < chunk.Size();) names.push_back(Name(chunk, at));
            continue;
        }
        if (chunk.Size() == 0) continue;
        // The object the values belong to: its name block, then the values.
        const std::size_t nameBlock = chunk.U32(0);
        std::string object;
        // The block's size counts itself (4 bytes) and the name's length field (2), so 6 or less
        // holds no name. For a column "Id" it is 4 + 2 + 4 = 10, and the values start at offset
        // 10.
        if (nameBlock > 6) {
            std::size_t at = 4;
            object = Name(chunk, at);
        }
        for (std::size_t at = nameBlock; at < chunk.Size();) {
            const std::size_t valueLength = chunk.U16(at);
            if (valueLength < 8)
                chunk.Fail("property value of " + std::to_string(valueLength) + " bytes");
            const std::uint8_t dataType = chunk.U8(at + 3);
            const std::size_t nameIndex = chunk.U16(at + 4);
            const std::size_t dataSize = chunk.U16(at + 6);
            const auto data = chunk.Span(at + 8, dataSize);
            // Advance by the stated length before the filters below, so that their continue moves
            // on to the next value.
            at += valueLength;
            if (type != kColumnChunk || object.empty() || nameIndex >= names.size()) continue;
            if (dataType != kBooleanType || data.empty()) continue;
            const bool on = data[0] != 0;
            // Indexing creates the column's entry on first use; the switch that is not stored
            // keeps its default.
            if (names[nameIndex] == "Required") rules[object].required = on;
            if (names[nameIndex] == "AllowZeroLength") rules[object].allowZeroLength = on;
        }
    }
    return rules;
}

std::map<std::string, ColumnRules> ReadColumnRules(const PageFile& file,
                                                   std::uint32_t tableDefPage) {
    const TableDef catalog = ReadTableDef(file, kCatalogPage);
    const ColumnDef* id = nullptr;
    const ColumnDef* type = nullptr;
    const ColumnDef* props = nullptr;
    for (const auto& c : catalog.columns) {
        if (c.name == "Id") id = &c;
        if (c.name == "Type") type = &c;
        if (c.name == "LvProp") props = &c;
    }
    if (id == nullptr || type == nullptr) {
        throw FormatError(kCatalogPage, "the catalogue lacks its Id or Type column");
    }
    std::vector<std::uint8_t> block;
    bool found = false;
    ScanTable(file, catalog, [&](const TableRow&, const RowView& row) {
        // The callback cannot end the scan, so later rows are passed over and the first match
        // stands.
        if (found) return;
        const Value v = DecodeValue(file, kCatalogPage, *id, row.Get(*id));
        const Value t = DecodeValue(file, kCatalogPage, *type, row.Get(*type));
        if (!v.IsInteger() || !t.IsInteger() || t.IntegerValue() != 1) return;
        if ((static_cast<std::uint32_t>(v.IntegerValue()) & 0xffffffu) != tableDefPage) return;
        found = true;
        if (props == nullptr) return;
        const Field f = row.Get(*props);
        if (!f.null) block = ReadLongValue(file, kCatalogPage, f.bytes).data;
    });
    // With no matching row, no LvProp column or a Null value the block is still empty here, which
    // gives no rules.
    return ParseColumnRules(block);
}

}  // namespace feldwerk::data::jet
