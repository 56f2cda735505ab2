/*
 * Checks the connection object against real SQLite files, which RunSql creates outside the data
 * layer. A test opens a connection on such a file, runs record sets through it and compares rows,
 * states or the numbers of thrown DataErrors. The later tests cover two shortcuts, statements
 * shared between connections and QuickCount, by holding them to what an ordinary Recordset on the
 * same database gives.
 */
#include "data/ado/Connection.h"

#include <gtest/gtest.h>
#include <fstream>

#include "TestDatabase.h"
#include "data/ado/Recordset.h"
#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

using testing::ConnectionFor;
using testing::RunSql;
using testing::TempFolder;

// Binary mode writes the bytes unaltered. The temporary stream is destroyed at the end of the
// statement, so the file is closed before the function returns.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives the number of the DataError that opening the text throws, or 0 when it opens. Callers that
// expect a failure must therefore also rule out 0, or compare with a fixed number.
long ErrorOfOpening(const std::string& text, Connection& c) {
    Recordset rs;
    try {
        rs.Open(text, &c, kOpenDynamic, kLockOptimistic, 0);
    } catch (const DataError& e) {
        return e.Number();
    }
    return 0;
}

TEST(ConnectionTest, OpeningRefusesWhatIsNoDatabaseWithItsNumber) {
    TempFolder dir;
    WriteFile(dir.File("leer.mdb"), "");
    WriteFile(dir.File("text.sqlite"), "just some words, not a database at all, sorry");
    // The first 16 bytes are the signature of a SQLite file, whose closing null byte has to be
    // added separately because a literal would end there. With 84 bytes of 0xFF this fills the 100
    // bytes of a file header, so the file looks like SQLite at first but has no usable content.
    std::string damaged = std::string("SQLite format 3") + '\0' + std::string(84, '\xff');
    WriteFile(dir.File("damaged.db"), damaged);
    // A folder with a database extension shows that the name does not decide.
    std::filesystem::create_directory(dir.File("ordner.mdb"));

    struct Case {
        std::string file;
        long number;
        std::string says;  // part of the description
    } cases[] = {
        {dir.File("fehlt.sqlite"), errc::kCannotOpen, "kann nicht geöffnet werden"},
        {dir.File("leer.mdb"), errc::kNotADatabase, "ist leer (0 Bytes), keine Datenbank"},
        {dir.File("text.sqlite"), errc::kNotADatabase,
         "ist weder eine SQLite- noch eine Access-Datenbank"},
        {dir.File("damaged.db"), errc::kNotADatabase, ""},
        {dir.File("ordner.mdb"), errc::kNotADatabase, "ist ein Ordner, keine Datenbank"},
        {"/dev/null", errc::kNotADatabase, "ist keine gewöhnliche Datei"},
    };
    for (const auto& c : cases) {
        // Each case gets a new connection, so a failed opening cannot affect the next one.
        Connection connection;
        connection.SetConnectionString(ConnectionFor(c.file));
        try {
            connection.Open();
            // ADD_FAILURE lets the loop go on to the remaining files, where FAIL would leave the
            // test.
            ADD_FAILURE() << c.file << " opened";
        } catch (const DataError& e) {
            EXPECT_EQ(e.Number(), c.number) << c.file;
            EXPECT_NE(e.Description().find(c.says), std::string::npos) << e.Description();
            // The message must name the file, so that a user can tell which one was refused.
            EXPECT_NE(e.Description().find(c.file), std::string::npos) << e.Description();
        }
    }
    // A missing file is never created.
    EXPECT_FALSE(std::filesystem::exists(dir.File("fehlt.sqlite")));
}

// The file has an Access extension but SQLite content. It must open, and be writable as well.
TEST(ConnectionTest, EngineIsChosenByContentNotByName) {
    TempFolder dir;
    RunSql(dir.File("kunden.mdb"), "CREATE TABLE t (a INTEGER);");
    Connection c;
    testing::OpenFile(c, dir.File("kunden.mdb"));
    EXPECT_EQ(c.State(), kStateOpen);
    EXPECT_FALSE(c.ReadOnly());
}

