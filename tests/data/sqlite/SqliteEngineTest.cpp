/*
 * Drives the SQLite engine through Connection and Recordset, over real database files in temporary
 * folders. A test fills a file by running a script against its path, opens it through a
 * connection, then reads and writes through record sets and compares what queries return. Scripts
 * run against the path while the connection is open play the part of another process, and
 * con.Commit() comes before them. Edits that belong together stand between BeginRecord and
 * ReleaseRecord or RollbackRecord, and a later Commit or Close writes out the released ones.
 * GoogleTest builds a new fixture for each test, so tests share no file and no connection.
 */
#include "data/sqlite/SqliteEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ErrorOf.h"
#include "FullDisk.h"

#include "TestDatabase.h"
#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

using testing::RunSql;
using testing::TempFolder;

using feldwerk::testing::ErrorOf;

// The result is dereferenced without a check, so the arguments must name a date and time that
// exist.
Date Day(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return *DateFromCivil({y, m, d, hh, mm, ss});
}

class SqliteEngineTest : public ::testing::Test {
  protected:
    // The script works on the file by its path and not through con, so the connection first meets
    // the tables when it opens the finished file.
    void Open(const std::string& script) {
        RunSql(file, script);
        testing::OpenFile(con, file);
    }
    // The values of one column over every record the query yields.
    std::vector<Value> Column(const std::string& query, std::size_t column) {
        // Each call opens a record set of its own, so the query is run again and sees the present
        // state. The column counts from zero, and a query without matches gives an empty vector.
        Recordset rs;
        rs.Open(query, &con, kOpenDynamic, kLockOptimistic, 0);
        std::vector<Value> out;
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.GetFields().Item(column).GetValue());
        return out;
    }
    // The order of these members matters: the initializer of file asks dir for the path, and con,
    // declared last, is destroyed first, before the folder object goes.
    TempFolder dir;
    std::string file = dir.File("d.sqlite");
    Connection con;
};

// One column type as CREATE TABLE spells it, with the value that is written to it and expected
// back.
struct RoundTripCase {
    const char* declared;
    Value value;
};

class SqliteRoundTripTest : public SqliteEngineTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(SqliteRoundTripTest, WhatIsWrittenReadsBackTheSameAfterReopening) {
    const auto& c = GetParam();
    // The primary key takes column 0, which is why v is read back as column 1. The test sets no id
    // itself: SQLite numbers the rows of an INTEGER PRIMARY KEY.
    Open(std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, v ") + c.declared + ");");
    {
        // The block ends the record set before the connection it works on is closed.
        Recordset rs;
        rs.Open("[t]", &con, kOpenDynamic, kLockOptimistic, 0);
        rs.AddNew();
        rs.GetFields().Item("v").SetValue(c.value);
        rs.Update();
        // A second row holds null for every type, so that a null read back as zero, false or empty
        // text would show.
        rs.AddNew();
        rs.GetFields().Item("v").SetValue(Value::Null());
        rs.Update();
    }
    // Closing and reopening makes the values come from the file, not from anything the connection
    // still holds in memory.
    con.Close();
    testing::OpenFile(con, file);
    auto values = Column("[t]", 1);
    // An assertion and not an expectation, because the lines below index both elements.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], c.value) << c.declared << ": " << ToText(values[0]);
    EXPECT_TRUE(values[1].IsNull()) << c.declared;
}

// Many values sit at an edge of their type. 9007199254740993 is 2^53 + 1, the first whole number a
// double cannot hold, so a detour through a double would return ...992. -32768, 2147483647 and 255
// are limits of their integer widths, and -9223372036854775808 is the smallest 64-bit integer,
// here as a decimal. The first blob begins and ends with a zero byte, so its length cannot come
// from a terminator. The empty text must stay apart from the null in the second row.
INSTANTIATE_TEST_SUITE_P(
    EveryType, SqliteRoundTripTest,
    ::testing::Values(
        RoundTripCase{"GUID", Value::Id(Guid{"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"})},
        RoundTripCase{"BOOLEAN", Value::Boolean(true)},
        RoundTripCase{"BOOLEAN", Value::Boolean(false)}, RoundTripCase{"BYTE", Value::Byte(255)},
        RoundTripCase{"SMALLINT", Value::Int16(-32768)},
        RoundTripCase{"INTEGER", Value::Int32(2147483647)},
        RoundTripCase{"BIGINT", Value::Int64(9007199254740993LL)},
        RoundTripCase{"SINGLE", Value::Single(1.5f)}, RoundTripCase{"DOUBLE", Value::Double(0.1)},
        RoundTripCase{"CURRENCY", Value::Money(Currency{-123456789})},
        // A real keeps up to 15 digits of a decimal in every case (see BindCellTest).
        RoundTripCase{"DECIMAL(20,4)", Value::Dec(Decimal{"12345678901.8901"})},
        RoundTripCase{"NUMERIC", Value::Dec(Decimal{"0.000001"})},
        RoundTripCase{"DECIMAL(20,0)", Value::Dec(Decimal{"-9223372036854775808"})},
        RoundTripCase{"DECIMAL", Value::Dec(Decimal{"-0.5"})},
        RoundTripCase{"DATETIME", Value::When(Day(1850, 3, 1, 13, 45, 7))},
        RoundTripCase{"DATETIME", Value::When(Day(9999, 12, 31, 23, 59, 59))},
        RoundTripCase{"VARCHAR(20)", Value::Text("Ärger mit O'Neil")},
        RoundTripCase{"VARCHAR(20)", Value::Text("")},
        RoundTripCase{"MEMO", Value::Text(std::string(100000, 'x'))},
        RoundTripCase{"BLOB", Value::Blob(Bytes{0, 1, 2, 255, 0})},
        RoundTripCase{"VARBINARY(4)", Value::Blob(Bytes{9, 8})}));

