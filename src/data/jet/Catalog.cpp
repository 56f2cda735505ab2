/*
 * Turns the rows of the catalogue table, itself an ordinary table, into plain entries. ReadCatalog
 * resolves its five columns by name before the scan, so a missing one throws before a row is read.
 * The references point into def, which must outlive the scan.
 */
#include "data/jet/Catalog.h"

#include "data/jet/PageFile.h"
#include "data/jet/TableScan.h"
#include "data/jet/ValueDecoder.h"

namespace feldwerk::data::jet {

namespace {
constexpr std::uint32_t kCatalogPage = 2;

const ColumnDef& Need(const TableDef& def, const std::string& name) {
    for (const auto& c : def.columns) {
        if (c.name == name) return c;
    }
    throw FormatError(kCatalogPage, "the catalogue has no column " + name);
}
}  // namespace

std::vector<CatalogEntry> ReadCatalog(const PageFile& file) {
    const TableDef def = ReadTableDef(file, kCatalogPage);
    const ColumnDef& id = Need(def, "Id");
    const ColumnDef& parent = Need(def, "ParentId");
    const ColumnDef& name = Need(def, "Name");
    const ColumnDef& type = Need(def, "Type");
    const ColumnDef& flags = Need(def, "Flags");
    std::vector<CatalogEntry> entries;
    ScanTable(file, def, [&](const TableRow&, const RowView& row) {
        CatalogEntry e;
        // A value that is not an integer, Null included, becomes 0, so the row is kept with type 0
        // and is no local table. Flags of -2147483648 wrap to 0x80000000 in the unsigned cast.
        auto integer = [&](const ColumnDef& c) -> std::int64_t {
            const Value v = DecodeValue(file, kCatalogPage, c, row.Get(c));
            return v.IsInteger() ? v.IntegerValue() : 0;
        };
        e.id = static_cast<std::int32_t>(integer(id));
        e.parentId = static_cast<std::int32_t>(integer(parent));
        e.type = static_cast<std::int16_t>(integer(type));
        e.flags = static_cast<std::uint32_t>(integer(flags));
        const Value n = DecodeValue(file, kCatalogPage, name, row.Get(name));
        if (n.kind() == Value::Kind::Text) e.name = n.AsText();
        entries.push_back(std::move(e));
    });
    return entries;
}

}  // namespace feldwerk::data::jet
