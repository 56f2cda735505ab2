// The reader's row values against mdbtools (mdb-export), a second reader
// that shares no code with it, on a sample of tables of every version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "AccessFiles.h"
#include "ExportedRows.h"
#include "data/jet/Catalog.h"
#include "data/jet/PageFile.h"
#include "data/jet/TableScan.h"
#include "data/jet/ValueDecoder.h"
#include "data/values/DateTime.h"

namespace feldwerk::data::jet {
namespace {

using testing::AccessFile;
using testing::ExportFormat;

// Compares, for a fixed list of sample tables, the rows this reader decodes with the rows
// mdb-export prints. The test finds the table's definition page through the catalog, scans the
// table into one string per row, then joins mdb-export's fields into strings the same way. Both
// lists are sorted before they are compared, so row order on either side does not matter, while a
// missing or doubled row still shows. A case is skipped when its file or the mdb-export tool is
// absent.
struct ExportCase {
    const char* file;
    const char* table;
};

// Not here: DateTestDatabase.mdb, whose dates before 1900 and after 9998
// mdb-export prints as "1900-01-00", and testUnicodeCompV2003.mdb, whose text
// holds every control character, the delimiters included.
const ExportCase kExports[] = {
    {"nwind.mdb", "Orders"},
    {"nwind.mdb", "Employees"},
    {"nwind.mdb", "Products"},
    {"nwind.mdb", "Order Details"},
    {"real/V1997/test2V1997.mdb", "MSP_PROJECTS"},
    {"real/V1997/overflowTestV1997.mdb", "Table1"},
    {"real/V2000/overflowTestV2000.mdb", "Table1"},
    {"real/V2003/testV2003.mdb", "Table1"},
    {"real/V2003/delColTestV2003.mdb", "Table1"},
    {"real/V2007/delTestV2007.accdb", "Table"},
    {"real/V2007/fixedNumericTestV2007.accdb", "test"},
    {"real/V2007/compIndexTestV2007.accdb", "Table1"},
};

class MdbExportAgreementTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(MdbExportAgreementTest, ReadsTheSameRows) {
    const auto& c = GetParam();
    const std::string path = AccessFile(c.file);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent: " << c.file;
    if (!testing::HaveMdbExport()) GTEST_SKIP() << "mdb-export (Debian mdbtools) is not installed";
    const PageFile file = PageFile::Open(path);
    // Page 0 is the file's header and can hold no table definition, so 0 can stand for "not
    // found".
    std::uint32_t page = 0;
    for (const auto& e : ReadCatalog(file)) {
        if (e.IsLocalTable() && e.name == c.table) page = e.TableDefPage();
    }
    ASSERT_NE(page, 0u) << "no table " << c.table;
    const TableDef def = ReadTableDef(file, page);
    // These point into def.columns, so def must stay alive and unchanged while they are used;
    // sorting them leaves def's own order alone.
    std::vector<const ColumnDef*> columns;
    for (const auto& col : def.columns) columns.push_back(&col);
    std::sort(columns.begin(), columns.end(),
              [](const ColumnDef* a, const ColumnDef* b) { return a->number < b->number; });

    std::vector<std::string> ours;
    ScanTable(file, def, [&](const TableRow&, const RowView& row) {
        std::string line;
        for (const auto* col : columns) {
            // Compares pointers, not names: the separator goes before every column but the first,
            // so three columns give two separators.
            if (col != columns.front()) line += testing::kExportField;
            line += ExportFormat(DecodeValue(file, def.page, *col, row.Get(*col)));
        }
        ours.push_back(line);
    });

    std::vector<std::uint8_t> types;
    // Collected from the sorted columns, so type i belongs to field i of an exported row.
    for (const auto* col : columns) types.push_back(col->type);
    std::string error;
    const auto exported = testing::MdbExportRows(path, c.table, types, error);
    ASSERT_TRUE(exported.has_value()) << error;
    std::vector<std::string> theirs;
    for (const auto& fields : *exported) {
        ASSERT_EQ(fields.size(), columns.size());
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) line += testing::kExportField;
            line += fields[i];
        }
        theirs.push_back(line);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    // Two empty lists would compare equal, so the scan must have found rows.
    EXPECT_GT(ours.size(), 0u);
    EXPECT_EQ(ours, theirs);
}

INSTANTIATE_TEST_SUITE_P(Samples, MdbExportAgreementTest, ::testing::ValuesIn(kExports),
                         [](const auto& info) {
                             // Test names must be unique and free of spaces and dots. The file
                             // name alone would repeat for nwind.mdb, hence the table name; "Order
                             // Details" ends up as "Order_Details".
                             std::string name =
                                 testing::CaseName(info.param.file) + "_" + info.param.table;
                             for (auto& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace feldwerk::data::jet
