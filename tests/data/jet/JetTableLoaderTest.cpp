// The jet engine's table reading against the real Access files: every table
// of every file read in full and compared, row by row and cell by cell, with
// what mdbtools' mdb-export reads from it; and the values where the two
// readers differ, checked one by one against what Access stored.
#include "data/jet/JetTableLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "JetFixture.h"
#include "MdbExport.h"
#include "data/jet/JetEngine.h"
#include "data/jet/JetHeader.h"
#include "data/jet/JetLibmdb.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"

namespace feldwerk::data {
namespace {

namespace fs = std::filesystem;
using testing::ExportCell;
using testing::JetSample;

// Files below the shared Access folder, as paths relative to it: every
// Access file under real/ and the three samples. Empty when the folder is absent.
std::vector<std::string> AccessFiles() {
    // The paths returned are relative to this folder because they are also keys: kKnownDifferences
    // and the Jet 3 check in JetRealFileTest compare against them as text.
    const fs::path root = fs::path(FELDWERK_SHARED_DATA) / "access";
    std::vector<std::string> files;
    std::error_code ec;
    // Without real/ the list stays empty, even if the three samples are there. The overload with
    // an error code reports an absent folder as false instead of throwing.
    if (!fs::is_directory(root / "real", ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root / "real", ec)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".mdb" || ext == ".accdb")) {
            files.push_back(fs::relative(entry.path(), root).string());
        }
    }
    // A directory is walked in no fixed order; sorting keeps the order of the generated tests the
    // same from run to run. The samples are added afterwards and stay at the end.
    std::sort(files.begin(), files.end());
    for (const char* sample : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"}) {
        if (fs::is_regular_file(root / sample, ec)) files.push_back(sample);
    }
    return files;
}

std::string Hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (auto b : bytes) {
        // High half first, two upper-case digits to a byte: 0x7B gives "7B". The output must match
        // the hex of mdb-export letter by letter.
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// The buffer is ample for the two formats ExportForm passes, "%.8g" and "%.16g", whose longest
// output is under 30 characters. A format without a limit on its digits, such as "%f", could be
// cut off here.
std::string Printf(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// A decimal number without trailing zeros of its fraction, "-0" as "0".
std::string PlainDecimal(std::string text) {
    // Only a fraction may lose zeros: "100" has no point and must stay "100". With a point the
    // loop below stops there at the latest, so "50.3250" becomes "50.325" and "7.00" becomes "7.".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        // Removes the point left over when the whole fraction was zeros.
        if (text.back() == '.') text.pop_back();
    }
    // "-0.00" has become "-0" by now, while our reader gives a negative zero as "0".
    return text == "-0" ? "0" : text;
}

// Characters Windows-1252 leaves undefined, which libmdb's conversion of
// Jet 3 texts replaces with "?".
bool ReplacedByLibmdb(std::string_view text, std::size_t at) {
    // These are the UTF-8 forms of U+0081, U+008D, U+008F, U+0090 and U+009D, two bytes each. 0xC2
    // cannot be a later byte of a UTF-8 character, so a match begins where a character begins.
    static constexpr std::string_view kUndefined[] = {"\xC2\x81", "\xC2\x8D", "\xC2\x8F",
                                                      "\xC2\x90", "\xC2\x9D"};
    for (auto u : kUndefined) {
        // `at` must not lie beyond the end of the text, or substr throws. At the last byte it
        // gives one byte, which matches nothing.
        if (text.substr(at, 2) == u) return true;
    }
    return false;
}

// The text mdb-export prints for a value our reader gives, in the form its
// options above make; empty when it prints Null.
std::string ExportForm(const Value& v, bool jet3) {
    // The numbers of digits and the layouts below are those of mdb-export, since SameCell compares
    // the texts exactly. A change of format in one place shows up as a difference in each column
    // of that type.
    switch (v.kind()) {
        case Value::Kind::Null:
            return {};
        case Value::Kind::Boolean:
            return v.AsBool() ? "1" : "0";
        case Value::Kind::Byte:
            return std::to_string(v.AsByte());
        case Value::Kind::Int16:
            return std::to_string(v.AsInt16());
        case Value::Kind::Int32:
            return std::to_string(v.AsInt32());
        case Value::Kind::Int64:
            return std::to_string(v.AsInt64());
        case Value::Kind::Single:
            return Printf("%.8g", static_cast<double>(v.AsSingle()));
        case Value::Kind::Double:
            return Printf("%.16g", v.AsDouble());
        case Value::Kind::Currency: {
            const auto s = v.AsCurrency().scaled;
            const auto magnitude = static_cast<unsigned long long>(s < 0 ? -(s + 1) + 1 : s);
            char text[40];
            // The stored number counts ten-thousandths: 833333333 prints as 83333.3333. The sign
            // is printed on its own because the whole part may be zero: -833 must give -0.0833,
            // and 0 cannot carry the minus.
            std::snprintf(text, sizeof text, "%s%llu.%04llu", s < 0 ? "-" : "", magnitude / 10000,
                          magnitude % 10000);
            return text;
        }
        case Value::Kind::Decimal:
            return v.AsDecimal().text;
        case Value::Kind::Date: {
            // libmdb formats only dates from 30.12.1899 to about the year 2700.
            const double days = v.AsDate().days;
            // Stands for whatever date was stored, so for such a cell the comparison proves only
            // that our date is out of this range too. The year 1265 in the extended date file is
            // one that falls below 0.
            if (days < 0.0 || days > 1e6) return "1900-01-00 00:00:00";
            // Both round to the second.
            const CivilTime t = CivilFromDate(v.AsDate());
            char text[32];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month,
                          t.day, t.hour, t.minute, t.second);
            return text;
        }
        case Value::Kind::Guid: {
            // mdb-export leaves out the dash before the last group and, as
            // for binary values, writes the text's bytes in hex.
            std::string text = v.AsGuid().text;
            // In "{8E39276A-BCA8-4AC4-891E-49911D8438DD}" the dashes are at 9, 14, 19 and 24,
            // counted from the brace at 0. Without the last one 37 characters remain, which Hex
            // turns into 74 digits, starting with 7B for the brace.
            text.erase(24, 1);
            return Hex(Bytes(text.begin(), text.end()));
        }
        case Value::Kind::Text: {
            // Texts of the later formats are compared as they are; the "?" substitution below
            // concerns Jet 3 alone.
            if (!jet3) return v.AsText();
            std::string text;
            const std::string& ours = v.AsText();
            for (std::size_t i = 0; i < ours.size(); ++i) {
                if (ReplacedByLibmdb(ours, i)) {
                    text += '?';
                    // The character takes two bytes and the loop itself steps over one. Without
                    // this step the second byte would be copied behind the "?".
                    ++i;
                } else {
                    text += ours[i];
                }
            }
            return text;
        }
        case Value::Kind::Bytes:
            return Hex(v.AsBytes());
    }
    // Reached for a kind the switch does not name. The empty text it gives would then be reported
    // as a difference wherever mdb-export prints something.
    return {};
}

