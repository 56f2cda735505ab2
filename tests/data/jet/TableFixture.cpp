/*
 * Writes table definitions straight into an Access file, byte by byte, for tests that need tables
 * of a given shape. Both public functions open a Pager, find or allocate the definition's page,
 * pass it to WriteDefinition and commit last, so an error thrown on the way leaves before Commit
 * is reached. WriteDefinition gathers the bytes in an Out buffer, because the records point to map
 * rows and index roots that must be made first and the total length is known last. CreateTable
 * then appends the catalogue row through a TableWriter on the same pager and allocator.
 */
#include "TableFixture.h"

#include <fcntl.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "data/jet/Catalog.h"
#include "data/jet/DataPageEditor.h"
#include "data/jet/IndexTree.h"
#include "data/jet/PageAllocator.h"
#include "data/jet/Pager.h"
#include "data/jet/RowBuilder.h"
#include "data/jet/SortOrderEncoder.h"
#include "data/jet/TableWriter.h"
#include "data/values/TextMatch.h"
#include "data/values/Utf16.h"

namespace feldwerk::data::jet::testing {

namespace {

// Stands in the table header and at the start of each column and logical index record; real index
// records start with kIndexTag instead.
constexpr std::uint32_t kColumnTag = 1625;
constexpr std::uint32_t kIndexTag = 1923;
// When the fixtures' tables were made: 2024-06-11 09:00.
constexpr double kCreated = 45454.375;

// A growing byte buffer, low byte first: U16(0x0409) appends 09 04. Each call keeps just the low
// bits that fit its width and drops the rest without an error.
struct Out {
    std::vector<std::uint8_t> b;
    void U8(std::size_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
    void U16(std::size_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(std::size_t v) {
        U16(v);
        U16(v >> 16);
    }
    // Four bytes: the row in one, then the page in three, so a page number must stay below
    // 0x1000000.
    void Ptr(RowPointer p) {
        U8(p.row);
        U8(p.page);
        U8(p.page >> 8);
        U8(p.page >> 16);
    }
    // The prefix counts bytes, not characters: "Nr" becomes 04 00 4e 00 72 00.
    void Name(const std::string& s) {
        const std::u16string u = Utf8ToUtf16(s);
        U16(2 * u.size());
        for (const char16_t c : u) U16(c);
    }
};

std::size_t FixedSize(ColumnType t) {
    ColumnDef c;
    c.type = static_cast<std::uint8_t>(t);
    return FixedColumnSize(c);
}

bool IsVariable(ColumnType t) {
    return t == ColumnType::Text || t == ColumnType::Memo || t == ColumnType::Ole ||
           t == ColumnType::Binary;
}

// A map row that marks no page. The layout is the one MapOf fills: byte 0 stays zero, bytes 1 to 4
// hold the first page covered, and the remaining 64 bytes are one bit per page.
std::vector<std::uint8_t> EmptyMap() {
    std::vector<std::uint8_t> row(69, 0);
    return row;
}

// The map starts at the page itself, so the page is always bit 0 of the first bitmap byte. Page
// 0x123 gives 00 23 01 00 00 01 and then zeros.
std::vector<std::uint8_t> MapOf(std::uint32_t page) {
    std::vector<std::uint8_t> row(69, 0);
    for (int i = 0; i < 4; ++i) row[1 + i] = static_cast<std::uint8_t>(page >> (8 * i));
    row[5] = 0x01;
    return row;
}

// Lays out the definition of columns and indexes on page tdef as Access lays
// out a new table's: a page of usage map rows, an empty leaf per index, the
// definition itself. Text columns take the file's sort order.
void WriteDefinition(Pager& pager, const PageFile& file, PageAllocator& allocator,
                     std::uint32_t tdef, const std::vector<FixtureColumn>& columns,
                     const std::vector<FixtureIndex>& indexes) {
    const Layout& layout = file.Format();
    // One page of map rows: the table's two, one per index, two per long value.
    const std::uint32_t mapPage = allocator.Allocate();
    // Rows are added to this page in memory until the long value maps are in; WriteTo must come
    // after the last Add, or the later pointers would name rows the file lacks.
    DataPageEditor maps = DataPageEditor::Fresh(0, layout);
    const RowPointer owned{mapPage, maps.Add(EmptyMap())};
    const RowPointer withRoom{mapPage, maps.Add(EmptyMap())};
    std::vector<std::uint32_t> roots;
    std::vector<RowPointer> indexMaps;
    // The root has to be allocated before its map row, which marks that page, and before the index
    // record below, which names it.
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const std::uint32_t root = allocator.Allocate();
        IndexNode leaf;
        leaf.page = root;
        WriteIndexPage(leaf, tdef, layout, pager.Modify(root));
        roots.push_back(root);
        indexMaps.push_back(RowPointer{mapPage, maps.Add(MapOf(root))});
    }
    // Keyed by the column's position, since the list at the end of the definition names each
    // column by number.
    std::vector<std::pair<std::size_t, std::pair<RowPointer, RowPointer>>> longValueMaps;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].type != ColumnType::Memo && columns[i].type != ColumnType::Ole) continue;
        const RowPointer o{mapPage, maps.Add(EmptyMap())};
        const RowPointer f{mapPage, maps.Add(EmptyMap())};
        longValueMaps.push_back({i, {o, f}});
    }
    maps.WriteTo(pager.Modify(mapPage));

