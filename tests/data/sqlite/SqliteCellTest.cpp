/*
 * Evaluates one SQL expression in an in-memory database and compares the Value read from that cell
 * with the expected one. The column type is handed in through FieldInfo rather than taken from a
 * table, so storage class and column type can be combined freely. Each case runs twice: through
 * ReadCell, and through ReadCellInto over values of other kinds. The last test goes the opposite
 * way, writing decimals with BindCell and comparing them with what SQLite makes of the same text.
 */
#include "data/sqlite/SqliteCell.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "data/values/DateTime.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {

// Stands outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches the namespace of Value itself.
static void PrintTo(const Value& v, std::ostream* os) {
    *os << "kind " << static_cast<int>(v.kind()) << " \"" << ToText(v) << "\"";
}

namespace {

// The label becomes part of the test name, so it must be unique within its suite and consist of
// letters and digits. The type is that of the column and need not match the storage class the
// expression yields.
struct CellCase {
    const char* label;
    const char* expression;  // SQL for the one cell
    int type;
    Value expected;
};

// Gives failures a readable form; GoogleTest would otherwise print the bytes of the struct.
void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.expression << " as type " << c.type;
}

// sqlite3_close refuses to close a connection that still has unfinalized statements. The database
// pointer is therefore declared before the statement pointer in each function, so that it is
// destroyed after it.
struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// The cell as ReadCell hands it out for a column of the given type.
Value ReadExpression(const std::string& expression, int type) {
    sqlite3* raw = nullptr;
    // EXPECT is used instead of ASSERT because ASSERT returns without a value, which a function
    // returning Value cannot do. SQLite can hand out a handle even when opening fails, so the
    // pointer is taken over whatever the result.
    EXPECT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT " + expression;
    EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db.get());
    const std::unique_ptr<sqlite3_stmt, StatementFinalizer> s(statement);
    EXPECT_EQ(sqlite3_step(s.get()), SQLITE_ROW);
    // The result is built while statement and database still exist; both go away after it, the
    // statement first.
    return ReadCell(s.get(), 0, FieldInfo{"c", type});
}

// The cell as ReadCellInto leaves it in a value that held `held` before.
Value ReadExpressionInto(const std::string& expression, int type, Value held) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT " + expression;
    EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    const std::unique_ptr<sqlite3_stmt, StatementFinalizer> s(statement);
    EXPECT_EQ(sqlite3_step(s.get()), SQLITE_ROW);
    // held is this function's own copy, so overwriting it leaves the caller's list of earlier
    // values as it was.
    ReadCellInto(s.get(), 0, FieldInfo{"c", type}, held);
    return held;
}

// The result of DateFromCivil is dereferenced unchecked, so the arguments must name a date and
// time that exist. Cases for impossible dates expect a text instead and do not come through here.
Value At(CivilTime t) {
    return Value::When(*DateFromCivil(t));
}

class ReadCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(ReadCellTest, ReadsTheNaturalKindOfTheColumnsType) {
    EXPECT_EQ(ReadExpression(GetParam().expression, GetParam().type), GetParam().expected);
}

// A row read again over the values of the last one: whatever a field held
// before, of its own kind or another, the cell reads the same.
TEST_P(ReadCellTest, ReadsTheSameIntoAValueThatHeldAnother) {
    const Value held[] = {
        Value::Null(),          Value::Text("ein längerer Text, der seinen Speicher behält"),
        Value::Int32(-7),       Value::Int64(1),
        Value::Boolean(true),   Value::Money({5}),
        Value::When({1.5}),     Value::Dec({"2.5"}),
        Value::Blob({1, 2, 3}), GetParam().expected};
    // Every round starts from an unused copy of one earlier value. The last entry is the expected
    // value itself, which covers reading a cell over an equal one.
    for (const Value& before : held) {
        // Names the kind held before, since the cell and the expected value are the same in each
        // round.
        SCOPED_TRACE(static_cast<int>(before.kind()));
        EXPECT_EQ(ReadExpressionInto(GetParam().expression, GetParam().type, before),
                  GetParam().expected);
    }
}