bool SameCell(const Value& ours, const ExportCell& theirs, bool jet3) {
    // Null and an empty text both arrive as an empty cell; the quotes tell them apart, so a quoted
    // empty cell does not pass for Null.
    if (ours.IsNull()) return theirs.text.empty() && !theirs.quoted;
    std::string expected = ExportForm(ours, jet3);
    // mdb-export may fill the fraction with zeros up to the scale, so its side is reduced first:
    // "50.325000" matches our "50.325". Our side is not reduced, so a reader that kept such zeros
    // would be noticed.
    if (ours.kind() == Value::Kind::Decimal) return PlainDecimal(theirs.text) == expected;
    return theirs.text == expected;
}

std::string Shown(const ExportCell& cell) {
    // Same rule as in SameCell: empty without quotes is Null, empty with quotes is shown as "".
    if (cell.text.empty() && !cell.quoted) return "Null";
    return "\"" + cell.text + "\"";
}

// Columns where mdb-export is known to read Access's values wrongly; our
// reader's values there are checked against the stored bytes below.
struct KnownDifference {
    // File, table and column together are the key that Known looks up. The entry covers the whole
    // column, whatever rows differ.
    const char* file;
    const char* table;
    const char* column;
    const char* why;
};

constexpr const char* kCalculated =
    "mdb-export reads a calculated column's stored bytes as the type its definition names, "
    "without unwrapping the result";
constexpr const char* kComplex =
    "a complex column (attachments, multiple values, version history): mdb-export prints the "
    "stored id as a number, we keep its four bytes";
constexpr const char* kUnknownType = "a column type libmdb does not know: mdb-export prints Null";

