// The fixture maker: a table it makes in an empty file made by Access has
// the definition Access gave a table of the same shape, field by field; its
// files pass the consistency check, and mdb-export reads the rows the
// writer put into them.
#include "TableFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ErrorOf.h"
#include "WriterSupport.h"
#include "data/jet/AccessWriter.h"
#include "data/jet/Catalog.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/jet/PageFile.h"
#include "data/jet/SortOrderEncoder.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::ErrorOf;
using feldwerk::testing::TempFolder;
using testing::CopyOf;
using testing::FixtureColumn;
using testing::FixtureIndex;

std::uint32_t DefinitionPage(const PageFile& file, const std::string& table) {
    for (const auto& e : ReadCatalog(file)) {
        if (e.IsLocalTable() && e.name == table) return e.TableDefPage();
    }
    return 0;
}

// The shape of a table as the maker takes it.
void ShapeOf(const TableDef& def, std::vector<FixtureColumn>& columns,
             std::vector<FixtureIndex>& indexes) {
    for (const auto& c : def.columns) {
        FixtureColumn f{c.name, c.Type()};
        if (c.Type() == ColumnType::Text) f.length = c.length / 2;
        if (c.Type() == ColumnType::Binary) f.length = c.length;
        f.autoNumber = c.IsAutoNumber() || c.IsGuidAutoNumber();
        f.precision = c.precision;
        f.scale = c.scale;
        f.compressed = c.IsCompressedText();
        columns.push_back(f);
    }
    // In the order they were made: their numbers.
    std::vector<LogicalIndex> made = def.logicalIndexes;
    std::sort(made.begin(), made.end(),
              [](const LogicalIndex& a, const LogicalIndex& b) { return a.number < b.number; });
    for (const auto& l : made) {
        const RealIndex& r = def.realIndexes.at(l.realIndex);
        FixtureIndex x{l.name, {}, l.PrimaryKey(), r.Unique(), r.IgnoreNulls(), r.Required()};
        for (const auto& ic : r.columns)
            x.columns.emplace_back(def.Column(ic.number)->name, ic.ascending);
        indexes.push_back(x);
    }
}

// Every field of two definitions that does not name a page or count rows,
// one line per field: "column 'A' length 100".
std::vector<std::string> Fields(const TableDef& d) {
    std::vector<std::string> out;
    auto add = [&](const std::string& what, long long v) {
        out.push_back(what + " " + std::to_string(v));
    };
    add("table type", d.tableType);
    add("max columns", d.maxColumns);
    add("variable columns", d.varColumnCount);
    add("columns", static_cast<long long>(d.columns.size()));
    for (const auto& c : d.columns) {
        const std::string n = "column '" + c.name + "' ";
        add(n + "type", c.type);
        add(n + "number", c.number);
        add(n + "variable index", c.varIndex);
        // (A variable column's fixed offset is whatever Access left there.)
        if (c.IsFixed()) add(n + "fixed offset", c.fixedOffset);
        add(n + "length", c.length);
        add(n + "flags", c.flags);
        add(n + "extra flags", c.extFlags);
        add(n + "precision", c.precision);
        add(n + "scale", c.scale);
        add(n + "sort order", c.sortOrder);
        add(n + "sort version", c.sortVersion);
    }
    add("real indexes", static_cast<long long>(d.realIndexes.size()));
    for (const auto& r : d.realIndexes) {
        const std::string n = "real index " + std::to_string(r.slot) + " ";
        add(n + "flags", r.flags);
        for (const auto& ic : r.columns) {
            add(n + "column", ic.number);
            add(n + "ascending", ic.ascending);
        }
    }
    add("logical indexes", static_cast<long long>(d.logicalIndexes.size()));
    for (const auto& l : d.logicalIndexes) {
        const std::string n = "index '" + l.name + "' ";
        // Its rank among the numbers: a deleted index leaves a gap in them.
        add(n + "number rank",
            std::count_if(d.logicalIndexes.begin(), d.logicalIndexes.end(),
                          [&](const LogicalIndex& o) { return o.number < l.number; }));
        add(n + "real index", l.realIndex);
        add(n + "kind", l.kind);
        add(n + "related table type", l.relatedTableType);
    }
    add("long value columns", static_cast<long long>(d.longValueMaps.size()));
    for (const auto& m : d.longValueMaps) add("long value maps of column", m.column);
    return out;
}

struct SameShape {
    const char* name;
    const char* real;
    const char* table;
    const char* empty;
};