// CAST of a blob literal to TEXT keeps the bytes unchecked, which is how text that is not UTF-8
// gets into a cell. Such text is read as Latin-1: a final byte fc gives "ü", and a lone c3, which
// would begin a two-byte UTF-8 character, gives "Ã". A blob in a text column becomes text if its
// bytes are UTF-8, as 41 c3 a4 is, and stays a blob otherwise, as with 41 ff.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadCellTest,
    ::testing::Values(
        CellCase{"Ascii", "'ART-10000000'", adtype::kVarChar, Value::Text("ART-10000000")},
        CellCase{"Empty", "''", adtype::kVarChar, Value::Text("")},
        CellCase{"Utf8", "'Standardausführung'", adtype::kVarWChar,
                 Value::Text("Standardausführung")},
        CellCase{"Latin1AfterAWord", "CAST(x'537461726b7374726f6dfc' AS TEXT)", adtype::kVarChar,
                 Value::Text("Starkstromü")},
        CellCase{"Latin1AtTheStart", "CAST(x'c4726765720a' AS TEXT)", adtype::kLongVarChar,
                 Value::Text("Ärger\n")},
        CellCase{"CutOffUtf8", "CAST(x'41424344454647c3' AS TEXT)", adtype::kVarChar,
                 Value::Text("ABCDEFGÃ")},
        CellCase{"BlobOfUtf8", "x'41c3a4'", adtype::kVarChar, Value::Text("Aä")},
        CellCase{"BlobNotUtf8", "x'41ff'", adtype::kVarChar, Value::Blob({0x41, 0xFF})},
        CellCase{"NumberInATextColumn", "12", adtype::kVarChar, Value::Text("12")},
        CellCase{"Null", "NULL", adtype::kVarChar, Value::Null()}),
    [](const auto& info) { return info.param.label; });

// Text that names no real date comes back unchanged as text, so nothing in the file is lost.
// Numbers are Julian days, which begin at noon: 2453036.5 is midnight at the start of 1 February
// 2004. In a Value, days count from 30 December 1899 and the fraction adds time even to negative
// numbers, so -1.25 is one day before that, at 06:00.
INSTANTIATE_TEST_SUITE_P(
    Dates, ReadCellTest,
    ::testing::Values(CellCase{"StoredForm", "'2004-02-01 13:45:10'", adtype::kDBTimeStamp,
                               At({2004, 2, 1, 13, 45, 10})},
                      CellCase{"IsoWithFraction", "'2004-02-01T13:45:10.5'", adtype::kDBTimeStamp,
                               At({2004, 2, 1, 13, 45, 10, 500})},
                      CellCase{"StoredFormWithMilliseconds", "'2020-01-01 10:00:00.500'",
                               adtype::kDBTimeStamp, At({2020, 1, 1, 10, 0, 0, 500})},
                      CellCase{"BeforeTheEpoch", "'1899-12-29 06:00:00'", adtype::kDBTimeStamp,
                               Value::When({-1.25})},
                      CellCase{"GermanText", "'01.02.2004'", adtype::kDBTimeStamp,
                               At({2004, 2, 1})},
                      CellCase{"NoDayLikeIt", "'2004-02-30 00:00:00'", adtype::kDBTimeStamp,
                               Value::Text("2004-02-30 00:00:00")},
                      CellCase{"NoDate", "'bald'", adtype::kDBTimeStamp, Value::Text("bald")},
                      CellCase{"JulianDay", "2453036.5", adtype::kDBTimeStamp, At({2004, 2, 1})}),
    [](const auto& info) { return info.param.label; });