TEST_F(SqliteEngineTest, ValuesAreReadFromEveryStorageFormTheirTypeAccepts) {
    // SQLite lets a column hold values of other storage classes than its declared type suggests.
    // The script uses this to place dates as text and as a Julian day number, and amounts as
    // integer, real and quoted text.
    Open(
        "CREATE TABLE t (d DATETIME, c CURRENCY, n NUMERIC, b BOOLEAN, g GUID, i INTEGER);"
        "INSERT INTO t VALUES ('2004-02-01', 12, 2.5, 7, "
        "'6f9619ff-8b86-d011-b42d-00c04fc964ff', 4294967296);"
        "INSERT INTO t VALUES ('2004-02-01T13:45:10.250', '12.3456', '1.10', 0, NULL, 3.0);"
        "INSERT INTO t VALUES (2453036.5, 0.30000000000000004, 10, 1, NULL, -1);");
    auto d = Column("[t]", 0);
    EXPECT_EQ(d[0], Value::When(Day(2004, 2, 1)));
    // Compared as text, which shows whole seconds: the .250 of the stored value does not appear.
    EXPECT_EQ(ToText(d[1]), "01.02.2004 13:45:10");
    // Julian days begin at noon, so the .5 in 2453036.5 means midnight, the same moment as the
    // date-only text in the first row.
    EXPECT_EQ(d[2], Value::When(Day(2004, 2, 1)));
    auto c = Column("[t]", 1);
    // Currency counts ten-thousandths: 12 becomes 120000 and '12.3456' becomes 123456. The stray
    // last digit of 0.30000000000000004 is rounded away, which leaves 3000.
    EXPECT_EQ(c[0], Value::Money(Currency{120000}));
    EXPECT_EQ(c[1], Value::Money(Currency{123456}));
    EXPECT_EQ(c[2], Value::Money(Currency{3000}));
    auto n = Column("[t]", 2);
    EXPECT_EQ(n[0], Value::Dec(Decimal{"2.5"}));
    EXPECT_EQ(n[1], Value::Dec(Decimal{"1.1"}));
    EXPECT_EQ(n[2], Value::Dec(Decimal{"10"}));
    auto b = Column("[t]", 3);
    // The stored 7 reads as true just as 1 does, and compares equal to a plain true.
    EXPECT_EQ(
        b, (std::vector<Value>{Value::Boolean(true), Value::Boolean(false), Value::Boolean(true)}));
    // Stored in lower case and without braces, the GUID still equals its braced form in capitals.
    EXPECT_EQ(Column("[t]", 4)[0], Value::Id(Guid{"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"}));
    auto i = Column("[t]", 5);
    // 4294967296 is 2^32 and needs 64 bits, so this cell reads as Int64, while 3 and -1 from the
    // same column read as Int32. The kind of the value follows the cell, not only the column.
    EXPECT_EQ(i[0], Value::Int64(4294967296LL));
    EXPECT_EQ(i[1], Value::Int32(3));
    EXPECT_EQ(i[2], Value::Int32(-1));
}

TEST_F(SqliteEngineTest, ActualSizeDependsOnTypeAndValueNotOnHowTheCellIsStored) {
    // The second row holds the same kinds of value in other forms: 3.0 for an integer, a Julian
    // day for a date, and three letters that take two bytes each in UTF-8.
    Open(
        "CREATE TABLE t (i INTEGER, d DATETIME, s VARCHAR(10));"
        "INSERT INTO t VALUES (3, '2004-02-01 00:00:00', 'abc');"
        "INSERT INTO t VALUES (3.0, 2453037.5, 'äöü');");
    Recordset rs;
    rs.Open("[t]", &con);
    std::vector<long> first, second;
    for (std::size_t k = 0; k < 3; ++k) first.push_back(rs.GetFields().Item(k).ActualSize());
    rs.MoveNext();
    for (std::size_t k = 0; k < 3; ++k) second.push_back(rs.GetFields().Item(k).ActualSize());
    // The text counts 3 for 'abc' and for 'äöü' alike, so the size is in characters and not in
    // bytes. The date counts 16 whether it is stored as text or as a number.
    EXPECT_EQ(first, (std::vector<long>{4, 16, 3}));
    EXPECT_EQ(second, first);
}