    // Turns a column name into its position, which is also its number in the file. The comparison
    // is exact, and an index on an unknown name throws.
    auto number = [&](const std::string& name) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name == name) return i;
        }
        throw std::runtime_error("no column " + name);
    };
    std::size_t varCount = 0;
    for (const auto& c : columns) varCount += IsVariable(c.type) ? 1 : 0;

    Out d;
    d.U8(static_cast<std::uint8_t>(PageType::TableDef));
    d.U8(1);
    d.U16(0);  // free space, below
    d.U32(0);  // no continuation
    d.U32(0);  // length, below
    d.U32(kColumnTag);
    d.U32(0);  // rows
    d.U32(0);  // auto-number
    d.U32(1);  // auto-numbering on
    d.U32(0);  // complex auto-number
    d.U32(0);
    d.U32(0);
    d.U8(0x4e);  // a user table
    // The highest column count and the current one, two fields further on, are equal because a new
    // table has had no column deleted.
    d.U16(columns.size());
    d.U16(varCount);
    d.U16(columns.size());
    // Written twice, for logical and real indexes: here each logical index has a real one of its
    // own.
    d.U32(indexes.size());
    d.U32(indexes.size());
    d.Ptr(owned);
    d.Ptr(withRoom);
    // Twelve bytes per real index come before the column records, so a reader needs the counts
    // above to find the first column.
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        d.U32(0);
        d.U32(0);
        d.U32(0);
    }
    // Running positions: varAt counts variable columns, fixedAt counts bytes of fixed ones. Text,
    // Int32, Money get variable index 0, 1, 1 and fixed offset 0, 0, 4.
    std::size_t fixedAt = 0, varAt = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const FixtureColumn& c = columns[i];
        const bool variable = IsVariable(c.type);
        d.U8(static_cast<std::uint8_t>(c.type));
        d.U32(kColumnTag);
        d.U16(i);
        d.U16(varAt);  // fixed columns: the variable ones before them
        d.U16(i);
        // Each branch writes exactly four bytes, whatever they mean for the type, so that the
        // column records keep one length.
        if (c.type == ColumnType::Numeric) {
            d.U8(c.precision);
            d.U8(c.scale);
            d.U16(0);
        } else if (c.type == ColumnType::Text || c.type == ColumnType::Memo) {
            d.U16(file.SortOrder());
            d.U8(0);
            d.U8(file.SortOrderVersion());
        } else {
            d.U16(0x0409);
            d.U16(0);
        }
        // A fixed column that is a Long auto-number ends up with 0x03 | 0x04 = 0x07; a GUID one
        // with 0x43.
        std::uint8_t flags = variable ? 0x02 : 0x03;
        if (c.autoNumber) flags |= c.type == ColumnType::Guid ? 0x40 : 0x04;
        d.U8(flags);
        d.U8(c.type == ColumnType::Text && c.compressed ? 0x01 : 0x00);
        d.U32(0);
        // Yes/No values live in the null mask.
        d.U16(variable || c.type == ColumnType::Boolean ? 0 : fixedAt);
        // In bytes, while FixtureColumn counts text in characters: a Text of 20 is stored as 40.
        // Memo and Ole columns keep 0.
        std::size_t length = 0;
        if (c.type == ColumnType::Text) length = 2u * c.length;
        if (c.type == ColumnType::Binary) length = c.length;
        if (!variable) length = c.type == ColumnType::Boolean ? 1 : FixedSize(c.type);
        d.U16(length);
        if (variable) {
            ++varAt;
        } else {
            fixedAt += FixedSize(c.type);
        }
    }
    // The names follow the last column record as one block, in the order of the records, because
    // nothing but their position ties them together.
    for (const auto& c : columns) d.Name(c.name);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const FixtureIndex& x = indexes[i];
        d.U32(kIndexTag);
        // Ten slots are written however few columns the index has; 0xffff marks an unused one.
        // Column 2 descending, then column 5 ascending, gives 02 00 00, 05 00 01 and eight times
        // ff ff 00.
        for (std::size_t k = 0; k < 10; ++k) {
            if (k < x.columns.size()) {
                d.U16(number(x.columns[k].first));
                d.U8(x.columns[k].second ? 0x01 : 0x00);
            } else {
                d.U16(0xffff);
                d.U8(0);
            }
        }
        d.Ptr(indexMaps[i]);
        d.U32(roots[i]);
        d.U32(0);
        // A primary key implies unique and required even if the fixture sets neither: 0x80 | 0x01
        // | 0x08 = 0x89.
        std::uint8_t flags = 0x80;
        if (x.unique || x.primaryKey) flags |= 0x01;
        if (x.ignoreNulls) flags |= 0x02;
        if (x.required || x.primaryKey) flags |= 0x08;
        d.U8(flags);
        d.U8(0);
        d.U32(0);
    }
    // Access lists the logical indexes by name; their numbers and the real
    // indexes keep the order they were made in.
    std::vector<std::size_t> byName(indexes.size());
    // Sorts positions rather than the indexes, so that i still leads to the real index.
    // PrimaryKey, ArtNr, Bezeichnung, MengeDatum (0 to 3) are listed as 1, 2, 3, 0.
    for (std::size_t i = 0; i < byName.size(); ++i) byName[i] = i;
    std::sort(byName.begin(), byName.end(),
              [&](std::size_t a, std::size_t b) { return indexes[a].name < indexes[b].name; });
    for (const std::size_t i : byName) {
        d.U32(kColumnTag);
        d.U32(i);
        d.U32(i);
        d.U8(0);
        d.U32(0xffffffffu);
        d.U32(0);
        d.U8(0);
        d.U8(0);
        d.U8(indexes[i].primaryKey ? 1 : 0);
        d.U32(0);
    }
    // Must run in the same order as the records above, or the indexes would swap names.
    for (const std::size_t i : byName) d.Name(indexes[i].name);
    for (const auto& [column, rows] : longValueMaps) {
        d.U16(column);
        d.Ptr(rows.first);
        d.Ptr(rows.second);
    }
    // Ends the list of long value maps, in the place where a further column number would stand; it
    // is written even when the list is empty.
    d.U16(0xffff);
    if (d.b.size() > layout.pageSize)
        throw std::runtime_error("the definition needs more than a page");
    // Fills in the two fields left at zero above. The length fits the low two of its four bytes,
    // since the definition stays within one page.
    const std::size_t length = d.b.size();
    d.b[8] = static_cast<std::uint8_t>(length);
    d.b[9] = static_cast<std::uint8_t>(length >> 8);
    const std::size_t free = layout.pageSize - length - 8;
    d.b[2] = static_cast<std::uint8_t>(free);
    d.b[3] = static_cast<std::uint8_t>(free >> 8);
    auto page = pager.Modify(tdef);
    // RedefineTable reuses a page that holds the old definition; without clearing, its tail would
    // remain behind a shorter new one.
    std::fill(page.begin(), page.end(), 0);
    std::copy(d.b.begin(), d.b.end(), page.begin());
}

}  // namespace