// A value that does not fit the column's natural kind keeps its content in another kind:
// 2147483648 is one above the 32-bit range and becomes Int64, and an infinite currency becomes
// Double. Money counts ten-thousandths in 64 bits, so 919999999999999.5 gives 9199999999999995000,
// still below the limit of about 9.22e18. For yes/no columns any number other than zero is true,
// including 0.5. 1900 was no leap year, and hour 24 is not accepted, so both stay text.
INSTANTIATE_TEST_SUITE_P(
    IntegersAndYesNo, ReadCellTest,
    ::testing::Values(
        CellCase{"Integer", "-42", adtype::kInteger, Value::Int32(-42)},
        CellCase{"IntegerLargest", "2147483647", adtype::kInteger, Value::Int32(2147483647)},
        CellCase{"IntegerSmallest", "-2147483648", adtype::kInteger, Value::Int32(-2147483647 - 1)},
        // Beyond 32 bits the file's value is kept, not cut.
        CellCase{"IntegerBeyond", "2147483648", adtype::kInteger, Value::Int64(2147483648)},
        CellCase{"IntegerBelow", "-2147483649", adtype::kInteger, Value::Int64(-2147483649)},
        CellCase{"IntegerNull", "NULL", adtype::kInteger, Value::Null()},
        CellCase{"YesNoOne", "1", adtype::kBoolean, Value::Boolean(true)},
        CellCase{"YesNoMinusOne", "-1", adtype::kBoolean, Value::Boolean(true)},
        CellCase{"YesNoZero", "0", adtype::kBoolean, Value::Boolean(false)},
        CellCase{"YesNoReal", "0.5", adtype::kBoolean, Value::Boolean(true)},
        CellCase{"YesNoRealZero", "0.0", adtype::kBoolean, Value::Boolean(false)},
        CellCase{"YesNoText", "'True'", adtype::kBoolean, Value::Boolean(true)},
        CellCase{"YesNoNull", "NULL", adtype::kBoolean, Value::Null()},
        CellCase{"CurrencyNull", "NULL", adtype::kCurrency, Value::Null()},
        CellCase{"CurrencyRealNotFinite", "1e999", adtype::kCurrency, Value::Double(HUGE_VAL)},
        CellCase{"CurrencyRealJustBelowTheLimit", "919999999999999.5", adtype::kCurrency,
                 Value::Money({9199999999999995000})},
        CellCase{"DateNull", "NULL", adtype::kDBTimeStamp, Value::Null()},
        CellCase{"DateOnly", "'2004-02-01'", adtype::kDBTimeStamp, At({2004, 2, 1})},
        CellCase{"DateWithT", "'2004-02-01T13:45:10'", adtype::kDBTimeStamp,
                 At({2004, 2, 1, 13, 45, 10})},
        CellCase{"DateFebruary29InALeapYear", "'2000-02-29 23:59:59'", adtype::kDBTimeStamp,
                 At({2000, 2, 29, 23, 59, 59})},
        CellCase{"DateFebruary29OtherYear", "'1900-02-29 00:00:00'", adtype::kDBTimeStamp,
                 Value::Text("1900-02-29 00:00:00")},
        CellCase{"DateHour24", "'2004-02-01 24:00:00'", adtype::kDBTimeStamp,
                 Value::Text("2004-02-01 24:00:00")}),
    [](const auto& info) { return info.param.label; });

// Currency is rounded to ten-thousandths: 0.37 gives 3700, 0.00015 is 1.5 of them and gives 2, and
// the tiny remainder of 0.1 + 0.2 - 0.3 gives 0. 1e15 would need 1e19 ten-thousandths, more than
// 64 bits hold, and stays a Double. Decimals lose trailing zeros and the sign of zero, so "1.10"
// reads as "1.1". A GUID gains braces and capital letters, while a text too short to be one stays
// text.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ReadCellTest,
    ::testing::Values(
        CellCase{"CurrencyReal", "0.37", adtype::kCurrency, Value::Money({3700})},
        CellCase{"CurrencyRealNotExact", "0.30000000000000004", adtype::kCurrency,
                 Value::Money({3000})},
        CellCase{"CurrencyRealTie", "0.00015", adtype::kCurrency, Value::Money({2})},
        // A residue another program left: read as zero, not refused.
        CellCase{"CurrencyRealResidue", "0.1 + 0.2 - 0.3", adtype::kCurrency, Value::Money({0})},
        CellCase{"CurrencyRealRoundLarge", "1e12", adtype::kCurrency,
                 Value::Money({10000000000000000})},
        CellCase{"CurrencyRealNegative", "-1234.5678", adtype::kCurrency,
                 Value::Money({-12345678})},
        CellCase{"CurrencyRealTooLarge", "1e15", adtype::kCurrency, Value::Double(1e15)},
        CellCase{"CurrencyInteger", "12", adtype::kCurrency, Value::Money({120000})},
        CellCase{"CurrencyText", "'12.3456'", adtype::kCurrency, Value::Money({123456})},
        CellCase{"CurrencyNoNumber", "'zwölf'", adtype::kCurrency, Value::Text("zwölf")},
        CellCase{"NumericText", "'1.10'", adtype::kNumeric, Value::Dec({"1.1"})},
        CellCase{"NumericBlob", "x'2d302e3530'", adtype::kNumeric, Value::Dec({"-0.5"})},
        // A real in a NUMERIC column reads as its decimal, however small or large.
        CellCase{"NumericRealSmall", "1e-06", adtype::kNumeric, Value::Dec({"0.000001"})},
        CellCase{"NumericRealLarge", "1.5e20", adtype::kNumeric,
                 Value::Dec({"150000000000000000000"})},
        CellCase{"NumericRealNegativeZero", "-0.0", adtype::kNumeric, Value::Dec({"0"})},
        CellCase{"GuidText", "'6f9619ff-8b86-d011-b42d-00c04fc964ff'", adtype::kGuid,
                 Value::Id({"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"})},
        CellCase{"GuidNoGuid", "'6f9619ff'", adtype::kGuid, Value::Text("6f9619ff")}),
    [](const auto& info) { return info.param.label; });