// SQLite creates sqlite_sequence by itself for the AUTOINCREMENT column, right after Kunden. The
// expected rows follow the order of creation, so the view stands between two tables; sorting by
// name or type would break this.
TEST(ConnectionTest, OpenSchemaListsTablesSystemTablesAndViewsInCatalogueOrder) {
    TempFolder dir;
    RunSql(dir.File("d.sqlite"),
           "CREATE TABLE Kunden (KdNr INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT);"
           "CREATE VIEW Sicht AS SELECT * FROM Kunden;"
           "CREATE TABLE [Asset Items] (x INT);");
    Connection c;
    testing::OpenFile(c, dir.File("d.sqlite"));
    auto rs = c.OpenSchema(kSchemaTables);
    std::vector<std::pair<std::string, std::string>> rows;
    for (; !rs->Eof(); rs->MoveNext()) {
        rows.emplace_back(rs->GetFields().Item("TABLE_NAME").GetValue().AsText(),
                          rs->GetFields().Item("TABLE_TYPE").GetValue().AsText());
    }
    std::vector<std::pair<std::string, std::string>> expected{{"Kunden", "TABLE"},
                                                              {"sqlite_sequence", "SYSTEM TABLE"},
                                                              {"Sicht", "VIEW"},
                                                              {"Asset Items", "TABLE"}};
    EXPECT_EQ(rows, expected);
}

// The steps depend on each other: OpenSchema is tried before the connection opens, then a new
// connection string and a second Open are refused while it is open. The final state is read after
// two calls of Close.
TEST(ConnectionTest, StateErrorsOfTheConnectionObject) {
    TempFolder dir;
    RunSql(dir.File("d.sqlite"), "CREATE TABLE t (a INTEGER);");
    Connection c;
    try {
        c.OpenSchema(kSchemaTables);
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kObjectClosed);
    }
    testing::OpenFile(c, dir.File("d.sqlite"));
    try {
        c.SetConnectionString("x");
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kObjectOpen);
    }
    try {
        c.Open();
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kObjectOpen);
    }
    c.Close();
    c.Close();  // closing twice is harmless
    EXPECT_EQ(c.State(), kStateClosed);
}

TEST(ConnectionTest, ClosingTheConnectionClosesItsRecordSets) {
    TempFolder dir;
    RunSql(dir.File("d.sqlite"), "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);");
    Connection c;
    testing::OpenFile(c, dir.File("d.sqlite"));
    // Declared after the connection, so it is destroyed first. The test closes the connection
    // while this record set is still open on it.
    Recordset rs;
    rs.Open("[t]", &c, kOpenDynamic, kLockOptimistic, 0);
    c.Close();
    EXPECT_EQ(rs.State(), kStateClosed);
}

// Only a dot in the last path part starts an extension, so "/daten.v2/ziel" stays whole. In an
// ODBC text the password entry goes in upper or lower case, at any position, with blanks around
// the equals sign, and with a braced value whose semicolon does not end it: "pwd={a;b};"
// disappears as one piece.
TEST(ConnectionTest, DefaultDatabaseIsThePathWithoutExtensionOrTheOdbcTextWithoutPassword) {
    struct Case {
        std::string dbq, expected;
    } cases[] = {
        {"/daten/ziel.mdb", "/daten/ziel"},
        {"/daten.v2/ziel", "/daten.v2/ziel"},
        {"odbc:DSN=lager;UID=kemo;PWD=geheim", "odbc:DSN=lager;UID=kemo"},
        {"odbc:Driver=PostgreSQL;pwd={a;b};Port=5433", "odbc:Driver=PostgreSQL;Port=5433"},
        {"odbc:PWD=geheim;DSN=lager", "odbc:DSN=lager"},
        {"odbc:Password = geheim", "odbc:"},
    };
    for (const auto& c : cases) {
        Connection con;
        // The separate password argument must not show up in the result either.
        con.SetConnectionString(BuildConnectionString(c.dbq, FolderOf(c.dbq), "pw"));
        EXPECT_EQ(con.DefaultDatabase(), c.expected) << c.dbq;
    }
}

TEST(ConnectionTest, VersionStartsWithTheAdoVersionThatTheCheckExpects) {
    Connection c;
    // The blank after 2.8 is part of the check, so a version such as 2.81 would not pass.
    EXPECT_TRUE(c.Version().starts_with("2.8 ")) << c.Version();
}