// An entry needs at least one cell that really differs: JetRealFileTest fails on an entry whose
// column matches throughout. Once both readers agree on a column, its entry has to go. The file
// must be written just as AccessFiles returns it.
const std::vector<KnownDifference> kKnownDifferences = {
    {"real/V2007/complexDataTestV2007.accdb", "Table1",
     "VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880", kComplex},
    {"real/V2007/complexDataTestV2007.accdb", "Table1", "multi-value-data", kComplex},
    {"real/V2007/complexDataTestV2007.accdb", "Table1", "attach-data", kComplex},
    {"real/V2010/complexDataTestV2010.accdb", "Table1",
     "VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880", kComplex},
    {"real/V2010/complexDataTestV2010.accdb", "Table1", "multi-value-data", kComplex},
    {"real/V2010/complexDataTestV2010.accdb", "Table1", "attach-data", kComplex},
    {"real/V2007/unsupportedFieldsTestV2007.accdb", "Test", "UnknownVar", kUnknownType},
    {"real/V2007/unsupportedFieldsTestV2007.accdb", "Test", "UnknownFix", kUnknownType},
    {"real/V2007/unsupportedFieldsTestV2007.accdb", "Test", "UnknownComplex", kComplex},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "LastFirst", kCalculated},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "LastFirstLen", kCalculated},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "MonthlySalary", kCalculated},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "IsRich", kCalculated},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "AllNames", kCalculated},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "WeeklySalary", kCalculated},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "SalaryTest", kCalculated},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "BoolTest", kCalculated},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "DecimalTest", kCalculated},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "FloatTest", kCalculated},
    {"real/V2010/calcFieldTestV2010.accdb", "Table1", "BigNumTest", kCalculated},
    {"real/V2019/extDateTestV2019.accdb", "Table1", "DateExt",
     "the extended date/time: libmdb knows no such type and mdb-export prints Null"},
    {"real/V2019/extDateTestV2019.accdb", "Table1", "DateNormalCalc", kCalculated},
};

const KnownDifference* Known(const std::string& file, const std::string& table,
                             const std::string& column) {
    // The reference matters, as the address of the element is returned. It stays valid because the
    // list is constant, and JetRealFileTest uses it to tell which entries were met. Null means the
    // column has to match in full.
    for (const auto& k : kKnownDifferences) {
        if (file == k.file && table == k.table && column == k.column) return &k;
    }
    return nullptr;
}

class JetRealFileTest : public ::testing::TestWithParam<std::string> {};

