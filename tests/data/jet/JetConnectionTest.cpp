// The jet engine behind the program's own objects: Connection opens an Access
// file by its content, Recordset runs the Access SQL the program writes.
#include "data/jet/JetConnection.h"

#include <gtest/gtest.h>

#include "ErrorOf.h"

#include "JetFixture.h"
#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"
#include "data/values/ConnectionString.h"
#include "data/values/DataError.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

using testing::JetSample;

using feldwerk::testing::ErrorOf;

// Opens sample databases through Connection and checks what Recordset and OpenSchema then report.
// The parameterised test takes its statements from a table of these cases; the others cover
// refused writes, a damaged catalogue and a password. Each test first asks JetSample for its file
// and is skipped when the path comes back empty. The tests that alter a file do so on a scratch
// copy, so the shared sample stays as it was. Expected failures are compared as error numbers
// through ErrorOf, where 0 stands for success.
struct SqlCase {
    const char* file;
    const char* sql;
    std::size_t records;
    const char* firstValue;  // first field of the first record, as text; "" to skip
};

class JetConnectionTest : public ::testing::TestWithParam<SqlCase> {};

TEST_P(JetConnectionTest, RunsTheProgramsStatements) {
    const auto& c = GetParam();
    const std::string path = JetSample(c.file);
    if (path.empty()) GTEST_SKIP() << "shared Access sample absent: " << c.file;
    Connection con;
    con.Open(BuildConnectionString(path, FolderOf(path), ""));
    EXPECT_TRUE(con.ReadOnly());
    Recordset rs;
    // The text may be a bare table name in brackets or a whole SELECT; both go through the same
    // Open.
    rs.Open(std::string(c.sql), &con, kOpenDynamic, kLockOptimistic, 0);
    EXPECT_EQ(rs.RecordCount(), c.records);
    if (*c.firstValue != '\0') {
        ASSERT_FALSE(rs.Eof());
        const Value v = rs.GetFields().Item(0).GetValue();
        // Text is compared as it stands, any other kind through its integer value, so a case's
        // first field has to be text or a whole number: a count of 65 becomes "65".
        EXPECT_EQ(v.kind() == Value::Kind::Text ? v.AsText() : std::to_string(v.IntegerValue()),
                  c.firstValue);
    }
}

// A count gives one record whose first value is the count itself, hence 1 and "12" for the LIKE
// case. The date literal is month first: 08/16/1994 is 16 August.
INSTANTIATE_TEST_SUITE_P(
    Samples, JetConnectionTest,
    ::testing::Values(
        SqlCase{"ASampleDatabase.accdb", "[Asset Items]", 65, "30050"},
        SqlCase{"ASampleDatabase.accdb", "SELECT COUNT(*) as [Anzahl] FROM [Asset Items];", 1,
                "65"},
        SqlCase{"ASampleDatabase.accdb", "Select * from [Asset Items] where [Asset No] = '30051'",
                1, "30051"},
        SqlCase{"ASampleDatabase.accdb",
                "Select count (*) from  [Asset Items] where [Make] like 'geo%'", 1, "12"},
        SqlCase{"nwind.mdb", "Select * from [Umsätze] where [OrderID] = 10331", 1, "10331"},
        SqlCase{"nwind.mdb", "Select * from [Umsätze] where [OrderDate] = #08/16/1994 00:00:00#", 1,
                "10257"},
        SqlCase{"DateTestDatabase.mdb", "Select * from [DateTest] where [IDCol] = 4", 1, "4"}));

