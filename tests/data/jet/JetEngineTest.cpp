// The jet engine on the shared Access samples, through EngineConnection:
// catalogue, field descriptions, exact values, queries, and refused writes.
#include "data/jet/JetEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JetFixture.h"
#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

using testing::JetSample;

// One sample for each file format: nwind.mdb is Jet 3, DateTestDatabase.mdb is Jet 4 and
// ASampleDatabase.accdb is ACE. Dropping the cases of one file leaves its format untested here.
constexpr const char* kNwind = "nwind.mdb";
constexpr const char* kDates = "DateTestDatabase.mdb";
constexpr const char* kAce = "ASampleDatabase.accdb";

// A macro and not a function, because GTEST_SKIP has to return from the test body itself. It
// declares two variables in the caller's scope: with db as var they are db and dbPath, and
// JetWriteTest needs dbPath for the expected message. As it expands to several statements, it must
// stand at block level, not as the body of an if without braces.
#define OPEN_SAMPLE_OR_SKIP(var, file)                                              \
    const std::string var##Path = JetSample(file);                                  \
    if (var##Path.empty()) GTEST_SKIP() << "shared Access sample absent: " << file; \
    auto var = OpenJetDatabase(OpenRequest{var##Path, "", false})

sql::Condition Where(std::string column, sql::Condition::Op op, sql::Literal::Kind kind,
                     std::string text) {
    return sql::Condition{std::move(column), op, sql::Literal{kind, std::move(text)}};
}
sql::Condition Equals(std::string column, std::string text) {
    return Where(std::move(column), sql::Condition::Op::Equal, sql::Literal::Kind::Text,
                 std::move(text));
}
// The number travels as text, so a case decides its exact spelling: "1.5E-1", "5E+0" and
// "2147483648" reach the engine as written, with no C++ formatting in between.
sql::Condition EqualsNumber(std::string column, std::string number) {
    return Where(std::move(column), sql::Condition::Op::Equal, sql::Literal::Kind::Number,
                 std::move(number));
}
sql::Condition Like(std::string column, std::string pattern) {
    return Where(std::move(column), sql::Condition::Op::Like, sql::Literal::Kind::Text,
                 std::move(pattern));
}
// Sets neither a kind nor a column list. The statement keeps its default kind, which JetQueryTest
// treats as a query for records, and Count below overwrites it.
sql::Statement Select(std::string table, std::vector<sql::Condition> where = {}) {
    sql::Statement s;
    s.table = std::move(table);
    s.where = std::move(where);
    return s;
}

// Finds the field by its exact, case-sensitive name and reads it from the given row. The row must
// exist, so callers assert RowCount first.
Value Column(Cursor& cursor, std::size_t row, const std::string& name) {
    const auto& fields = cursor.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name) return cursor.Read(row, i);
    }
    // Without this failure a misspelt column would pass unnoticed wherever Null is expected, since
    // the Value() returned below is also the expected value of those cases. FAIL cannot be used
    // here, as it returns void and this function returns a Value.
    ADD_FAILURE() << "no field " << name;
    return Value();
}

// --- catalogue ---------------------------------------------------------------

struct CatalogCase {
    const char* file;
    std::vector<std::string> tables;                          // every "TABLE", in order
    std::vector<std::pair<std::string, std::string>> others;  // name, type ("" = not listed)
};

class JetCatalogTest : public ::testing::TestWithParam<CatalogCase> {};

TEST_P(JetCatalogTest, ListsUserTablesSystemTablesAndQueries) {
    const auto& c = GetParam();
    OPEN_SAMPLE_OR_SKIP(db, c.file);
    const auto list = db->Tables();
    std::vector<std::string> tables;
    for (const auto& entry : list) {
        if (entry.type == "TABLE") tables.push_back(entry.name);
    }
    // Compares the whole list, so a missing, extra or reordered user table fails. System tables
    // and queries were filtered out above and may stand anywhere between them.
    EXPECT_EQ(tables, c.tables);
    for (const auto& [name, type] : c.others) {
        auto found = std::find_if(list.begin(), list.end(),
                                  [&](const TableEntry& e) { return e.name == name; });
        // An entry that is not found counts as an empty type, which lets one comparison serve both
        // kinds of case: "Invoices" must be listed as VIEW, while "~sq_ffrmAssetInventory" must
        // not be listed at all. The test for end also keeps the iterator from being dereferenced
        // when nothing was found.
        EXPECT_EQ(found == list.end() ? std::string() : found->type, type) << name;
    }
}

// The table names are in the order the engine returns them, which is not alphabetical. Names are
// compared byte for byte, so "Umsätze" only matches while this source file keeps the encoding the
// engine uses for its strings. The f_..._Data entry shows that a system table need not have a name
// beginning with MSys.
INSTANTIATE_TEST_SUITE_P(
    Samples, JetCatalogTest,
    ::testing::Values(CatalogCase{kNwind,
                                  {"Order Details", "Orders", "Products", "Shippers", "Categories",
                                   "Customers", "Employees", "Suppliers", "Umsätze"},
                                  {{"MSysObjects", "SYSTEM TABLE"},
                                   {"MSysAccessObjects", "SYSTEM TABLE"},
                                   {"Invoices", "VIEW"},
                                   {"Quarterly Orders by Product", "VIEW"}}},
                      CatalogCase{kDates,
                                  {"DateTest"},
                                  {{"MSysNavPaneGroups", "SYSTEM TABLE"},
                                   {"f_75A72A8786B149369D90EB962DAB8A2C_Data", "SYSTEM TABLE"}}},
                      CatalogCase{kAce,
                                  {"Asset Items"},
                                  {{"MSysComplexColumns", "SYSTEM TABLE"},
                                   {"qryGSTCalculations", "VIEW"},
                                   {"~sq_ffrmAssetInventory", ""}}}));

// --- field descriptions --------------------------------------------------------

struct FieldsCase {
    const char* file;
    const char* table;
    std::vector<FieldInfo> fields;
};

// Keeps the expected rows short. The order is name, type, attributes, size; autoNumber is false
// unless given, and in the cases below only EmployeeID and ProductID set it.
FieldInfo F(const char* name, int type, long attributes, long size, bool autoNumber = false) {
    return FieldInfo{name, type, attributes, size, autoNumber};
}

class JetFieldsTest : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(JetFieldsTest, ReportsTypeAttributesAndDefinedSize) {
    const auto& c = GetParam();
    OPEN_SAMPLE_OR_SKIP(db, c.file);
    auto cursor = db->Execute(Select(c.table));
    const auto& fields = cursor->Fields();
    // Has to be an ASSERT: the loop below indexes c.fields with the cursor's field count and would
    // run past its end if the cursor had more fields.
    ASSERT_EQ(fields.size(), c.fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i], c.fields[i]) << i;
}