// For each table, our rows are read with a plain select and set against the export by position,
// without sorting, so both readers have to deliver rows in the same order. Most mismatches are
// collected in `differences` and reported together at the end; the ASSERT checks end the test at
// once, before that report.
TEST_P(JetRealFileTest, ReadsEveryTableAsMdbExportDoes) {
    const std::string& file = GetParam();
    if (file.empty()) GTEST_SKIP() << "shared Access files absent: " << FELDWERK_SHARED_DATA;
    if (testing::MdbExportProgram().empty()) GTEST_SKIP() << "mdb-export (mdbtools) absent";
    const std::string path = (fs::path(FELDWERK_SHARED_DATA) / "access" / file).string();
    std::unique_ptr<EngineConnection> db;
    try {
        db = OpenJetDatabase(OpenRequest{path, "", false});
    } catch (const DataError& e) {
        FAIL() << file << " refused: " << e.Number() << " " << e.Description();
    }
    // Whether a file is Jet 3 is decided by its path, not by its header. A Jet 3 file added under
    // another name has to be named here, or undefined Windows-1252 bytes in its texts are reported
    // as differences.
    const bool jet3 = file.find("V1997") != std::string::npos || file == "nwind.mdb";

    std::vector<std::string> differences;
    // Holds the entries for which a differing cell was found, as addresses within
    // kKnownDifferences.
    std::set<const KnownDifference*> seen;
    for (const auto& entry : db->Tables()) {
        if (entry.type != "TABLE") continue;
        sql::Statement select;
        select.table = entry.name;
        std::unique_ptr<Cursor> rows;
        try {
            rows = db->Execute(select);
        } catch (const DataError& e) {
            // A table we refuse counts as a difference, but the other tables are still compared.
            differences.push_back("[" + entry.name + "] refused: " + e.Description());
            continue;
        }
        std::string error;
        const auto theirs = testing::MdbExport(path, entry.name, error);
        // No export means nothing to compare with, so the test stops here and shows the text
        // MdbExport left in `error`.
        ASSERT_TRUE(theirs) << error;
        const auto& fields = rows->Fields();
        std::vector<std::string> names;
        for (const auto& f : fields) names.push_back(f.name);
        // Names and order must agree, because the cells below are matched by column number. With a
        // different order the loop would compare unrelated columns, or run past the end of a row.
        ASSERT_EQ(names, theirs->columns) << "[" << entry.name << "]";
        if (rows->RowCount() != theirs->rows.size()) {
            differences.push_back("[" + entry.name + "] " + std::to_string(rows->RowCount()) +
                                  " rows, mdb-export " + std::to_string(theirs->rows.size()));
            // With unequal counts the loop below could index beyond the export's rows, and one
            // skipped row would make the rest look wrong.
            continue;
        }
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const KnownDifference* known = Known(file, entry.name, fields[c].name);
            for (std::size_t r = 0; r < rows->RowCount(); ++r) {
                const Value& ours = rows->Read(r, c);
                const ExportCell& cell = theirs->rows[r][c];
                // Equal cells are passed over before the list is consulted, so a listed column is
                // marked as met only by a cell that truly differs.
                if (SameCell(ours, cell, jet3)) continue;
                if (known) {
                    seen.insert(known);
                    continue;
                }
                // Rows are numbered from 1 in the message, from 0 in StoredCase.
                differences.push_back(
                    "[" + entry.name + "] row " + std::to_string(r + 1) + " [" + fields[c].name +
                    "]: ours " + (ours.IsNull() ? "Null" : "\"" + ExportForm(ours, jet3) + "\"") +
                    ", mdb-export " + Shown(cell));
            }
        }
    }
    // Looks for entries of this file that no cell confirmed. They are added to the differences, so
    // an outdated entry fails the test and cannot hide a later error in its column. Entries of a
    // table that was refused or had another number of rows are reported here as well.
    for (const auto& k : kKnownDifferences) {
        if (file == k.file && !seen.count(&k)) {
            differences.push_back(std::string("no longer differs: [") + k.table + "] [" + k.column +
                                  "]");
        }
    }
    std::ostringstream list;
    // Prints at most 40 lines; a wrongly read column could otherwise give one for each row. The
    // message below still states the full number.
    for (std::size_t i = 0; i < differences.size() && i < 40; ++i) list << differences[i] << "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences in " << file << ":\n"
                                     << list.str();
}

std::vector<std::string> FilesOrAbsent() {
    auto files = AccessFiles();
    // An empty list would produce no test at all. The single "" gives one test that skips itself
    // and says that the files are absent.
    if (files.empty()) files.push_back("");
    return files;
}