TEST(ConnectionTest, ReadModeOpensReadOnlyAndRefusesWritesWith3027) {
    TempFolder dir;
    RunSql(dir.File("d.sqlite"), "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);");
    Connection c;
    // Written by hand because ConnectionFor takes only a file and a password, not a mode.
    c.SetConnectionString("DBQ=" + dir.File("d.sqlite") + ";Mode=Read;pwd=;");
    c.Open();
    EXPECT_TRUE(c.ReadOnly());
    Recordset rs;
    // Opening with an optimistic lock succeeds even here. The refusal comes with the write itself,
    // tried below in three ways: setting a field, adding a row and running an INSERT text.
    rs.Open("[t]", &c, kOpenDynamic, kLockOptimistic, 0);
    try {
        rs.GetFields().Item(0).SetValue(Value::Int32(2));
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kReadOnly);
    }
    try {
        rs.AddNew();
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kReadOnly);
    }
    Recordset insert;
    try {
        insert.Open("Insert into [t] ([a]) VALUES ('5');", &c, kOpenDynamic, kLockOptimistic, -1);
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kReadOnly);
    }
}

// The statement cache keeps parse trees only: every opening still runs on the
// database of its own connection, now.
TEST(ConnectionTest, ConnectionsSharingStatementsEachRunThemOnTheirOwnDatabase) {
    TempFolder dir;
    RunSql(dir.File("a.sqlite"),
           "CREATE TABLE T (Nr INTEGER, Name TEXT);"
           "INSERT INTO T VALUES (1, 'a'), (1, 'b');");
    RunSql(dir.File("b.sqlite"),
           "CREATE TABLE T (Nr INTEGER, Name TEXT);"
           "INSERT INTO T VALUES (1, 'c');");
    Connection a;
    Connection b;
    // Sharing is set up before either connection is open, and it is kept when one is closed and
    // opened again further down.
    b.ShareStatements(a);
    testing::OpenFile(a, dir.File("a.sqlite"));
    testing::OpenFile(b, dir.File("b.sqlite"));
    const std::string count = "Select count (*) from  [T] where [Nr] = 1;";
    // Each call opens the same text anew, so a stored count instead of a stored parse tree would
    // show as a stale number.
    auto countOn = [&](Connection& c) {
        Recordset rs;
        rs.Open(count, &c, kOpenDynamic, kLockOptimistic, 0);
        return rs.GetFields().Item(0).GetValue().IntegerValue();
    };
    EXPECT_EQ(countOn(a), 2);
    EXPECT_EQ(countOn(b), 1);
    const std::string insert = "Insert into [T] ([Nr], [Name]) VALUES (1, 'd');";
    // The same INSERT text runs twice and must add a row each time: b goes from 1 to 3 rows while
    // a stays at 2.
    for (int i = 0; i < 2; ++i) {
        Recordset rs;
        rs.Open(insert, &b, kOpenDynamic, kLockOptimistic, 0);
    }
    EXPECT_EQ(countOn(b), 3);
    EXPECT_EQ(countOn(a), 2);
    // Reopened on the other file, the same text counts that file's rows.
    a.Close();
    // Connection a now reads the file that b has open, and sees the two rows inserted through b.
    testing::OpenFile(a, dir.File("b.sqlite"));
    EXPECT_EQ(countOn(a), 3);
    // The comparison '<' is not supported. The refusal must be the same on both connections,
    // whichever of them met the text first.
    EXPECT_EQ(ErrorOfOpening("Select * from [T] where [Nr] < 1", a), errc::kSyntax);
    EXPECT_EQ(ErrorOfOpening("Select * from [T] where [Nr] < 1", b), errc::kSyntax);
}