using namespace adtype;
// Fields are listed in the order the cursor gives them, as they are compared by index. Text fields
// expect their defined length as size, for example 20 for LastName, while memo and OLE fields
// expect 0. Attributes differ within one type too: LastName has 4 and Title has 100, though both
// are kVarChar.
INSTANTIATE_TEST_SUITE_P(
    Samples, JetFieldsTest,
    ::testing::Values(
        FieldsCase{kNwind,
                   "Employees",
                   {F("EmployeeID", kInteger, 16, 4, true), F("LastName", kVarChar, 4, 20),
                    F("FirstName", kVarChar, 4, 10), F("Title", kVarChar, 100, 30),
                    F("TitleOfCourtesy", kVarChar, 100, 25), F("BirthDate", kDBTimeStamp, 116, 16),
                    F("HireDate", kDBTimeStamp, 116, 16), F("Address", kVarChar, 100, 60),
                    F("City", kVarChar, 100, 15), F("Region", kVarChar, 100, 15),
                    F("PostalCode", kVarChar, 100, 10), F("Country", kVarChar, 100, 15),
                    F("HomePhone", kVarChar, 100, 24), F("Extension", kVarChar, 100, 4),
                    F("Photo", kLongVarBinary, 228, 0), F("Notes", kLongVarChar, 228, 0),
                    F("ReportsTo", kInteger, 116, 4)}},
        FieldsCase{kNwind,
                   "Products",
                   {F("ProductID", kInteger, 16, 4, true), F("ProductName", kVarChar, 4, 40),
                    F("SupplierID", kInteger, 116, 4), F("CategoryID", kInteger, 116, 4),
                    F("QuantityPerUnit", kVarChar, 100, 20), F("UnitPrice", kCurrency, 116, 8),
                    F("UnitsInStock", kSmallInt, 116, 2), F("UnitsOnOrder", kSmallInt, 116, 2),
                    F("ReorderLevel", kSmallInt, 116, 2), F("Discontinued", kBoolean, 20, 2)}},
        FieldsCase{kDates,
                   "DateTest",
                   {F("IDCol", kInteger, 116, 4), F("DateTimeCol", kDBTimeStamp, 116, 16),
                    F("DateCol", kDBTimeStamp, 116, 16), F("TimeCol", kDBTimeStamp, 116, 16),
                    F("LongTextCol", kLongVarChar, 228, 0), F("ShortTextCol", kVarChar, 100, 255)}},
        FieldsCase{kAce,
                   "Asset Items",
                   {F("Asset No", kVarChar, 100, 5), F("Asset Category", kVarChar, 100, 20),
                    F("Make", kVarChar, 100, 25), F("Model", kVarChar, 100, 25),
                    F("Description", kVarChar, 100, 40), F("Owner", kVarChar, 100, 20),
                    F("Serial No", kVarChar, 100, 15), F("Acquired", kDBTimeStamp, 116, 16),
                    F("Cost", kCurrency, 116, 8), F("Warranty", kInteger, 116, 4),
                    F("Tax Scale", kVarChar, 100, 1), F("Supplier No", kVarChar, 100, 5),
                    F("Comments", kLongVarChar, 228, 0)}}));

