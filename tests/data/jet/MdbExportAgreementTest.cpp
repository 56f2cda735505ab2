// The reader's row values against mdbtools (mdb-export), a second reader
// that shares no code with it, on a sample of tables of every version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "AccessFiles.h"
#include "data/jet/Catalog.h"
#include "data/jet/PageFile.h"
#include "data/jet/TableScan.h"
#include "data/jet/ValueDecoder.h"
#include "data/values/DateTime.h"

namespace feldwerk::data::jet {
namespace {

using testing::AccessFile;

constexpr char kField = '\x1f';
constexpr char kRecord = '\x1e';

// Numbers compare by value: the two readers print them with different digits.
std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string Hex(const Bytes& b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto x : b) {
        out += kHex[x >> 4];
        out += kHex[x & 15];
    }
    return out;
}

std::string Format(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Null:
            return "NULL";
        case K::Boolean:
            return v.AsBool() ? "1" : "0";
        case K::Byte:
        case K::Int16:
        case K::Int32:
        case K::Int64:
            return std::to_string(v.IntegerValue());
        case K::Currency:
            return Number(static_cast<double>(v.AsCurrency().scaled) / 10000.0);
        case K::Single:
            return Number(v.AsSingle());
        case K::Double:
            return Number(v.AsDouble());
        case K::Decimal:
            return Number(std::stod(v.AsDecimal().text));
        case K::Date:
            return FormatIsoDate(v.AsDate());
        case K::Guid:
            return v.AsGuid().text;
        case K::Text:
            return v.AsText();
        case K::Bytes:
            return Hex(v.AsBytes());
    }
    return {};
}

bool IsNumberType(std::uint8_t type) {
    switch (static_cast<ColumnType>(type)) {
        case ColumnType::Money:
        case ColumnType::Single:
        case ColumnType::Double:
        case ColumnType::Numeric:
            return true;
        default:
            return false;
    }
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string cur;
    for (const char c : text) {
        if (c == by) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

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
    if (std::system("command -v mdb-export >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "mdb-export (Debian mdbtools) is not installed";
    }
    const PageFile file = PageFile::Open(path);
    std::uint32_t page = 0;
    for (const auto& e : ReadCatalog(file)) {
        if (e.IsLocalTable() && e.name == c.table) page = e.TableDefPage();
    }
    ASSERT_NE(page, 0u) << "no table " << c.table;
    const TableDef def = ReadTableDef(file, page);
    std::vector<const ColumnDef*> columns;
    for (const auto& col : def.columns) columns.push_back(&col);
    std::sort(columns.begin(), columns.end(),
              [](const ColumnDef* a, const ColumnDef* b) { return a->number < b->number; });

    std::vector<std::string> ours;
    ScanTable(file, def, [&](const TableRow&, const RowView& row) {
        std::string line;
        for (const auto* col : columns) {
            if (!line.empty() || col != columns.front()) line += kField;
            line += Format(DecodeValue(file, def.page, *col, row.Get(*col)));
        }
        ours.push_back(line);
    });

    const std::string command =
        "mdb-export -Q -H -0 NULL -d $'\\x1f' -R $'\\x1e' -T '%Y-%m-%d %H:%M:%S' "
        "-b hex '" +
        path + "' '" + c.table + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("bash -c \"" + command + "\"").c_str(), "r"),
                                               pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;)
        output.append(buf, n);
    std::vector<std::string> theirs;
    for (const auto& record : Split(output, kRecord)) {
        if (record.empty()) continue;
        auto fields = Split(record, kField);
        ASSERT_EQ(fields.size(), columns.size()) << record;
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) line += kField;
            const bool number = IsNumberType(columns[i]->type) && fields[i] != "NULL";
            line += number ? Number(std::stod(fields[i])) : fields[i];
        }
        theirs.push_back(line);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_GT(ours.size(), 0u);
    EXPECT_EQ(ours, theirs);
}

INSTANTIATE_TEST_SUITE_P(Samples, MdbExportAgreementTest, ::testing::ValuesIn(kExports),
                         [](const auto& info) {
                             std::string name =
                                 testing::CaseName(info.param.file) + "_" + info.param.table;
                             for (auto& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace feldwerk::data::jet