// The quick count answers what opening the count text would show, after
// writes and for texts the memo of the last look-up holds or does not hold.
TEST(ConnectionTest, QuickCountGivesWhatTheCountRecordSetShows) {
    TempFolder dir;
    RunSql(dir.File("a.sqlite"),
           "CREATE TABLE T (Nr INTEGER, Name TEXT);"
           "INSERT INTO T VALUES (1, 'a'), (1, 'B'), (2, 'b'), (3, NULL);");
    Connection c;
    testing::OpenFile(c, dir.File("a.sqlite"));
    // The reference answer: a count text yields one row, whose first field holds the number.
    auto viaRecordset = [&](const std::string& text) {
        Recordset rs;
        rs.Open(text, &c, kOpenDynamic, kLockOptimistic, 0);
        return rs.GetFields().Item(0).GetValue().IntegerValue();
    };
    const std::string texts[] = {
        "Select count (*) from  [T] where [Nr] = 1;",
        "Select count (*) from  [T] where [Name] = 'b';",
        "Select count (*) from  [T] where [Name] LIKE 'b%' and (([Nr]) = 2);",
        "Select count (*) from  [T] where [Name] = 'none';",
        "SELECT COUNT(*) as [Nr] FROM [T];",
    };
    // A select counts the rows it yields.
    auto rowsOf = [&](const std::string& text) {
        Recordset rs;
        rs.Open(text, &c, kOpenDynamic, kLockOptimistic, 0);
        return static_cast<std::int64_t>(rs.RecordCount());
    };
    for (const std::string text :
         {"Select * from [T] where [Nr] = 1;", "Select * from [T] where [Name] LIKE 'b%';", "[T]",
          "Select * from [T] where [Name] = 'zz';"}) {
        SCOPED_TRACE(text);
        // An empty optional never equals a number, so this also fails if QuickCount gives no
        // answer for a select.
        EXPECT_EQ(c.QuickCount(text), rowsOf(text));
    }
    // The insert at the end of each round changes the data, so the second round fails if a count
    // from the first is still being used.
    for (int round = 0; round < 2; ++round) {
        for (const auto& text : texts) {
            SCOPED_TRACE(text);
            // Once with the look-up fresh, once after the same text's rows were opened.
            const auto quick = c.QuickCount(text);
            ASSERT_TRUE(quick.has_value());
            EXPECT_EQ(*quick, viaRecordset(text));
            // This record set is still open while the count is taken again, so the quick count
            // also has to work beside rows that are being read.
            Recordset rows;
            rows.Open("Select * from [T] where [Nr] = 1;", &c, kOpenDynamic, kLockOptimistic, 0);
            EXPECT_EQ(c.QuickCount(text), viaRecordset(text));
        }
        Recordset rs;
        rs.Open("Insert into [T] ([Nr], [Name]) VALUES (1, 'b');", &c, kOpenDynamic,
                kLockOptimistic, 0);
    }
    // Two rows with Nr 1 at the start and one more from each of the two rounds make 4.
    EXPECT_EQ(c.QuickCount("Select count (*) from  [T] where [Nr] = 1;"), 4);
}

// QuickCount has two ways of not answering. On a closed connection or for a text that is no query
// it returns an empty optional and runs nothing; for a text that cannot be opened it throws, with
// the same number that opening a Recordset gives.
TEST(ConnectionTest, QuickCountLeavesOtherTextsToTheRecordSet) {
    TempFolder dir;
    RunSql(dir.File("a.sqlite"), "CREATE TABLE T (Nr INTEGER);");
    Connection c;
    EXPECT_FALSE(c.QuickCount("SELECT COUNT(*) as [Nr] FROM [T];").has_value());  // closed
    testing::OpenFile(c, dir.File("a.sqlite"));
    EXPECT_FALSE(c.QuickCount("Insert into [T] ([Nr]) VALUES (1);").has_value());
    Recordset none;
    none.Open("[T]", &c, kOpenDynamic, kLockOptimistic, 0);
    EXPECT_EQ(none.RecordCount(), 0u);  // the insert was not run
    for (const std::string text : {"Select count (*) from  [T] where [Nr] < 1;",
                                   "SELECT COUNT(*) as [Nr] FROM [Missing];"}) {
        SCOPED_TRACE(text);
        // 0 stands for "nothing thrown". It is ruled out below before the comparison, since
        // ErrorOfOpening also gives 0 on success and two zeros would match.
        long quick = 0;
        try {
            c.QuickCount(text);
        } catch (const DataError& e) {
            quick = e.Number();
        }
        EXPECT_NE(quick, 0);
        EXPECT_EQ(quick, ErrorOfOpening(text, c));
    }
}

}  // namespace
}  // namespace feldwerk::data