// --- values ------------------------------------------------------------------

struct ValueCase {
    const char* file;
    const char* table;
    // Must match exactly one record, or the test stops before reading. Its literal follows the
    // type of the key field: EqualsNumber for EmployeeID, but Equals for "Asset No", which is a
    // text field even though it holds digits.
    sql::Condition key;
    const char* column;
    Value expected;
};

class JetValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(JetValueTest, ReadsTheStoredValueExactly) {
    const auto& c = GetParam();
    OPEN_SAMPLE_OR_SKIP(db, c.file);
    auto cursor = db->Execute(Select(c.table, {c.key}));
    ASSERT_EQ(cursor->RowCount(), 1u);
    EXPECT_EQ(Column(*cursor, 0, c.column), c.expected);
}

// Compared character by character with the stored memo, so the two spaces after each sentence and
// the space at the end of the first literal belong to the value. Rewrapping the text must keep
// them.
const char* const kDavolioNotes =
    "Education includes a BA in psychology from Colorado State University in 1970.  She also "
    "completed \"The Art of the Cold Call.\"  Nancy is a member of Toastmasters International.";

// Currency is given in ten-thousandths: 213500 is 21.35 and 19955000 is 1995.50. Dates are day
// numbers counted from 30 December 1899: 17875 is 8 December 1948, 2958101 is 1 January 9999, and
// negative numbers lie before the start, so -728 is 1 January 1898 and -463126 is 1 January 632.
// Integers are built in the width of their field, Int16 for UnitsInStock and Int32 for Warranty.
// Value() stands for Null.
INSTANTIATE_TEST_SUITE_P(
    Samples, JetValueTest,
    ::testing::Values(
        // Jet 3: texts with line breaks, memo, dates, currency, Yes/No, Null.
        ValueCase{kNwind, "Employees", EqualsNumber("EmployeeID", "1"), "EmployeeID",
                  Value::Int32(1)},
        ValueCase{kNwind, "Employees", EqualsNumber("EmployeeID", "1"), "Address",
                  Value::Text("507 - 20th Ave. E.\r\nApt. 2A")},
        ValueCase{kNwind, "Employees", EqualsNumber("EmployeeID", "1"), "BirthDate",
                  Value::When(Date{17875})},
        ValueCase{kNwind, "Employees", EqualsNumber("EmployeeID", "1"), "Notes",
                  Value::Text(kDavolioNotes)},
        ValueCase{kNwind, "Employees", EqualsNumber("EmployeeID", "2"), "ReportsTo", Value()},
        ValueCase{kNwind, "Umsätze", EqualsNumber("OrderID", "10331"), "Freight",
                  Value::Money(Currency{101900})},
        ValueCase{kNwind, "Umsätze", EqualsNumber("OrderID", "10331"), "ShipName",
                  Value::Text("Bon app'")},
        ValueCase{kNwind, "Umsätze", EqualsNumber("OrderID", "10332"), "ShipCity",
                  Value::Text("Montréal")},
        ValueCase{kNwind, "Umsätze", EqualsNumber("OrderID", "10331"), "ShipRegion", Value()},
        ValueCase{kNwind, "Products", EqualsNumber("ProductID", "1"), "Discontinued",
                  Value::Boolean(false)},
        ValueCase{kNwind, "Products", EqualsNumber("ProductID", "5"), "Discontinued",
                  Value::Boolean(true)},
        ValueCase{kNwind, "Products", EqualsNumber("ProductID", "5"), "UnitPrice",
                  Value::Money(Currency{213500})},
        ValueCase{kNwind, "Products", EqualsNumber("ProductID", "5"), "UnitsInStock",
                  Value::Int16(0)},
        // Jet 4: dates in the year 9999, before 1900 and before 1000; memo with CR LF.
        ValueCase{kDates, "DateTest", EqualsNumber("IDCol", "2"), "DateTimeCol",
                  Value::When(Date{2958101})},
        ValueCase{kDates, "DateTest", EqualsNumber("IDCol", "3"), "DateTimeCol",
                  Value::When(Date{-728})},
        ValueCase{kDates, "DateTest", EqualsNumber("IDCol", "4"), "DateTimeCol",
                  Value::When(Date{-463126})},
        ValueCase{kDates, "DateTest", EqualsNumber("IDCol", "6"), "LongTextCol",
                  Value::Text("New line\r\nin field")},
        ValueCase{kDates, "DateTest", EqualsNumber("IDCol", "2"), "ShortTextCol",
                  Value::Text("Year 1999")},
        // ACE.
        ValueCase{kAce, "Asset Items", Equals("Asset No", "30050"), "Cost",
                  Value::Money(Currency{19955000})},
        ValueCase{kAce, "Asset Items", Equals("Asset No", "30050"), "Acquired",
                  Value::When(Date{35675})},
        ValueCase{kAce, "Asset Items", Equals("Asset No", "30050"), "Warranty", Value::Int32(12)},
        ValueCase{kAce, "Asset Items", Equals("Asset No", "30050"), "Make",
                  Value::Text("GEO Rocket")},
        ValueCase{kAce, "Asset Items", Equals("Asset No", "30050"), "Comments", Value()}));