TEST_F(SqliteEngineTest, KeyQueriesFindExactlyTheMatchingRecords) {
    // The rows are chosen to collide: 4711 occurs twice, two names differ only in case, and 4715
    // has an empty name. Most later columns are null from 4712 on, so conditions on them must pass
    // over nulls.
    Open(
        "CREATE TABLE Kunden (KdNr INTEGER, Name VARCHAR(30), Aktiv BOOLEAN, Seit DATETIME, "
        "Preis CURRENCY, Kennung GUID, Notiz MEMO);"
        "INSERT INTO Kunden VALUES (4711, 'O''Neil', 1, '2004-02-01 00:00:00', 12.5, "
        "'{6F9619FF-8B86-D011-B42D-00C04FC964FF}', 'a [b] and c');"
        "INSERT INTO Kunden VALUES (4711, 'Meier', 0, '2003-12-24 13:45:00', 3, NULL, '');"
        "INSERT INTO Kunden VALUES (4712, 'MEIER', 1, NULL, NULL, NULL, NULL);"
        "INSERT INTO Kunden VALUES (4713, 'ärger', 0, NULL, NULL, NULL, NULL);"
        "INSERT INTO Kunden VALUES (4714, '50°C', 0, NULL, NULL, NULL, NULL);"
        "INSERT INTO Kunden VALUES (4715, '', 0, NULL, NULL, NULL, NULL);");
    // The numbers are the KdNr of the expected records in row order. Names match without regard to
    // case, beyond ASCII too: 'ÄRGER' finds 'ärger'. A true is written as -1 in a query and finds
    // the stored 1. Dates between # signs put the month first, as 12/24/2003 can only be read that
    // way.
    struct Case {
        std::string query;
        std::vector<std::int32_t> numbers;
    } cases[] = {
        {"Select * from [Kunden] where ((([KdNr]) = 4711)) and [Name] LIKE 'O%Neil';", {4711}},
        {"Select * from [Kunden] where [Name] = 'Meier';", {4711, 4712}},
        {"Select * from [Kunden] where [Name] = 'ÄRGER';", {4713}},
        {"Select * from [Kunden] where [Name] LIKE '50%C';", {4714}},
        {"Select * from [Kunden] where [Name] = '';", {4715}},
        {"Select * from [Kunden] where [Aktiv] = -1;", {4711, 4712}},
        {"Select * from [Kunden] where [Aktiv] = 0 and ((([KdNr]) = 4711));", {4711}},
        {"Select * from [Kunden] where [Seit] = #02/01/2004 00:00:00#;", {4711}},
        {"Select * from [Kunden] where [Seit] = #12/24/2003 13:45:00#;", {4711}},
        {"Select * from [Kunden] where (([Preis]) = 12.5);", {4711}},
        {"Select * from [Kunden] where (([Kennung]) = '{6f9619ff-8b86-d011-b42d-00c04fc964ff}');",
         {4711}},
        {"Select * from [Kunden] where (([Notiz]) = 'a [b] and c');", {4711}},
        {"Select * from [Kunden] where ((([KdNr]) = 9999));", {}},
        {"[Kunden]", {4711, 4711, 4712, 4713, 4714, 4715}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> got;
        for (const auto& v : Column(c.query, 0)) got.push_back(v.AsInt32());
        // Compares whole lists, so a missing, an extra or a misplaced record fails alike.
        EXPECT_EQ(got, c.numbers) << c.query;
    }
}

TEST_F(SqliteEngineTest, TheTextKeyHashKeepsInStepWithOurWritesAndOtherProcesses) {
    Open(
        "CREATE TABLE a (ArtNr VARCHAR(20), Menge INTEGER);"
        "INSERT INTO a VALUES ('A-1', 1), ('A-2', 2);");
    // The key is asked for in lower case and before any row has it. The hash is thus built without
    // 'A-3', and the later write has to add it.
    const std::string query = "Select * from [a] where [ArtNr] = 'a-3';";
    EXPECT_TRUE(Column(query, 1).empty());  // builds the hash
    {
        Recordset rs;
        rs.Open("[a]", &con);
        rs.AddNew();
        rs.GetFields().Item(0).SetValue(Value::Text("A-3"));
        rs.GetFields().Item(1).SetValue(Value::Int32(3));
        rs.Update();
        // A key changed by an update is found under its new value only.
        rs.MoveFirst();
        // The first row, 'A-1' with Menge 1, becomes 'A-9'. The hash must gain the new key and
        // lose the old one, which the look-ups after the block check separately.
        rs.GetFields().Item(0).SetValue(Value::Text("A-9"));
        rs.Update();
    }
    EXPECT_EQ(Column(query, 1), (std::vector<Value>{Value::Int32(3)}));
    EXPECT_EQ(Column("Select * from [a] where [ArtNr] = 'A-9';", 1),
              (std::vector<Value>{Value::Int32(1)}));
    EXPECT_TRUE(Column("Select * from [a] where [ArtNr] = 'A-1';", 1).empty());

    con.Commit();  // the program's idle point: another process may write now
    // One new row and one changed key, so the hash has to pick up 'A-4' and 'A-5' and also let go
    // of 'A-2'.
    RunSql(file, "INSERT INTO a VALUES ('A-4', 4); UPDATE a SET ArtNr = 'A-5' WHERE Menge = 2;");
    EXPECT_EQ(Column("Select * from [a] where [ArtNr] = 'A-4';", 1),
              (std::vector<Value>{Value::Int32(4)}));
    EXPECT_EQ(Column("Select * from [a] where [ArtNr] = 'A-5';", 1),
              (std::vector<Value>{Value::Int32(2)}));
    EXPECT_TRUE(Column("Select * from [a] where [ArtNr] = 'A-2';", 1).empty());
}

// A key written outside a record, after another program wrote at the idle
// point, reaches the key hash that the write itself finds stale: the row is
// read before the hashes are walked, so dropping them cannot pull the walk
// out from under the write.
TEST_F(SqliteEngineTest, AKeyWrittenAfterAnotherProgramWroteIsFoundUnderItsNewValue) {
    Open(
        "CREATE TABLE a (ArtNr VARCHAR(20), Menge INTEGER);"
        "CREATE TABLE other (n INTEGER);"
        "INSERT INTO a VALUES ('A-1', 1), ('A-2', 2);");
    EXPECT_TRUE(Column("Select * from [a] where [ArtNr] = 'A-7';", 1).empty());  // builds the hash
    Recordset rs;
    // Opened before the other program writes, so the record set stands on row 1 with a key hash
    // that was built earlier.
    rs.Open("[a]", &con, kOpenDynamic, kLockOptimistic, 0);
    con.Commit();  // the program's idle point
    // The write goes to an unrelated table. SQLite's change counter belongs to the whole file, so
    // from there it looks as if table a could have changed as well.
    RunSql(file, "INSERT INTO other VALUES (1);");
    // No query runs between the foreign write and this edit, so the update is the first statement
    // to meet the changed file.
    rs.GetFields().Item(0).SetValue(Value::Text("A-7"));
    rs.Update();
    EXPECT_EQ(Column("Select * from [a] where [ArtNr] = 'A-7';", 1),
              (std::vector<Value>{Value::Int32(1)}));
    EXPECT_TRUE(Column("Select * from [a] where [ArtNr] = 'A-1';", 1).empty());
}

// A record written back whole, its key unchanged or changed, is found
// under its key afterwards and no longer under a key it left.
TEST_F(SqliteEngineTest, AKeyWrittenBackIsFoundUnderTheValueItHoldsAfterwards) {
    // Before and after are the key as a query spells it, which may differ from the stored form:
    // 'b-2' is looked up as 'B-2'. Where both are equal the key is unchanged, and the check that
    // the old key is gone is left out.
    struct Case {
        const char* declared;
        const char* stored;  // SQL literal of the key in the file
        Value written;
        const char* before;  // the key's literals in a key query
        const char* after;
    } cases[] = {
        {"VARCHAR(20)", "'A-1'", Value::Text("A-1"), "'A-1'", "'A-1'"},
        {"VARCHAR(20)", "'A-1'", Value::Text("b-2"), "'A-1'", "'B-2'"},
        // A memo column stores "0012" as the number 12, which reads as "12".
        {"MEMO", "'0012'", Value::Text("12"), "'12'", "'12'"},
        {"INTEGER", "7", Value::Int32(7), "7", "7"},
        {"INTEGER", "7", Value::Int32(8), "7", "8"},
        {"DATETIME", "'2024-01-02 10:00:00'", Value::When(Day(2024, 1, 3, 10)),
         "#01/02/2024 10:00:00#", "#01/03/2024 10:00:00#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " " + c.stored + " -> " + c.after);
        // The connection has to let go of the file before it is removed, or the next script would
        // not start from an empty one. On the first turn there is neither an open connection nor a
        // file, and both calls must accept that.
        con.Close();
        std::filesystem::remove(file);
        // The second row's key 'other' stays text even in the INTEGER and DATETIME columns, so the
        // table also holds a key that does not fit the declared type.
        Open(std::string("CREATE TABLE k (Key ") + c.declared + ", Other TEXT);" +
             "INSERT INTO k VALUES (" + c.stored + ", 'x'), ('other', 'y');");
        const auto others = [&](const char* key) {
            return Column(std::string("Select * from [k] where [Key] = ") + key + ";", 1);
        };
        EXPECT_EQ(others(c.before), std::vector<Value>{Value::Text("x")});  // builds the hash
        Recordset rs;
        rs.Open("[k]", &con);
        rs.GetFields().Item(0).SetValue(c.written);
        // The other column changes along with the key, so a hit after the update proves that the
        // rewritten row was read: the old content would still say 'x'.
        rs.GetFields().Item(1).SetValue(Value::Text("changed"));
        rs.Update();
        EXPECT_EQ(others(c.after), std::vector<Value>{Value::Text("changed")});
        // The string_view makes this compare characters; two const char pointers would compare
        // addresses.
        if (std::string_view(c.before) != c.after) {
            EXPECT_TRUE(others(c.before).empty());
        }
    }
}

TEST_F(SqliteEngineTest, AWalkInRowOrderSeesWritesMadeDuringIt) {
    // Rows 1..12 with gaps: a walk steps over them instead of seeking each.
    Open(
        "CREATE TABLE w (n INTEGER, t TEXT);"
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 12) "
        "INSERT INTO w SELECT i, 'r' || i FROM k;"
        "DELETE FROM w WHERE n IN (3, 4, 9);");
    Recordset walk;
    walk.Open("[w]", &con, kOpenDynamic, kLockOptimistic, 0);
    // A second record set on the same connection, so its edits reach the walk without any commit.
    Recordset other;
    other.Open("[w]", &con, kOpenDynamic, kLockOptimistic, 0);
    std::vector<std::string> seen;
    for (; !walk.Eof(); walk.MoveNext()) {
        const std::int64_t n = walk.GetFields().Item(0).GetValue().IntegerValue();
        seen.push_back(walk.GetFields().Item(1).GetValue().AsText());
        if (n == 5) {
            // This connection changes a row ahead of the walk, and one behind it.
            other.Move(4);  // record 5 holds n = 7
            other.GetFields().Item(1).SetValue(Value::Text("changed"));
            // No Update comes before this move. Leaving a record with a pending edit writes it,
            // and so the walk finds 'changed' in the row n = 7.
            other.MoveFirst();
            other.GetFields().Item(1).SetValue(Value::Text("first"));
            other.Update();
        }
        if (n == 8) {
            con.Commit();  // another process may write now
            RunSql(file, "DELETE FROM w WHERE n = 10; UPDATE w SET t = 'outside' WHERE n = 11;");
        }
        if (n == 11) break;
        // The list of rows was fixed when the walk was opened, so it still has a place for n = 10.
        // Moving there succeeds, and only reading a field raises 3021. The loop's own MoveNext
        // then goes on to n = 11.
        if (n == 8) {
            walk.MoveNext();  // n = 10, deleted meanwhile
            EXPECT_EQ(ErrorOf([&] { walk.GetFields().Item(1).GetValue(); }), 3021);
        }
    }
    // Rows 3, 4 and 9 were deleted before the walk, 10 during it, and the loop stops at 11 before
    // reaching 12. Row 1 shows 'r1' because it was read before its change.
    EXPECT_EQ(seen, (std::vector<std::string>{"r1", "r2", "r5", "r6", "changed", "r8", "outside"}));
    // Going back reads the row again, so the change made behind the walk now shows.
    walk.MoveFirst();
    EXPECT_EQ(walk.GetFields().Item(1).GetValue(), Value::Text("first"));
}

// Row storage serves again once no record set holds the row: one that still
// does keeps its values, whatever other record sets read meanwhile.
TEST_F(SqliteEngineTest, ARowHeldByARecordSetKeepsItsValuesWhileOthersRead) {
    Open(
        "CREATE TABLE h (n INTEGER, t TEXT, m TEXT);"
        "INSERT INTO h VALUES (1, 'a text longer than any short-string buffer 1', 'x'),"
        " (2, 'a text longer than any short-string buffer 2', NULL), (3, 'short', 'y');");
    Recordset held;
    held.Open("Select * from [h] where [n] = 1;", &con, kOpenDynamic, kLockOptimistic, 0);
    // A reference into the held row, beside a copy of its text. If the row's storage were used
    // again for another row, the text behind the reference would change while the copy would not.
    const Value& text = held.GetFields().Item(1).ValueRef();
    const std::string before = text.AsText();
    // The readers load a row whose text has the same length as the held one, then the whole table,
    // then a row with a short text, so storage used too early would be overwritten in different
    // ways.
    for (const char* query :
         {"Select * from [h] where [n] = 2;", "[h]", "Select * from [h] where [n] = 3;"}) {
        SCOPED_TRACE(query);
        Recordset reader;
        reader.Open(query, &con, kOpenDynamic, kLockOptimistic, 0);
        for (; !reader.Eof(); reader.MoveNext()) {
            for (std::size_t c = 0; c < 3; ++c) reader.GetFields().Item(c).GetValue();
        }
        EXPECT_EQ(held.GetFields().Item(1).ValueRef().AsText(), before);
        EXPECT_EQ(text.AsText(), before);
    }
    // Rows read again one after another, with kinds changing between them.
    EXPECT_EQ(Column("Select * from [h] where [n] = 2;", 2), std::vector<Value>{Value::Null()});
    // The same column was null in the row read just before. Storage used again must take the kind
    // of the new value as well as its content.
    EXPECT_EQ(Column("Select * from [h] where [n] = 1;", 2), std::vector<Value>{Value::Text("x")});
    EXPECT_EQ(Column("[h]", 1),
              (std::vector<Value>{Value::Text("a text longer than any short-string buffer 1"),
                                  Value::Text("a text longer than any short-string buffer 2"),
                                  Value::Text("short")}));
}

// Record sets opened on the same conditions share their keyset until one of
// them appends: the others keep the rows they were opened with.
TEST_F(SqliteEngineTest, AnAppendGrowsTheKeysetOfItsOwnRecordSetOnly) {
    Open("CREATE TABLE k (n INTEGER, t TEXT); INSERT INTO k VALUES (1, 'a'), (1, 'b');");
    const std::string query = "Select * from [k] where [n] = 1;";
    Recordset first, second;
    first.Open(query, &con, kOpenDynamic, kLockOptimistic, 0);
    second.Open(query, &con, kOpenDynamic, kLockOptimistic, 0);
    // Two appends, because they differ: the first has to part from the shared keyset, the second
    // grows one that is already separate. With the two rows at the start this makes 4.
    for (int i = 0; i < 2; ++i) {
        first.AddNew();
        first.GetFields().Item(0).SetValue(Value::Int32(1));
        first.Update();
    }
    EXPECT_EQ(first.RecordCount(), 4u);
    EXPECT_EQ(second.RecordCount(), 2u);
    // Opened after the appends, this one finds all four matching rows, the same rows that first
    // lists. Its own append must still leave first at 4.
    Recordset third;
    third.Open(query, &con, kOpenDynamic, kLockOptimistic, 0);
    EXPECT_EQ(third.RecordCount(), 4u);
    third.AddNew();
    third.GetFields().Item(0).SetValue(Value::Int32(1));
    third.Update();
    EXPECT_EQ(third.RecordCount(), 5u);
    EXPECT_EQ(first.RecordCount(), 4u);
    EXPECT_EQ(second.RecordCount(), 2u);
    EXPECT_EQ(Column(query, 0).size(), 5u);
}

// Whole tables are walked by a function of this program's inside SQLite, and
// reads at random go through a table of its own; a trigger stored in the file
// can call neither, and trying fails cleanly.
TEST_F(SqliteEngineTest, TheScanHelpersServeOnlyThisProgramsOwnStatements) {
    // One trigger body for each helper: the function that walks whole tables and the table that
    // serves single reads.
    for (const char* body : {"SELECT feldwerk_scan(new.n);", "SELECT id FROM feldwerk_feed;"}) {
        SCOPED_TRACE(body);
        TempFolder here;
        // SQLite does not look up the names in a trigger body when the trigger is created, so the
        // script succeeds. They are resolved when an UPDATE on s is run.
        RunSql(here.File("s.sqlite"),
               std::string("CREATE TABLE s (n INTEGER, t TEXT);"
                           "INSERT INTO s VALUES (1, 'a'), (2, 'b'), (3, 'c');"
                           "CREATE TRIGGER s_up AFTER UPDATE ON s BEGIN ") +
                   body + " END;");
        Connection c;
        testing::OpenFile(c, here.File("s.sqlite"));
        auto column = [&](const std::string& query, std::size_t k) {
            Recordset rs;
            rs.Open(query, &c, kOpenDynamic, kLockOptimistic, 0);
            std::vector<Value> out;
            for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.GetFields().Item(k).GetValue());
            return out;
        };
        // These queries run before the update, so the connection has already walked the table and
        // read single rows by the time the trigger fires. They also show that the trigger does not
        // disturb reading.
        EXPECT_EQ(column("[s]", 0),
                  (std::vector<Value>{Value::Int32(1), Value::Int32(2), Value::Int32(3)}));
        EXPECT_EQ(column("Select * from [s] where [t] = 'C';", 0),
                  std::vector<Value>{Value::Int32(3)});
        EXPECT_EQ(column("Select * from [s] where [t] = 'A';", 0),
                  std::vector<Value>{Value::Int32(1)});
        Recordset rs;
        rs.Open("Select * from [s] where [n] = 2;", &c, kOpenDynamic, kLockOptimistic, 0);
        rs.GetFields().Item(1).SetValue(Value::Text("changed"));
        // Checks only that the update fails, not with which number, since a refused function and a
        // refused table need not report the same error.
        EXPECT_NE(ErrorOf([&] { rs.Update(); }), 0);
        // Drops the refused edit from the record set. The commit that follows must then bring
        // nothing of it to the file, and row 2 still reads 'b'.
        rs.CancelUpdate();
        rs.Close();
        c.Commit();
        EXPECT_EQ(column("Select * from [s] where [n] = 2;", 1),
                  std::vector<Value>{Value::Text("b")});
    }
}