// A table made with the shape of a table Access made, in an empty file of
// the same version, is defined as Access defined it.
TEST(TableFixtureTest, MadeTableIsDefinedAsAccessDefinesIt) {
    const SameShape cases[] = {
        {"Jet4AllTypes", "real/V2003/testV2003.mdb", "Table1", "real/templates/empty2003.mdb"},
        {"Jet4TextIndexes", "real/V2003/testIndexPropertiesV2003.mdb", "TableIgnoreNulls2",
         "real/templates/empty2003.mdb"},
        {"Jet4Cursor", "real/V2003/indexCursorTestV2003.mdb", "test",
         "real/templates/empty2003.mdb"},
        {"Ace12AllTypes", "real/V2007/testV2007.accdb", "Table1", "real/templates/empty2007.accdb"},
        {"Ace14AllTypes", "real/V2010/testV2010.accdb", "Table1", "real/templates/empty2010.accdb"},
        {"Ace14TextIndexes", "real/V2010/testIndexPropertiesV2010.accdb", "TableIgnoreNulls2",
         "real/templates/empty2010.accdb"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string real = testing::AccessFile(c.real);
        const std::string path = CopyOf(c.empty, folder);
        if (real.empty() || path.empty()) GTEST_SKIP() << "shared Access files absent";
        const PageFile realFile = PageFile::Open(real);
        const TableDef want = ReadTableDef(realFile, DefinitionPage(realFile, c.table));
        std::vector<FixtureColumn> columns;
        std::vector<FixtureIndex> indexes;
        ShapeOf(want, columns, indexes);
        testing::CreateTable(path, c.table, columns, indexes);
        const PageFile made = PageFile::Open(path);
        const std::uint32_t page = DefinitionPage(made, c.table);
        ASSERT_NE(page, 0u) << c.name << ": the catalogue lists no table " << c.table;
        const auto got = Fields(ReadTableDef(made, page)), expected = Fields(want);
        for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
            EXPECT_EQ(i < got.size() ? got[i] : "", i < expected.size() ? expected[i] : "")
                << c.name;
        }
        EXPECT_EQ(CheckAccessFile(path).size(), 0u) << c.name;
    }
}

// Every column type the writer writes and every index kind (number, date,
// text in the file's sort order; primary key, unique, not unique), in each
// empty file: the check passes before and after rows are written, and
// mdb-export reads those rows.
TEST(TableFixtureTest, MadeTablesTakeRows) {
    const std::vector<FixtureColumn> columns = {
        {"ArtNr", ColumnType::Text, 20},    {"Bezeichnung", ColumnType::Text, 120},
        {"Menge", ColumnType::Int32},       {"Preis", ColumnType::Money},
        {"Gewicht", ColumnType::Double},    {"Geaendert", ColumnType::DateTime},
        {"Aktiv", ColumnType::Boolean},     {"Klein", ColumnType::Int16},
        {"Stufe", ColumnType::Byte},        {"Faktor", ColumnType::Single},
        {"Kennung", ColumnType::Guid},      {"Notiz", ColumnType::Memo},
        {"Nr", ColumnType::Int32, 0, true},
    };
    const std::vector<FixtureIndex> indexes = {
        {"PrimaryKey", {{"Nr", true}}, true},
        {"ArtNr", {{"ArtNr", true}}, false, true},
        {"Bezeichnung", {{"Bezeichnung", true}}},
        {"MengeDatum", {{"Menge", false}, {"Geaendert", true}}},
    };
    const char* empties[] = {"real/templates/empty.mdb",       "real/templates/emptyJet4.mdb",
                             "real/templates/empty2003.mdb",   "real/templates/empty2007.accdb",
                             "real/templates/empty2010.accdb", "real/templates/empty2016.accdb",
                             "real/templates/empty2019.accdb"};
    for (const char* empty : empties) {
        TempFolder folder;
        const std::string path = CopyOf(empty, folder);
        if (path.empty()) GTEST_SKIP() << "shared Access files absent";
        testing::CreateTable(path, "Artikel", columns, indexes);
        testing::CreateTable(path, "Leer", {{"Text", ColumnType::Text, 10}},
                             {{"Text", {{"Text", true}}, false, true}});
        EXPECT_EQ(CheckAccessFile(path).size(), 0u) << empty;
        const SortOrderEncoder text = SortOrderEncoder::ForFile(PageFile::Open(path));
        WriterOptions options;
        options.textKeys = &text;
        auto w = AccessWriter::Open(path, options);
        ASSERT_EQ(w->Writable("Artikel"), std::nullopt) << empty;
        for (int n = 0; n < 400; ++n) {
            const std::string nr = "A-" + std::to_string(100000 + n * 7919 % 100000);
            w->Append(
                "Artikel",
                {{0, Value::Text(nr)},
                 {1, Value::Text((n % 3 == 0 ? "Schraube " : "Mutter ") + std::to_string(n % 50))},
                 {2, Value::Int32(n % 17)},
                 {3, Value::Money(Currency{n * 10000})},
                 {5, Value::When(Date{45000.0 + n % 30})},
                 {6, Value::Boolean(n % 2 == 0)},
                 {11, Value::Text(n % 5 == 0 ? std::string(3000, 'x') : "kurz")}});
        }
        EXPECT_EQ(w->Rows("Artikel").size(), 400u);
        EXPECT_EQ(ErrorOf([&] {
                      w->Append("Artikel", {{0, Value::Text("A-100000")}});
                  }),
                  errc::kDuplicateKey)
            << empty;
        std::vector<std::string> findings;
        for (const auto& f : CheckAccessFile(path)) findings.push_back(f.Text());
        EXPECT_EQ(findings, std::vector<std::string>{}) << empty;
        testing::ExpectExportAgrees(*w, "Artikel", empty);
    }
}

// The maker refuses what it cannot make, and leaves the file as it was.
TEST(TableFixtureTest, RefusesATableThatExists) {
    TempFolder folder;
    const std::string path = CopyOf("real/templates/empty2003.mdb", folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    testing::CreateTable(path, "Artikel", {{"Nr", ColumnType::Int32}}, {});
    const auto before = testing::ReadBytes(path);
    EXPECT_THROW(testing::CreateTable(path, "artikel", {{"Nr", ColumnType::Int32}}, {}),
                 std::runtime_error);
    EXPECT_EQ(testing::ReadBytes(path), before);
}

}  // namespace
}  // namespace feldwerk::data::jet