TEST(JetOleValueTest, ReadsAnOleObjectSpanningSeveralPagesInFull) {
    OPEN_SAMPLE_OR_SKIP(db, kNwind);
    auto cursor = db->Execute(Select("Employees", {EqualsNumber("EmployeeID", "1")}));
    ASSERT_EQ(cursor->RowCount(), 1u);
    // Held in a local variable so that the reference taken from it below has an owner until the
    // end of the test.
    const Value photo = Column(*cursor, 0, "Photo");
    ASSERT_EQ(photo.kind(), Value::Kind::Bytes);
    const Bytes& bytes = photo.AsBytes();
    // At 2048 bytes a Jet 3 page, 21626 bytes need at least eleven pages. The ASSERT also guards
    // the iterator arithmetic below, which needs at least four bytes. Checking both ends shows
    // that the first piece starts in the right place and the last one was not cut off.
    ASSERT_EQ(bytes.size(), 21626u);  // more than one page and more than libmdb's bind buffer
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x15, 0x1c, 0x2f, 0x00}));
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0x82, 0xad, 0x05, 0xfe}));
}

// --- queries -------------------------------------------------------------------

struct QueryCase {
    const char* file;
    sql::Statement statement;
    // For Select the number of records the cursor holds, for Count the value in its single record.
    std::size_t rows;
};

// Reuses Select and then turns the statement into a count. With no alias given the result column
// gets the default name that CountsUnderTheAliasOrTheAccessDefaultName checks.
sql::Statement Count(std::string table, std::vector<sql::Condition> where = {},
                     std::string alias = {}) {
    auto s = Select(std::move(table), std::move(where));
    s.kind = sql::Statement::Kind::Count;
    s.countAlias = std::move(alias);
    return s;
}

class JetQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(JetQueryTest, FindsTheMatchingRecords) {
    const auto& c = GetParam();
    OPEN_SAMPLE_OR_SKIP(db, c.file);
    auto cursor = db->Execute(c.statement);
    if (c.statement.kind == sql::Statement::Kind::Count) {
        // A count gives one record even when nothing matches: the case with ProductID 2147483648
        // expects one record holding 0, not an empty cursor.
        ASSERT_EQ(cursor->RowCount(), 1u);
        EXPECT_EQ(cursor->Read(0, 0), Value::Int32(static_cast<std::int32_t>(c.rows)));
    } else {
        EXPECT_EQ(cursor->RowCount(), c.rows);
    }
}