// Look-ups jump around the table through one statement kept open between
// reads; rows gone meanwhile, writes between reads and a file that holds a
// table by the reading statement's helper name must all read true.
TEST_F(SqliteEngineTest, ReadsAtRandomSeeGoneRowsWritesAndAnyTableName) {
    for (const char* extra : {"",
                              "CREATE TABLE feldwerk_feed (id INTEGER); "
                              "INSERT INTO feldwerk_feed VALUES (1), (2), (3);"}) {
        SCOPED_TRACE(extra);
        TempFolder here;
        RunSql(here.File("r.sqlite"),
               std::string("CREATE TABLE r (id INTEGER, t TEXT);"
                           "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k "
                           "WHERE i < 40) INSERT INTO r SELECT i, 'v' || i FROM k;") +
                   extra);
        Connection c;
        testing::OpenFile(c, here.File("r.sqlite"));
        // Looks a row up by its text and returns its id, or -1 if there is none. As row n starts
        // out with the text 'v' followed by n, an untouched row returns the number asked for.
        auto id = [&](int n) {
            Recordset rs;
            rs.Open("Select * from [r] where [t] = 'v" + std::to_string(n) + "';", &c, kOpenDynamic,
                    kLockOptimistic, 0);
            return rs.Eof() ? -1
                            : static_cast<int>(rs.GetFields().Item(0).GetValue().IntegerValue());
        };
        // The order jumps forward and back and asks for 22 twice, so a statement that could only
        // step onward, or not return to its row, would fail.
        for (int n : {17, 3, 40, 1, 22, 22, 9}) EXPECT_EQ(id(n), n);
        c.Commit();
        RunSql(here.File("r.sqlite"),
               "DELETE FROM r WHERE id IN (5, 6); UPDATE r SET t = 'w7' "
               "WHERE id = 7;");
        // Rows 5 and 6 are deleted. Row 7 still exists but now reads 'w7', so a search for 'v7'
        // finds nothing either. Rows 30, 31 and 8 around them are unchanged.
        for (int n : {30, 5, 6, 31, 7, 8}) {
            EXPECT_EQ(id(n), n == 5 || n == 6 || n == 7 ? -1 : n) << n;
        }
        // A write of this connection between two reads.
        Recordset w;
        w.Open("Select * from [r] where [t] = 'v12';", &c, kOpenDynamic, kLockOptimistic, 0);
        w.GetFields().Item(1).SetValue(Value::Text("v99"));
        w.Update();
        w.Close();
        // Row 12 now carries 'v99': the old text finds nothing, and 99 gives id 12.
        for (int n : {12, 99, 2, 39}) EXPECT_EQ(id(n), n == 12 ? -1 : n == 99 ? 12 : n) << n;
        Recordset all;
        all.Open("[r]", &c, kOpenDynamic, kLockOptimistic, 0);
        // 40 rows less the two deleted; the changed texts do not alter the count.
        EXPECT_EQ(all.RecordCount(), 38u);
    }
}

