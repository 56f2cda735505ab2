#include "data/ado/SatzzahlTabellen.h"

#include <gtest/gtest.h>

#include "TestDatabase.h"

namespace feldwerk::data {
namespace {

using testing::RunSql;
using testing::TempFolder;

struct QueryCase {
    const char* source;
    const char* alias;
    const char* table;
    const char* query;
};

class CountQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(CountQueryTest, BuildsTheCountOfTheSourcesQuery) {
    const auto& c = GetParam();
    EXPECT_EQ(CountQuery(c.source, c.alias, c.table), c.query);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CountQueryTest,
    ::testing::Values(
        QueryCase{"[Kunden]", "KdNr", "Kunden", "SELECT COUNT(*) as [KdNr] FROM [Kunden];"},
        QueryCase{"[Asset Items]", "Item Number", "Asset Items",
                  "SELECT COUNT(*) as [Item Number] FROM [Asset Items];"},
        QueryCase{"Select * from [Kunden]", "KdNr", "Kunden", "Select count (*) from  [Kunden]"},
        QueryCase{"Select * from [Kunden] where ((([KdNr]) = 4711));", "KdNr", "Kunden",
                  "Select count (*) from  [Kunden] where ((([KdNr]) = 4711));"},
        QueryCase{"Select * from [K] where [a] = 'x';", "", "K", "SELECT COUNT(*) as [] FROM [K];"},
        // Another spelling is rewritten too, so that no query counts its first column.
        QueryCase{"SELECT * FROM [K]", "a", "K", "Select count (*) from  [K]"},
        QueryCase{"sElEcT * fRoM [K] where [a] = 'x';", "a", "K",
                  "Select count (*) from  [K] where [a] = 'x';"},
        // Only letters ignore case: other characters must match exactly.
        QueryCase{"Select *  from [K]", "a", "K", "SELECT COUNT(*) as [a] FROM [K];"},
        QueryCase{"Select\t* from [K]", "a", "K", "SELECT COUNT(*) as [a] FROM [K];"},
        QueryCase{"Xelect * from [K]", "a", "K", "SELECT COUNT(*) as [a] FROM [K];"},
        // Only the head is rewritten: the words inside a key or a name stay as they are.
        QueryCase{"Select * from [K] where [a] = '*Select * from';", "a", "K",
                  "Select count (*) from  [K] where [a] = '*Select * from';"},
        QueryCase{"Select * from [K] where [a] = 'xSelect * fromage';", "a", "K",
                  "Select count (*) from  [K] where [a] = 'xSelect * fromage';"},
        QueryCase{"select * from [K] where [a] = 'SELECT * FROM [K]' and [b] = 'select * from';",
                  "a", "K",
                  "Select count (*) from  [K] where [a] = 'SELECT * FROM [K]' and [b] = "
                  "'select * from';"},
        QueryCase{"[select * from K]", "a", "select * from K",
                  "SELECT COUNT(*) as [a] FROM [select * from K];"}));

class SatzzahlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunSql(dir.File("ziel.sqlite"),
               "CREATE TABLE [Kunden Liste] ([Kd Nr] INTEGER, Name TEXT);"
               "INSERT INTO [Kunden Liste] VALUES (1, 'a'), (2, 'b'), (2, 'c');");
        RunSql(dir.File("import.sqlite"),
               "CREATE TABLE [Kunden Liste] ([Kd Nr] INTEGER, Name TEXT);"
               "INSERT INTO [Kunden Liste] VALUES (2, 'x'), (2, 'y'), (3, 'z'), (4, 'w');"
               "CREATE TABLE Leer (a INTEGER);");
        testing::OpenFile(s.conZiel, dir.File("ziel.sqlite"));
        testing::OpenFile(s.conImport, dir.File("import.sqlite"));
    }
    void OpenBoth(const std::string& table) {
        s.rsZiel.Open("[" + table + "]", &s.conZiel, kOpenDynamic, kLockOptimistic, 0);
        s.rsImport.Open("[" + table + "]", &s.conImport, kOpenDynamic, kLockOptimistic, 0);
    }
    void KeyQuery(int key) {
        s.rsZiel.Close();
        s.rsZiel.SetSource(
            "Select * from [Kunden Liste] where ((([Kd Nr]) = " + std::to_string(key) + "));");
        s.rsZiel.Open();
    }
    TempFolder dir;
    Session s;
};

TEST_F(SatzzahlTest, WholeTablesRightAfterTheTableIsChosen) {
    OpenBoth("Kunden Liste");
    SatzzahlZiel(s, "Kunden Liste");
    SatzzahlImport(s, "Kunden Liste");
    EXPECT_EQ(s.Zielanzahl, 3);
    EXPECT_EQ(s.Importanzahl, 4);
    // Counting leaves the record sets where they are.
    EXPECT_EQ(s.rsZiel.AbsolutePosition(), 1u);
}

TEST_F(SatzzahlTest, KeyMatchCountsInTargetAndImport) {
    OpenBoth("Kunden Liste");
    struct Case {
        int key;
        double ziel, keyanzahl;
    } cases[] = {{2, 2, 2}, {1, 1, 0}, {9, 0, 0}, {3, 0, 1}};
    for (const auto& c : cases) {
        KeyQuery(c.key);
        s.Keyanzahl = -1;
        SatzzahlZiel(s, "Kunden Liste");
        EXPECT_EQ(s.Zielanzahl, c.ziel) << c.key;
        s.rsZiel.Requery();
        SatzzahlKey(s, "Kunden Liste");
        EXPECT_EQ(s.Keyanzahl, c.keyanzahl) << c.key;
        EXPECT_EQ(s.rsNeusatz.State(), kStateClosed);
    }
}