INSTANTIATE_TEST_SUITE_P(Shared, JetRealFileTest, ::testing::ValuesIn(FilesOrAbsent()),
                         [](const auto& info) {
                             std::string name = info.param.empty() ? "absent" : info.param;
                             for (char& c : name) {
                                 // GoogleTest takes only letters, digits and underscores in a test
                                 // name, so "real/V1997/a.mdb" becomes "real_V1997_a_mdb". Two
                                 // paths that differ only in such signs would get the same name,
                                 // which it rejects. The cast is needed because isalnum is
                                 // undefined for a negative char.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// --- values where the readers differ ------------------------------------------

// A table loaded straight from the file, as the jet engine loads it.
std::shared_ptr<JetTable> Load(const std::string& path, const std::string& table) {
    // LoadJetTable needs the header besides libmdb's handle, so it is read first, separately from
    // the file.
    const JetHeader header = JetHeader::Read(path);
    MdbHandlePtr mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    // MDB_ANY reads entries of every object type, which is why the loop below checks the type. A
    // file that does not open and a table that is not found both give null, so callers must test
    // the result.
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_ANY)) return nullptr;
    for (unsigned i = 0; i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // An object of another type with the same name is passed over. The name is compared
        // exactly, with upper and lower case kept apart.
        if (entry->object_type == MDB_TABLE && table == entry->object_name) {
            // The handle is local and goes out of scope on return, while the callers read cells
            // afterwards. The table returned must therefore not depend on the handle or on the
            // catalogue entry.
            return LoadJetTable(*mdb, *entry, header);
        }
    }
    return nullptr;
}

std::size_t ColumnOf(const JetTable& table, const std::string& name) {
    for (std::size_t i = 0; i < table.Fields().size(); ++i) {
        if (table.Fields()[i].name == name) return i;
    }
    // The ASSERT macros work only in functions returning void, so this records a failure and goes
    // on. The caller continues with column 0, and what it then reports is a consequence of the
    // wrong name.
    ADD_FAILURE() << "no column " << name;
    return 0;
}

Value When(const CivilTime& t) {
    // The date must be one DateFromCivil accepts, as the result is used unchecked. Parts left out
    // count as zero: {2020, 6, 17} is midnight.
    return Value::When(*DateFromCivil(t));
}

// `type` is checked even where the cell is Null, so a column has to report its type without a
// value to go by.
struct StoredCase {
    const char* file;
    const char* table;
    std::size_t row;  // in storage order, from 0
    const char* column;
    Value expected;
    int type;  // ADO type of the column
};

class JetLoadedValueTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(JetLoadedValueTest, ReadsWhatAccessStored) {
    const auto& c = GetParam();
    const std::string path = JetSample(c.file);
    if (path.empty()) GTEST_SKIP() << "shared Access file absent: " << c.file;
    const auto table = Load(path, c.table);
    ASSERT_TRUE(table);
    const std::size_t column = ColumnOf(*table, c.column);
    // Ends the test before At is called with a row the table does not have.
    ASSERT_LT(c.row, table->RowCount());
    EXPECT_EQ(table->At(c.row, column), c.expected);
    EXPECT_EQ(table->Fields()[column].type, c.type);
}

constexpr const char* kCalc = "real/V2010/calcFieldTestV2010.accdb";
constexpr const char* kExtDate = "real/V2019/extDateTestV2019.accdb";
using namespace adtype;

// These values do not rely on mdb-export, which misreads most of the columns here. Currency is
// given in ten-thousandths: 833333333 is 83333.3333 and -833 is -0.0833. LastFirstLen agrees with
// LastFirst in the same row, as "Wayne, Bruce" has 12 characters. Value() stands for Null. Row 5
// of DateExt expects 346 ms, the stored fraction .3456789 rounded.
INSTANTIATE_TEST_SUITE_P(
    RealFiles, JetLoadedValueTest,
    ::testing::Values(
        // Calculated columns, read with the type of their result.
        StoredCase{kCalc, "Table1", 0, "LastFirst", Value::Text("Wayne, Bruce"), kVarChar},
        StoredCase{kCalc, "Table1", 0, "LastFirstLen", Value::Int32(12), kInteger},
        StoredCase{kCalc, "Table1", 0, "MonthlySalary", Value::Money(Currency{833333333}),
                   kCurrency},
        StoredCase{kCalc, "Table1", 1, "MonthlySalary", Value::Money(Currency{-833}), kCurrency},
        StoredCase{kCalc, "Table1", 0, "IsRich", Value::Boolean(true), kBoolean},
        StoredCase{kCalc, "Table1", 1, "IsRich", Value::Boolean(false), kBoolean},
        StoredCase{kCalc, "Table1", 2, "AllNames", Value::Text("Doe, John=Doe, John"),
                   kLongVarChar},
        StoredCase{kCalc, "Table1", 3, "DecimalTest", Value::Dec(Decimal{"102030405060.654321"}),
                   kNumeric},
        StoredCase{kCalc, "Table1", 0, "BigNumTest",
                   Value::Dec(Decimal{"56505085819.42479129657228018"}), kNumeric},
        StoredCase{kCalc, "Table1", 2, "BigNumTest", Value::Dec(Decimal{"0"}), kNumeric},
        // A decimal column of 18 digits, exactly.
        StoredCase{kCalc, "Table1", 3, "Popularity", Value::Dec(Decimal{"102030405060.654321"}),
                   kNumeric},
        StoredCase{kCalc, "Table1", 1, "Popularity", Value::Dec(Decimal{"-36.2222"}), kNumeric},
        // The extended date/time, to the millisecond, also before 1900.
        StoredCase{kExtDate, "Table1", 0, "DateExt", When({2020, 6, 17}), kDBTimeStamp},
        StoredCase{kExtDate, "Table1", 2, "DateExt", When({2021, 6, 14, 12, 45, 0}), kDBTimeStamp},
        StoredCase{kExtDate, "Table1", 5, "DateExt", When({2021, 6, 14, 22, 45, 12, 346}),
                   kDBTimeStamp},
        StoredCase{kExtDate, "Table1", 6, "DateExt", When({1265, 6, 14, 12, 45, 0}), kDBTimeStamp},
        StoredCase{kExtDate, "Table1", 8, "DateExt", When({100, 6, 14, 12, 45, 0, 123}),
                   kDBTimeStamp},
        StoredCase{kExtDate, "Table1", 4, "DateExt", Value(), kDBTimeStamp},
        // A calculated date, and one whose expression gave Null.
        StoredCase{kExtDate, "Table1", 0, "DateNormalCalc", When({2020, 6, 17}), kDBTimeStamp},
        StoredCase{kExtDate, "Table1", 4, "DateNormalCalc", Value(), kDBTimeStamp},
        // GUIDs of a Jet 3 file.
        StoredCase{"real/V1997/testIndexCodesV1997.mdb", "Table13", 0, "data",
                   Value::Id(Guid{"{8E39276A-BCA8-4AC4-891E-49911D8438DD}"}), kGuid}),
    [](const auto& info) {
        // The name is made of column and row, as in "LastFirst_0", and must be unique. A second
        // file with a case for the same column and row would clash, since the file is not part of
        // the name.
        return std::string(info.param.column) + "_" + std::to_string(info.param.row);
    });

// A plain test may share the name of the parameterized suite, because those tests are registered
// with the prefix "RealFiles/".
TEST(JetLoadedValueTest, MarksCalculatedColumns) {
    const std::string path = JetSample(kCalc);
    if (path.empty()) GTEST_SKIP() << "shared Access file absent: " << kCalc;
    const auto table = Load(path, "Table1");
    ASSERT_TRUE(table);
    std::vector<std::string> calculated;
    for (std::size_t i = 0; i < table->Fields().size(); ++i) {
        if (table->Calculated(i)) calculated.push_back(table->Fields()[i].name);
    }
    // The order counts too: it is the order of the table's fields. These are the same 11 columns
    // that kKnownDifferences lists for this file as kCalculated. Popularity, an ordinary decimal
    // column, must not appear.
    EXPECT_EQ(calculated,
              (std::vector<std::string>{"LastFirst", "LastFirstLen", "MonthlySalary", "IsRich",
                                        "AllNames", "WeeklySalary", "SalaryTest", "BoolTest",
                                        "DecimalTest", "FloatTest", "BigNumTest"}));
    // A calculated Yes/No stores its result, which may be Null; its text is
    // as long as its definition allows, less the wrapping of the result.
    EXPECT_EQ(table->Fields()[ColumnOf(*table, "IsRich")].attributes, 116);
    EXPECT_EQ(table->Fields()[ColumnOf(*table, "LastFirst")].definedSize, 243);
}

// Jet 3 texts keep the bytes Windows-1252 leaves undefined as their C1
// controls: the phone number of a shipper, rewritten in place in a copy.
TEST(JetLoadedValueTest, KeepsJet3BytesWindows1252LeavesUndefined) {
    const std::string sample = JetSample("nwind.mdb");
    if (sample.empty()) GTEST_SKIP() << "shared Access sample absent: nwind.mdb";
    auto bytes = testing::ReadAll(sample);
    const std::string original = "(503) 555-9931";
    // As long as the original, 6 + 3 + 1 + 4 = 14 bytes, so no offset or length in the page has to
    // change. The literal is split because a hex escape takes in as many hex digits as follow:
    // "\x9D31" would be one escape.
    const std::string changed =
        "(503) \x81\x8D\x8F-\x90\x9D"
        "31";
    std::size_t found = 0;
    for (auto at = std::search(bytes.begin(), bytes.end(), original.begin(), original.end());
         at != bytes.end(); at = std::search(at, bytes.end(), original.begin(), original.end())) {
        // std::copy returns the position behind the new text, where the next search starts. The
        // number may occur more than once in the file, and each occurrence is changed, so it does
        // not matter which one the table reads.
        at = std::copy(changed.begin(), changed.end(), at);
        ++found;
    }
    // If the number were not found, the file would be unchanged and the comparison below would
    // fail for a misleading reason.
    ASSERT_GT(found, 0u);
    // Declared before the copy is loaded and kept to the end of the test, so the temporary folder
    // exists while Load reads from it.
    testing::JetScratch scratch;
    const auto table = Load(scratch.Write("nwind.mdb", bytes), "Shippers");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->At(2, ColumnOf(*table, "Phone")),
              Value::Text("(503) \u0081\u008D\u008F-\u0090\u009D31"));
    // The neighbouring field of the same row, which was not touched, shows that the record is
    // still read at its proper offsets.
    EXPECT_EQ(table->At(2, ColumnOf(*table, "CompanyName")), Value::Text("Federal Shipping"));
}

}  // namespace
}  // namespace feldwerk::data