TEST_F(SqliteEngineTest, AnIndexedNumberKeyIsAnsweredThroughTheIndex) {
    Open(
        "CREATE TABLE a (Nr INTEGER, Name TEXT); CREATE UNIQUE INDEX ix ON a (Nr);"
        "INSERT INTO a VALUES (1, 'x'), (2, 'y'), (3, 'Y');");
    // Ignoring case, 'Y' fits rows 2 and 3. The index narrows the search to Nr 2, and the rest of
    // the condition must still be checked on that row, which gives the stored 'y'.
    EXPECT_EQ(Column("Select * from [a] where ((([Nr]) = 2)) and [Name] = 'Y';", 1),
              (std::vector<Value>{Value::Text("y")}));
    Recordset rs;
    rs.Open("[a]", &con);
    // The first record takes the number of the third, which the unique index refuses. The error
    // surfaces at Update, not when the field is set.
    rs.GetFields().Item(0).SetValue(Value::Int32(3));
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), errc::kDuplicateKey);
}

TEST_F(SqliteEngineTest, AFileAnotherProgramHoldsLockedIsReportedAsInUseNotAsDamaged) {
    // Uses RunSql and not Open, because con must meet the file for the first time while it is
    // locked.
    RunSql(file, "CREATE TABLE t (n INTEGER);");
    // Holds the exclusive lock until the object is destroyed at the end of the test, so waiting
    // longer would not help the open below.
    testing::OtherProgram other(file, "BEGIN EXCLUSIVE;");
    const auto start = std::chrono::steady_clock::now();
    try {
        testing::OpenFile(con, file);
        ADD_FAILURE() << "opened a file another program holds locked";
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kLocked);
        // The message is German and must name both the cause and the file, so that a user can tell
        // which file to release.
        EXPECT_NE(e.Description().find("anderen Programm"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find(file), std::string::npos) << e.Description();
    }
    // One busy wait of five seconds, as for any other statement, not two.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
}