// A decimal is stored as SQLite stores the decimal's text in a NUMERIC
// column, integer or real, never as bytes, and reads back as the decimal of
// what was stored. Beyond 15 to 17 digits a real cannot keep every digit.
TEST(BindCellTest, ADecimalIsStoredAsSqlitesNumericAffinityStoresIt) {
    // The pairs around 9223372036854775807 mark the edge of SQLite's 64-bit integers: one more is
    // stored as a real. That real is exactly 2 to the power of 63 and so reads back unchanged,
    // whereas 12345678901234567890 falls between two doubles and comes back as the nearer one,
    // ending in 7168.
    const struct {
        const char* decimal;
        const char* storage;  // typeof() of the stored cell
        const char* readBack;
    } cases[] = {
        {"0.000001", "real", "0.000001"},
        {"12.5", "real", "12.5"},
        {"0.30000000000000004", "real", "0.30000000000000004"},
        {"3", "integer", "3"},
        {"0", "integer", "0"},
        {"-9223372036854775808", "integer", "-9223372036854775808"},
        {"9223372036854775807", "integer", "9223372036854775807"},
        {"9223372036854775808", "real", "9223372036854775808"},
        {"102030405060.654321", "real", "102030405060.65433"},
        {"12345678901234567890", "real", "12345678901234567168"},
        {"-0.0000000000000000000000000001", "real", "-0.0000000000000000000000000001"},
    };
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
    // Both columns have the same declaration and hence the same NUMERIC affinity; x takes what
    // BindCell binds and y takes the plain text. Their storage classes can then be compared within
    // one row.
    ASSERT_EQ(sqlite3_exec(db.get(), "CREATE TABLE t (x DECIMAL(20,6), y DECIMAL(20,6));", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const FieldInfo column{"x", adtype::kNumeric};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimal);
        // The SELECT below has no condition and reads the first row, so the row of the previous
        // case has to be gone.
        ASSERT_EQ(sqlite3_exec(db.get(), "DELETE FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* raw_insert = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db.get(), "INSERT INTO t VALUES (?1, ?2)", -1, &raw_insert, nullptr),
            SQLITE_OK);
        const std::unique_ptr<sqlite3_stmt, StatementFinalizer> insert(raw_insert);
        // Parameters are counted from 1, matching ?1, while the column index given to ReadCell
        // further down starts at 0.
        BindCell(insert.get(), 1, Value::Dec({c.decimal}), column);
        // The same text given to SQLite itself.
        sqlite3_bind_text(insert.get(), 2, c.decimal, -1, SQLITE_STATIC);
        // SQLITE_STATIC tells SQLite not to copy the bound text, so it must stay in place up to
        // this step; the string literals of the case table do.
        ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);

        sqlite3_stmt* raw_select = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT x, typeof(x), typeof(y) FROM t", -1,
                                     &raw_select, nullptr),
                  SQLITE_OK);
        const std::unique_ptr<sqlite3_stmt, StatementFinalizer> select(raw_select);
        ASSERT_EQ(sqlite3_step(select.get()), SQLITE_ROW);
        // The text belongs to the statement, so a copy is kept for the two comparisons.
        const std::string storage =
            reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
        EXPECT_EQ(storage, c.storage);
        // Checks against SQLite's own choice for column y, not just against the table above, so an
        // error in the expected storage class would show too.
        EXPECT_EQ(storage, reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 2)));
        const Value read = ReadCell(select.get(), 0, column);
        EXPECT_EQ(read, Value::Dec({c.readBack})) << ToText(read);
    }
}

}  // namespace
}  // namespace feldwerk::data