// A count asks what the source yields now, not what the record set holds
// since it opened: rows written since, by this program or another, count.
TEST_F(SatzzahlTest, RowsWrittenSinceTheRecordSetOpenedCount) {
    OpenBoth("Kunden Liste");
    KeyQuery(2);
    SatzzahlZiel(s, "Kunden Liste");
    EXPECT_EQ(s.Zielanzahl, 2);
    Recordset other;
    other.Open("[Kunden Liste]", &s.conZiel, kOpenDynamic, kLockOptimistic, 0);
    other.AddNew();
    other.GetFields().Item(0).SetValue(Value::Int32(2));
    other.Update();
    SatzzahlZiel(s, "Kunden Liste");
    EXPECT_EQ(s.Zielanzahl, 3);
    EXPECT_EQ(s.rsZiel.RecordCount(), 2u);  // the record set itself is as it was
    s.conZiel.Commit();
    RunSql(dir.File("ziel.sqlite"), "INSERT INTO [Kunden Liste] VALUES (2, 'outside');");
    SatzzahlZiel(s, "Kunden Liste");
    EXPECT_EQ(s.Zielanzahl, 4);
    s.rsZiel.Requery();
    SatzzahlZiel(s, "Kunden Liste");
    EXPECT_EQ(s.Zielanzahl, 4);
    EXPECT_EQ(s.rsZiel.RecordCount(), 4u);
}

TEST_F(SatzzahlTest, AnEmptyImportTableCountsZeroWithoutAQuery) {
    s.rsImport.Open("[Leer]", &s.conImport, kOpenDynamic, kLockOptimistic, 0);
    s.Importanzahl = 7;
    // The table name is wrong on purpose: a query would raise 3078.
    SatzzahlImport(s, "gibt es nicht");
    EXPECT_EQ(s.Importanzahl, 0);
}

TEST_F(SatzzahlTest, TheAutoValueFieldNamesTheCountColumnWhenSet) {
    OpenBoth("Kunden Liste");
    s.Autowertfeld = "Kd Nr";
    SatzzahlZiel(s, "Kunden Liste");
    EXPECT_EQ(s.Zielanzahl, 3);
}

// Counting a source gives what opening its count text gives, whether the
// engine answers from the source's own parse or the text is opened.
TEST_F(SatzzahlTest, CountsAreThoseOfTheCountText) {
    RunSql(dir.File("ziel.sqlite"),
           "INSERT INTO [Kunden Liste] VALUES (5, '*Select * from'), (6, 'B');");
    OpenBoth("Kunden Liste");
    const char* sources[] = {
        "Select * from [Kunden Liste] where [Name] = 'B';",
        "SELECT * FROM [Kunden Liste] where [Name] LIKE 'b%';",
        "Select * from [Kunden Liste]",
        "Select * from [Kunden Liste] where ((([Kd Nr]) = 2)) and [Name] = 'c';",
        "Select * from [Kunden Liste] where [Name] = 'none';",
        // The form inside a key stays a part of the key.
        "Select * from [Kunden Liste] where [Name] = '*Select * from';",
        "Select * from [Kunden Liste] where [Name] = 'xSelect * fromage';",
        "SELECT * FROM [Kunden Liste] where [Name] = 'SELECT * FROM';",
        "[Kunden Liste]",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        s.rsZiel.Close();
        s.rsZiel.SetSource(source);
        s.rsZiel.Open();
        if (s.rsZiel.Eof()) continue;  // nothing to count: the count is not asked
        Recordset counter;
        counter.Open(CountQuery(source, "Kd Nr", "Kunden Liste"), &s.conZiel, kOpenDynamic,
                     kLockOptimistic, 0);
        const auto expected = counter.GetFields().Item(0).GetValue().IntegerValue();
        SatzzahlZiel(s, "Kunden Liste");
        EXPECT_EQ(s.Zielanzahl, expected);
    }
    s.rsZiel.Close();
    s.rsZiel.SetSource("Select * from [Kunden Liste] where [Name] = '*Select * from';");
    s.rsZiel.Open();
    SatzzahlZiel(s, "Kunden Liste");
    EXPECT_EQ(s.Zielanzahl, 1);
}

// Keys holding the words of the count form, in any letter case, count the
// records they match in the target and the import.
TEST_F(SatzzahlTest, KeysHoldingTheQueryWordsCountTheirRecords) {
    // Distinct also without regard to case, as "=" compares texts.
    const char* keys[] = {"xSelect * fromage", "select * from y", "SELECT * FROM [Kunden Liste]",
                          "Select * from"};
    for (const char* key : keys) {
        const std::string row =
            "INSERT INTO [Kunden Liste] VALUES (7, '" + std::string(key) + "');";
        RunSql(dir.File("ziel.sqlite"), row);
        RunSql(dir.File("import.sqlite"), row + row);
    }
    OpenBoth("Kunden Liste");
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        s.rsZiel.Close();
        s.rsZiel.SetSource("Select * from [Kunden Liste] where [Name] = '" + std::string(key) +
                           "';");
        s.rsZiel.Open();
        SatzzahlZiel(s, "Kunden Liste");
        EXPECT_EQ(s.Zielanzahl, 1);
        s.rsZiel.Requery();
        SatzzahlKey(s, "Kunden Liste");
        EXPECT_EQ(s.Keyanzahl, 2);
    }
}

}  // namespace
}  // namespace feldwerk::data