TEST_F(SqliteEngineTest, StatementErrorsCarryTheirNumbers) {
    // SQLite does not enforce the length in VARCHAR(3). The refusal of 'lang', with four
    // characters, therefore has to come from the engine.
    Open("CREATE TABLE t (n INTEGER, s VARCHAR(3) NOT NULL); INSERT INTO t VALUES (1, 'x');");
    struct Case {
        std::string query;
        long number;
    } cases[] = {
        {"[Fehlt]", errc::kNoSuchTable},
        {"Select * from [Fehlt] where [n] = 1;", errc::kNoSuchTable},
        {"Select * from [t] where [n] = 1 or [n] = 2;", errc::kSyntax},
        {"DELETE FROM [t];", errc::kSyntax},
        {"Select * from [t] where [gibtsnicht] = 1;", errc::kSyntax},
        {"Select * from [t] where ((([n]) = 'abc'));", errc::kConversion},
        {"Insert into [t] ([n], [s]) VALUES ('2', 'lang');", errc::kValueTooLong},
        {"Insert into [t] ([n]) VALUES ('2');", errc::kNullNotAllowed},
        {"Insert into [t] ([n], [s]) VALUES ('zwei', 'x');", errc::kConversion},
    };
    for (const auto& c : cases) {
        Recordset rs;
        // Open also runs the INSERT statements, so refused values are reported here, with no call
        // to Update.
        EXPECT_EQ(ErrorOf([&] { rs.Open(c.query, &con); }), c.number) << c.query;
    }
    EXPECT_EQ(Column("[t]", 0).size(), 1u);  // nothing refused was written
}

TEST_F(SqliteEngineTest, ARecordRolledBackToItsSavepointLeavesTheRecordsBeforeIt) {
    Open("CREATE TABLE t (n INTEGER, s TEXT); INSERT INTO t VALUES (1, 'a'), (2, 'b');");
    Recordset rs;
    rs.Open("[t]", &con);
    con.BeginRecord();
    rs.GetFields().Item(1).SetValue(Value::Text("A"));
    rs.Update();
    con.ReleaseRecord();
    rs.MoveNext();
    // The second record covers two writes, a changed row and an appended one. Rolling it back must
    // undo both and leave the first record's 'A' in place.
    con.BeginRecord();
    rs.GetFields().Item(1).SetValue(Value::Text("B"));
    rs.Update();
    rs.AddNew();
    rs.GetFields().Item(0).SetValue(Value::Int32(3));
    rs.Update();
    con.RollbackRecord();
    // Commits what remains of the group. Reading after a reopen then shows the state of the file
    // and not that of the record set, which took part in the rollback.
    con.Commit();
    rs.Close();
    con.Close();
    testing::OpenFile(con, file);
    EXPECT_EQ(Column("[t]", 1), (std::vector<Value>{Value::Text("A"), Value::Text("b")}));
}