// Several cases differ from the stored text only in case, for table names and for values, and
// "UMSÄTZE" and "MONTRÉAL" extend this to letters outside ASCII. Two conditions must both hold.
// 1.5E-1 has to find the discounts of 0.15, and 2147483648, one more than a 32-bit integer can
// hold, must find nothing instead of wrapping round or failing. "INF" is a text literal against a
// numeric column and must also find nothing.
INSTANTIATE_TEST_SUITE_P(
    Samples, JetQueryTest,
    ::testing::Values(
        QueryCase{kAce, Count("Asset Items"), 65}, QueryCase{kAce, Select("Asset Items"), 65},
        QueryCase{kAce, Count("asset items", {Equals("Asset Category", "office furniture")}), 29},
        QueryCase{kAce, Select("Asset Items", {Equals("Asset No", "30050")}), 1},
        QueryCase{kAce, Select("Asset Items", {Equals("Asset No", "99999")}), 0},
        QueryCase{kAce, Count("Asset Items", {Like("Asset Category", "computer%")}), 25},
        QueryCase{kAce,
                  Select("Asset Items",
                         {Equals("Asset Category", "Computer Hardware"), Like("Make", "GEO%")}),
                  12},
        QueryCase{kNwind, Count("Umsätze"), 830},
        QueryCase{kNwind, Select("UMSÄTZE", {Equals("CustomerID", "bonap")}), 17},
        QueryCase{
            kNwind,
            Select("Umsätze", {Equals("CustomerID", "LILAS"), EqualsNumber("EmployeeID", "3")}), 3},
        QueryCase{kNwind, Select("Umsätze", {Equals("ShipCity", "MONTRÉAL")}), 13},
        QueryCase{kNwind, Count("Umsätze", {Like("ShipName", "%ère%")}), 24},
        QueryCase{kNwind, Count("Employees", {Like("Notes", "%Toastmasters%")}), 1},
        QueryCase{kDates, Count("DateTest"), 6},
        // Numbers as the key query writes them at the edges: with an
        // exponent, beyond 32 bits, an infinity as its text.
        QueryCase{kNwind, Count("Order Details", {EqualsNumber("Discount", "1.5E-1")}), 157},
        QueryCase{kNwind, Count("Products", {EqualsNumber("UnitPrice", "1.8E+1")}), 4},
        QueryCase{kNwind, Select("Products", {EqualsNumber("ProductID", "5E+0")}), 1},
        QueryCase{kNwind, Count("Products", {EqualsNumber("ProductID", "2147483648")}), 0},
        QueryCase{kNwind, Count("Order Details", {Equals("Discount", "INF")}), 0}));

// Plain tests under the same suite name as the parameterised ones. GoogleTest lists those as
// Samples/JetQueryTest, so a filter on JetQueryTest.* runs only the plain ones.
TEST(JetQueryTest, CountsUnderTheAliasOrTheAccessDefaultName) {
    OPEN_SAMPLE_OR_SKIP(db, kAce);
    EXPECT_EQ(db->Execute(Count("Asset Items", {}, "Anzahl"))->Fields().at(0).name, "Anzahl");
    EXPECT_EQ(db->Execute(Count("Asset Items"))->Fields().at(0).name, "Expr1000");
}

TEST(JetQueryTest, RecordsComeInTheOrderAccessStoredThemNotInAnIndexOrder) {
    // Orders is stored from order 10330 on; its primary key and its index on
    // CustomerID would each begin elsewhere.
    OPEN_SAMPLE_OR_SKIP(db, kNwind);
    // The second statement puts a condition on the indexed CustomerID, where reading through the
    // index would be tempting. Both must begin with the same three records.
    for (const auto& statement : {Select("Orders"), Select("Orders", {Like("CustomerID", "%")})}) {
        auto rows = db->Execute(statement);
        ASSERT_GE(rows->RowCount(), 3u);
        EXPECT_EQ(Column(*rows, 0, "OrderID"), Value::Int32(10330));
        EXPECT_EQ(Column(*rows, 1, "OrderID"), Value::Int32(10331));
        EXPECT_EQ(Column(*rows, 2, "OrderID"), Value::Int32(10332));
    }
}