TEST(JetConnectionTest, RefusesWritesAndListsTables) {
    const std::string path = JetSample("nwind.mdb");
    if (path.empty()) GTEST_SKIP() << "shared Access sample absent: nwind.mdb";
    Connection con;
    con.Open(BuildConnectionString(path, FolderOf(path), ""));
    Recordset rs;
    rs.Open(std::string("[Shippers]"), &con, kOpenDynamic, kLockOptimistic, 0);
    // The refusal comes from AddNew and SetValue themselves, before any Update. The INSERT below
    // is refused in Open, which is where a statement runs.
    EXPECT_EQ(ErrorOf([&] { rs.AddNew(); }), errc::kReadOnly);
    EXPECT_EQ(ErrorOf([&] { rs.GetFields().Item(1).SetValue(Value::Text("Neu")); }),
              errc::kReadOnly);
    Recordset insert;
    EXPECT_EQ(ErrorOf([&] {
                  insert.Open(std::string("Insert into [Shippers] ([CompanyName]) VALUES ('x');"),
                              &con, kOpenDynamic, kLockOptimistic, 0);
              }),
              errc::kReadOnly);
    // The same connection must still answer after the three refusals. The table has to be listed
    // exactly once, with its umlaut intact.
    auto schema = con.OpenSchema(kSchemaTables);
    std::size_t umsaetze = 0;
    for (schema->MoveFirst(); !schema->Eof(); schema->MoveNext()) {
        if (schema->GetFields().Item("TABLE_NAME").GetValue() == Value::Text("Umsätze")) {
            ++umsaetze;
            EXPECT_EQ(schema->GetFields().Item("TABLE_TYPE").GetValue(), Value::Text("TABLE"));
        }
    }
    EXPECT_EQ(umsaetze, 1u);
}

TEST(JetConnectionTest, ATableLostWithADamagedCatalogueIsNotCalledMissing) {
    const std::string sample = JetSample("nwind.mdb");
    if (sample.empty()) GTEST_SKIP() << "shared Access sample absent: nwind.mdb";
    testing::JetScratch scratch;
    const std::string damaged = scratch.Copy(sample, "kaputt.mdb");
    testing::DamageCatalogueRows(damaged, 2);
    // Uses a new connection for each call, so no outcome depends on what an earlier one had
    // loaded.
    const auto errorOf = [](const std::string& file, const std::string& table) {
        Connection con;
        con.Open(BuildConnectionString(file, FolderOf(file), ""));
        Recordset rs;
        return ErrorOf([&] { rs.Open("[" + table + "]", &con, kOpenDynamic, kLockOptimistic, 0); });
    };
    struct Case {
        const std::string* file;
        const char* table;
        long error;
    };
    // In the intact file an unknown name is simply missing. With catalogue rows damaged, the name
    // that exists and the one that never did give the same error, since the lost rows might have
    // held either.
    const Case cases[] = {
        {&sample, "Orders", 0},
        {&sample, "Fehlt", errc::kNoSuchTable},
        {&damaged, "Orders", errc::kDamaged},
        {&damaged, "Fehlt", errc::kDamaged},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf(*c.file, c.table), c.error) << *c.file << " " << c.table;
    }
    // What the damaged catalogue still lists opens as before.
    Connection con;
    con.Open(BuildConnectionString(damaged, FolderOf(damaged), ""));
    auto schema = con.OpenSchema(kSchemaTables);
    std::size_t listed = 0;
    for (; !schema->Eof(); schema->MoveNext()) {
        auto& fields = schema->GetFields();
        // The schema also lists entries of other types; only those marked TABLE are opened.
        if (fields.Item("TABLE_TYPE").GetValue() != Value::Text("TABLE")) continue;
        const std::string name = ToText(fields.Item("TABLE_NAME").GetValue());
        ++listed;
        EXPECT_EQ(errorOf(damaged, name), 0) << name;
    }
    // Without this the loop would pass even if the damaged file listed no tables at all.
    EXPECT_GT(listed, 0u);
}

TEST(JetConnectionTest, APasswordProtectedFilePromptsThroughTheRefusal) {
    const std::string sample = JetSample("DateTestDatabase.mdb");
    if (sample.empty()) GTEST_SKIP() << "shared Access sample absent: DateTestDatabase.mdb";
    testing::JetScratch scratch;
    const std::string copy = scratch.Copy(sample, "geschuetzt.mdb");
    testing::WriteJetPassword(copy, "Kennwört");
    Connection con;
    // An empty password on a protected file must raise this particular number, which tells a
    // caller to ask for one. The same Connection object is then opened with the right password, so
    // a refused Open must leave it usable. The umlaut in the password also checks that characters
    // beyond ASCII match what was written to the file.
    EXPECT_EQ(ErrorOf([&] { con.Open(BuildConnectionString(copy, FolderOf(copy), "")); }),
              errc::kPasswordRefused);
    EXPECT_EQ(ErrorOf([&] { con.Open(BuildConnectionString(copy, FolderOf(copy), "Kennwört")); }),
              0);
}

}  // namespace
}  // namespace feldwerk::data