TEST_F(SqliteEngineTest, ReleasedRecordsReachTheFileAndAnOpenOneNever) {
    Open("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2);");
    Recordset rs;
    rs.Open("[t]", &con);
    // The first record is released but no Commit follows, so it is the closing of the connection
    // that has to bring it to the file.
    con.BeginRecord();
    rs.GetFields().Item(0).SetValue(Value::Int32(10));
    rs.Update();
    con.ReleaseRecord();
    rs.MoveNext();
    con.BeginRecord();
    rs.GetFields().Item(0).SetValue(Value::Int32(20));
    rs.Update();
    // The connection goes away with the second record unfinished.
    rs.Close();
    con.Close();
    // Reads through a second connection: the first row holds 10, while the second is back at 2
    // because its record was never released.
    Connection other;
    testing::OpenFile(other, file);
    Recordset check;
    check.Open("[t]", &other);
    EXPECT_EQ(check.GetFields().Item(0).GetValue(), Value::Int32(10));
    check.MoveNext();
    EXPECT_EQ(check.GetFields().Item(0).GetValue(), Value::Int32(2));
}

// A full disk, on the last write of a group or at its commit: the write or
// the commit raises 3026, nothing of the group stays half-written, and the
// tally says for every record whether it was committed or lost.
TEST_F(SqliteEngineTest, AFullDiskRaises3026AndTheGroupsRecordsAreCommittedOrCountedLost) {
    // The label names the case in failure messages; full says which files can no longer grow.
    const struct {
        const char* label;
        testing::FullDisk::Files full;
    } cases[] = {
        {"the database cannot grow at the commit", testing::FullDisk::Files::Database},
        {"the journal cannot grow at the next write", testing::FullDisk::Files::Both},
    };
    for (const auto& c : cases) {
        testing::FullDisk disk;
        TempFolder folder;
        const std::string path = folder.File("d.sqlite");
        // The hex form of 50 zero bytes is 100 characters, so 200 rows need over 20,000 bytes. The
        // table thus spans several pages, and its first and last rows lie on different ones.
        RunSql(path,
               "CREATE TABLE t (n INTEGER PRIMARY KEY, s TEXT); WITH RECURSIVE c(i) AS (SELECT 1 "
               "UNION ALL SELECT i + 1 FROM c WHERE i < 200) INSERT INTO t SELECT i, "
               "hex(zeroblob(50)) FROM c;");
        Connection db;
        testing::OpenFile(db, path);
        Recordset rs;
        rs.Open("[t]", &db);
        // Writes one complete record to the current row and releases it, without committing the
        // group.
        const auto write = [&](const char* text) {
            db.BeginRecord();
            rs.GetFields().Item(1).SetValue(Value::Text(text));
            rs.Update();
            db.ReleaseRecord();
        };
        write("first");
        // Committed while there is still room, so 'first' must survive both cases.
        db.Commit();
        rs.MoveNext();
        write("second");  // released into the group that meets the full disk
        disk.Fill(path, c.full);
        long error = 0;
        if (c.full == testing::FullDisk::Files::Database) {
            // The new row of 30,000 characters needs pages the file does not have. The journal can
            // still grow, so Update and ReleaseRecord go through, and the error comes at the
            // commit. That loses the whole group: 'second' and the appended row, 2 records.
            db.BeginRecord();
            rs.AddNew();
            rs.GetFields().Item(1).SetValue(Value::Text(std::string(30000, 'n')));
            rs.Update();
            db.ReleaseRecord();
            error = ErrorOf([&] { db.Commit(); });
            EXPECT_EQ(db.Tally().lost, 2u) << c.label;
        } else {
            rs.MoveLast();  // a page the group has not touched yet
            db.BeginRecord();
            // Before a page is changed, its old content goes to the journal. The journal cannot
            // grow, so Update itself fails and not the commit.
            rs.GetFields().Item(1).SetValue(Value::Text("third"));
            error = ErrorOf([&] { rs.Update(); });
            rs.CancelUpdate();
            // Undoing the unfinished record must work while the disk is still full. Space is freed
            // only afterwards, so that the commit can write what is left of the group.
            EXPECT_EQ(ErrorOf([&] { db.RollbackRecord(); }), 0) << c.label;
            disk.Free();
            EXPECT_EQ(ErrorOf([&] { db.Commit(); }), 0) << c.label;
        }
        EXPECT_EQ(error, errc::kDiskFull) << c.label;
        // Proves that a write really was refused, so the case cannot pass merely because the disk
        // had room.
        EXPECT_GT(testing::FullDisk::Refused(), 0) << c.label;
        disk.Free();
        const RecordTally tally = db.Tally();
        EXPECT_EQ(tally.pending, 0u) << c.label;
        // The first case counts 'first', 'second' and the appended row, 3 in all. The second
        // counts 2, because 'third' was rolled back before its release. Whether 'second' was
        // committed or lost is left open here.
        EXPECT_EQ(tally.committed + tally.lost,
                  c.full == testing::FullDisk::Files::Database ? 3u : 2u)
            << c.label;
        if (tally.lost > 0) {
            ASSERT_TRUE(tally.lastLoss.has_value()) << c.label;
            EXPECT_EQ(tally.lastLoss->Number(), errc::kDiskFull) << c.label;
        }
        rs.Close();
        db.Close();
        // The file holds exactly the committed records.
        testing::OpenFile(db, path);
        Recordset check;
        check.Open("[t]", &db);
        // The appended row must not be in the file, so the count stays at the 200 rows of the
        // script.
        EXPECT_EQ(check.RecordCount(), 200u) << c.label;
        EXPECT_EQ(check.GetFields().Item(1).GetValue(), Value::Text("first")) << c.label;
        check.MoveNext();
        // Both sides are truth values: 'second' stands in the file exactly when the tally counts
        // two commits, so the tally and the file cannot disagree unnoticed.
        EXPECT_EQ(check.GetFields().Item(1).GetValue() == Value::Text("second"),
                  tally.committed == 2)
            << c.label;
        // And the connection writes on.
        db.BeginRecord();
        // Edits the second row once the space is back, which shows that the failed group left no
        // transaction or error behind that blocks new records.
        check.GetFields().Item(1).SetValue(Value::Text("again"));
        check.Update();
        db.ReleaseRecord();
        EXPECT_EQ(ErrorOf([&] { db.Commit(); }), 0) << c.label;
    }
}