// Keeps the page number of the old definition, so the catalogue row still leads to it and needs no
// change. The table name must match exactly, case included.
void RedefineTable(const std::string& path, const std::string& table,
                   const std::vector<FixtureColumn>& columns,
                   const std::vector<FixtureIndex>& indexes) {
    Pager pager(File(FileSystem::Posix(), path, O_RDWR), 4096, 0);
    const PageFile file = PageFile::Over(pager, path);
    std::uint32_t tdef = 0;
    for (const auto& e : ReadCatalog(file)) {
        if (e.IsLocalTable() && e.name == table) tdef = e.TableDefPage();
    }
    if (tdef == 0) throw std::runtime_error("no table " + table);
    PageAllocator allocator(pager, file.Format());
    WriteDefinition(pager, file, allocator, tdef, columns, indexes);
    pager.Commit();
}

// Looks through the catalogue before it allocates anything, both for a clash of names, where
// "artikel" clashes with "Artikel", and for the folder the new row goes under.
std::uint32_t CreateTable(const std::string& path, const std::string& table,
                          const std::vector<FixtureColumn>& columns,
                          const std::vector<FixtureIndex>& indexes) {
    Pager pager(File(FileSystem::Posix(), path, O_RDWR), 4096, 0);
    const PageFile file = PageFile::Over(pager, path);
    std::int32_t tables = 0;
    for (const auto& e : ReadCatalog(file)) {
        if (e.IsLocalTable() && FoldedEqual(e.name, table))
            throw std::runtime_error("a table " + table + " exists");
        // The folder's id becomes the new row's ParentId; 0 stands for not found.
        if (e.type == 3 && e.name == "Tables") tables = e.id;
    }
    if (tables == 0) throw std::runtime_error("the catalogue has no Tables folder");
    PageAllocator allocator(pager, file.Format());
    pager.Begin();
    const std::uint32_t tdef = allocator.Allocate();
    WriteDefinition(pager, file, allocator, tdef, columns, indexes);

    // The catalogue row, through the writer so that its indexes (the name
    // among them, in the file's sort order) take it as Access would.
    const SortOrderEncoder text = SortOrderEncoder::ForFile(file);
    // Takes the address of text, which is declared first and so outlives it.
    const KeyEncoder keys(file.Version(), &text);
    IndexNodeCache nodes;
    // Definitions read on demand, once per page. The lookup returns references into this map, and
    // they stay valid as it grows because std::map does not move its elements.
    std::map<std::uint32_t, TableDef> others;
    WriterContext context{
        pager, file, allocator, nodes, keys, [&](std::uint32_t page) -> const TableDef& {
            auto it = others.find(page);
            if (it == others.end()) it = others.emplace(page, ReadTableDef(file, page)).first;
            return it->second;
        }};
    TableWriter catalog(context, "MSysObjects", 2, false);
    // Column positions by name, as Append wants positions; at.at throws std::out_of_range if the
    // catalogue lacks one of the columns used below.
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < catalog.Columns().size(); ++i) at[catalog.Columns()[i]->name] = i;
    // The owner Access stamps on every object is the catalogue's own.
    Value owner = Value::Null();
    // If no row is named MSysObjects, the owner stays Null.
    for (const RowPointer row : catalog.Rows()) {
        const auto values = catalog.Read(row);
        if (values[at.at("Name")] == Value::Text("MSysObjects")) owner = values[at.at("Owner")];
    }
    const Value when = Value::When(Date{kCreated});
    // The id is the definition's page number, which is why that page is allocated before this row
    // can be built.
    catalog.Append({{at.at("Id"), Value::Int32(static_cast<std::int32_t>(tdef))},
                    {at.at("ParentId"), Value::Int32(tables)},
                    {at.at("Name"), Value::Text(table)},
                    {at.at("Type"), Value::Int16(1)},
                    {at.at("DateCreate"), when},
                    {at.at("DateUpdate"), when},
                    {at.at("Owner"), owner},
                    {at.at("Flags"), Value::Int32(0)}});
    // Closes what Begin opened before the first allocation; the Commit after it covers the
    // definition and the catalogue row together.
    pager.Release();
    pager.Commit();
    return tdef;
}

}  // namespace feldwerk::data::jet::testing