// Takes each OrderID from a full read and looks it up again with a condition, so a key that the
// lookup misses or finds twice is noticed. The outer cursor stays open during the inner queries,
// which means two cursors share one database here. Field 0 of the table has to be OrderID. An
// empty table would pass, but the count of 830 in the cases above rules that out.
TEST(JetQueryTest, LooksUpEveryKeyOfATable) {
    OPEN_SAMPLE_OR_SKIP(db, kNwind);
    auto all = db->Execute(Select("Umsätze"));
    for (std::size_t row = 0; row < all->RowCount(); ++row) {
        const Value id = all->Read(row, 0);
        auto one =
            db->Execute(Select("Umsätze", {EqualsNumber("OrderID", std::to_string(id.AsInt32()))}));
        // Stops at the first key that fails and prints it, instead of reporting hundreds of them.
        ASSERT_EQ(one->RowCount(), 1u) << id.AsInt32();
        EXPECT_EQ(one->Read(0, 0), id);
    }
}

// --- errors ------------------------------------------------------------------------

struct ErrorCase {
    // Becomes the last part of the test's name through the lambda below, so it must be unique and
    // consist of letters and digits, as GoogleTest requires.
    const char* name;
    sql::Statement statement;
    long number;
};

class JetStatementErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JetStatementErrorTest, RefusesWithTheNumber) {
    const auto& c = GetParam();
    OPEN_SAMPLE_OR_SKIP(db, kNwind);
    try {
        // The error has to come from Execute itself, not from a later read of the cursor. FAIL
        // reports and returns without throwing, so the handler below does not see it. An exception
        // of another type escapes the handler, and GoogleTest reports it as a failure.
        db->Execute(c.statement);
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), c.number) << e.Description();
    }
}

// Uses a table that exists, so the refusal cannot be put down to a missing one. Shared by the
// error cases and by JetWriteTest.
sql::Statement Insert() {
    sql::Statement s;
    s.kind = sql::Statement::Kind::Insert;
    s.table = "Shippers";
    s.columns = {"CompanyName"};
    s.values = {sql::Literal{sql::Literal::Kind::Text, "Neu"}};
    return s;
}

// Invoices is in the catalogue as a VIEW, yet selecting from it must give the same number as a
// table that does not exist. All statements run against nwind.mdb.
INSTANTIATE_TEST_SUITE_P(
    Nwind, JetStatementErrorTest,
    ::testing::Values(ErrorCase{"MissingTable", Select("Gibt es nicht"), errc::kNoSuchTable},
                      ErrorCase{"SavedQuery", Select("Invoices"), errc::kNoSuchTable},
                      ErrorCase{"MissingColumn", Select("Shippers", {Equals("Nope", "x")}),
                                errc::kItemNotFound},
                      ErrorCase{"Insert", Insert(), errc::kReadOnly}),
    [](const auto& info) { return std::string(info.param.name); });

// A file opened for reading is never written.
TEST(JetWriteTest, RefusesEveryWriteWithTheReadOnlyError) {
    OPEN_SAMPLE_OR_SKIP(db, kNwind);
    EXPECT_TRUE(db->ReadOnly());
    auto cursor = db->Execute(Select("Shippers"));
    ASSERT_GT(cursor->RowCount(), 0u);
    const Value before = cursor->Read(0, 1);
    // Runs one write and expects the refusal with its number and full text. A write that goes
    // through is recorded with ADD_FAILURE, which does not end the test, so the remaining ways to
    // write are still tried. The message is compared in full and names the path in both languages.
    auto expectReadOnly = [&](auto&& write) {
        try {
            write();
            ADD_FAILURE() << "write accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.Number(), errc::kReadOnly);
            EXPECT_EQ(e.Description(), "Die Datenbank '" + dbPath +
                                           "' ist nur zum Lesen geöffnet / The database '" +
                                           dbPath + "' is opened for reading only");
        }
    };
    // Three ways to write are tried: changing a record and adding one through the cursor, and an
    // INSERT statement through the database. The pairs hold a field index and the new value; index
    // 1 is the field kept in before.
    expectReadOnly([&] { cursor->Update(0, {{1, Value::Text("Neu")}}); });
    expectReadOnly([&] { cursor->Append({{1, Value::Text("Neu")}}); });
    expectReadOnly([&] { db->Execute(Insert()); });
    // The cursor that was open during the attempts must be unchanged too: the count would show an
    // added record, and the value in the next line a changed one.
    EXPECT_EQ(cursor->RowCount(), 3u);
    EXPECT_EQ(cursor->Read(0, 1), before);
}

}  // namespace
}  // namespace feldwerk::data