TEST_F(SqliteEngineTest, AWriteOutsideARecordIsCommittedAtOnce) {
    Open("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1);");
    Recordset rs;
    rs.Open("[t]", &con);
    con.BeginRecord();
    con.ReleaseRecord();  // leaves a group open
    rs.GetFields().Item(0).SetValue(Value::Int32(5));
    rs.Update();
    // A second connection sees only what is committed. It must find the 5 although con has called
    // neither Commit nor Close since the write.
    Connection other;
    testing::OpenFile(other, file);
    Recordset check;
    check.Open("[t]", &other);
    EXPECT_EQ(check.GetFields().Item(0).GetValue(), Value::Int32(5));
}

// Whole tables are walked through a memory map of the file. Changes not yet
// committed live only in this connection's cache: the walks must see them,
// and the file must be unmapped again afterwards.
TEST_F(SqliteEngineTest, AWholeTableWalkSeesUncommittedChangesAndLeavesTheFileUnmapped) {
    // The key of row i is 'key-', the number, and the number again padded with zeros to 60 digits.
    // The long keys spread the 3000 rows over many pages.
    Open(
        "CREATE TABLE m (k TEXT, n INTEGER);"
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000) "
        "INSERT INTO m SELECT printf('key-%d-%060d', i, i), i FROM c;");
    Recordset rs;
    rs.Open("[m]", &con);
    con.BeginRecord();
    // Move counts from the current record, the first, so 9 steps lead to the tenth row.
    rs.Move(9);  // n = 10
    rs.GetFields().Item(0).SetValue(Value::Text("changed"));
    rs.Update();
    for (int i = 1; i <= 500; ++i) {
        rs.AddNew();
        rs.GetFields().Item(0).SetValue(Value::Text("new-" + std::to_string(i)));
        rs.GetFields().Item(1).SetValue(Value::Int32(3000 + i));
        rs.Update();
    }
    con.ReleaseRecord();  // the group stays open: the file does not hold these yet

    // 3000 rows from the script and 500 appended ones, which so far exist only in this connection.
    EXPECT_EQ(Column("[m]", 1).size(), 3500u);
    EXPECT_EQ(Column("Select * from [m] where [k] = 'changed';", 1),
              std::vector<Value>{Value::Int32(10)});
    // The file still holds this old key, as nothing has been committed. A walk that read the file
    // alone would find it. The padding is 58 zeros before the two digits of 10.
    EXPECT_TRUE(Column("Select * from [m] where [k] = 'key-10-" + std::string(58, '0') + "10';", 1)
                    .empty());
    EXPECT_EQ(Column("Select * from [m] where [k] = 'new-500';", 1),
              std::vector<Value>{Value::Int32(3500)});
    // A row that was not changed must still be found; 56 zeros and the four digits of 2999 make up
    // the 60.
    EXPECT_EQ(
        Column("Select * from [m] where [k] = 'key-2999-" + std::string(56, '0') + "2999';", 1),
        std::vector<Value>{Value::Int32(2999)});

    // Linux lists the memory maps of the running process here. An empty text would make the search
    // below pass without proving anything, hence the assertion before it.
    std::ifstream maps("/proc/self/maps");
    const std::string mapped{std::istreambuf_iterator<char>(maps), {}};
    ASSERT_FALSE(mapped.empty());
    // The list shows resolved paths, so the name is made canonical first; a temporary folder
    // reached through a link would otherwise not match.
    EXPECT_EQ(mapped.find(std::filesystem::canonical(file).string()), std::string::npos);
}

// Every walk of a connection reads in place, not only its first: a keyset
// and a key hash over a table of some 2 MB leave SQLite's memory as it was.
TEST_F(SqliteEngineTest, WholeTableWalksLeaveThePageCacheEmpty) {
    if (sqlite3_compileoption_used("DEFAULT_MEMSTATUS=0") ||
        sqlite3_compileoption_used("MAX_MMAP_SIZE=0")) {
        GTEST_SKIP() << "this SQLite counts no memory or maps no files";
    }
    Open(
        "CREATE TABLE p (k TEXT, n INTEGER);"
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 8000) "
        "INSERT INTO p SELECT printf('%0200d', i), i FROM c;");
    // Taken after the file is opened, so what the connection itself needs is already in the figure
    // and only the growth caused by the walks is measured.
    const sqlite3_int64 before = sqlite3_memory_used();
    // Half a megabyte leaves room for statements and small buffers, yet is far below the size of
    // the table, so keeping its pages in the cache would exceed it.
    constexpr sqlite3_int64 kLittle = 512 * 1024;
    Recordset all;
    all.Open("[p]", &con, kOpenDynamic, kLockOptimistic, 0);
    EXPECT_EQ(all.RecordCount(), 8000u);
    EXPECT_LT(sqlite3_memory_used() - before, kLittle);
    // A second walk, this time for the text key: 196 zeros and 7777 make the 200 digits of the
    // stored key.
    EXPECT_EQ(Column("Select * from [p] where [k] = '" + std::string(196, '0') + "7777';", 1),
              std::vector<Value>{Value::Int32(7777)});
    // Measured against the same starting figure, so whatever both walks leave behind together has
    // to stay under the limit.
    EXPECT_LT(sqlite3_memory_used() - before, kLittle);
}

TEST_F(SqliteEngineTest, ViewsAndTablesWithoutRowIdAreRefusedClearly) {
    // Neither a table WITHOUT ROWID nor a view has rowids of its own to tell its rows apart.
    Open(
        "CREATE TABLE w (k TEXT PRIMARY KEY, v INT) WITHOUT ROWID; "
        "CREATE VIEW s AS SELECT 1 AS x;");
    Recordset rs;
    // The refusal comes when the record set is opened, before any row could be read or edited.
    EXPECT_EQ(ErrorOf([&] { rs.Open("[w]", &con); }), errc::kSyntax);
    EXPECT_EQ(ErrorOf([&] { rs.Open("[s]", &con); }), errc::kSyntax);
}

}  // namespace
}  // namespace feldwerk::data
