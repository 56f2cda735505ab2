// What every writable engine must do alike, run against SQLite files and
// against a PostgreSQL server through ODBC.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "ErrorOf.h"
#include "PostgresServer.h"
#include "TestDatabase.h"
#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

using feldwerk::testing::ErrorOf;

// The parameter of the suite: each test body below runs once per value, and GetParam() decides
// which dialect and which way of connecting it uses.
enum class Backend { Sqlite, Postgres };

// One table in both dialects.
struct Script {
    // Both texts must create the same table and column names in the same order, because the tests
    // address fields by index and never ask which engine they are on for that.
    std::string sqlite;
    std::string postgres;
};

// Gives each test a database of its own and one connection, con. Tables are made through RunSql or
// Psql, not through the connection under test, so the starting state does not depend on the layer
// being checked. A test usually calls Open(script) once and later Close and Open(con) to read
// again what the database really holds.
class EngineContractTest : public ::testing::TestWithParam<Backend> {
  protected:
    // Only PostgreSQL needs work here, since file_ already names a file in the test's own folder.
    // Without a server the test is skipped and shows the reason from Find; the skip returns from
    // SetUp, so no database is created and the test body does not run.
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            std::string why;
            server_ = testing::PostgresServer::Find(why);
            if (!server_) GTEST_SKIP() << why;
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            // The database is named after the test: ValuesWrittenReadBackTheSame/Postgres becomes
            // c_valueswrittenreadbackthesame_postgres. At most 50 characters are taken, so with
            // the prefix the name has 52 and stays under PostgreSQL's limit of 63 bytes. Two tests
            // that agree in their first 50 characters would get the same database.
            database_ = "c_";
            for (char c : std::string(info->name()).substr(0, 50)) {
                // The casts to unsigned char are needed because isalnum and tolower are undefined
                // for negative values, which a plain char may hold.
                database_ += std::isalnum(static_cast<unsigned char>(c))
                                 ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                 : '_';
            }
            server_->CreateDatabase(database_);
        }
    }
    // Runs the text for the current engine outside con. It can therefore also be called later in a
    // test, while con is closed, to change the schema behind the layer's back.
    void Make(const Script& script) {
        if (GetParam() == Backend::Sqlite)
            testing::RunSql(file_, script.sqlite);
        else
            server_->Psql(database_, script.postgres);
    }
    // Connects without creating anything, so it also serves to reopen a database that a test has
    // already filled.
    void Open(Connection& c) {
        if (GetParam() == Backend::Sqlite) {
            testing::OpenFile(c, file_);
        } else {
            c.SetConnectionString(
                BuildConnectionString(server_->OdbcText(database_), "", server_->Password()));
            c.Open();
        }
    }
    // The script runs before the connection opens, so the tables exist from the connection's first
    // query on. A second call with the same script would fail on its CREATE TABLE; tests reopen
    // with Open(con) instead.
    void Open(const Script& script) {
        Make(script);
        Open(con);
    }
    // Collects one column, counted from 0, in the order the record set yields its records. It
    // sorts nothing, so comparisons with the result check the record order too. The query may be a
    // bracketed table name or a Select, and an empty result gives an empty vector.
    std::vector<Value> Column(const std::string& query, std::size_t column) {
        Recordset rs;
        rs.Open(query, &con, kOpenDynamic, kLockOptimistic, 0);
        std::vector<Value> out;
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.GetFields().Item(column).GetValue());
        return out;
    }
    // Reads the first field of the first record, so the query must yield at least one, as a count
    // does. The value is taken as 64 bits because PostgreSQL's count is a bigint.
    std::int64_t Count(const std::string& query) {
        Recordset rs;
        rs.Open(query, &con);
        return rs.GetFields().Item(0).GetValue().IntegerValue();
    }

    // The order of these members matters: file_ is built from dir_, and destruction runs
    // backwards, so con goes before the server object and the folder it works on.
    testing::TempFolder dir_;
    std::string file_ = dir_.File("d.sqlite");
    // Stays empty under SQLite, so it may be dereferenced only on the PostgreSQL branches.
    std::optional<testing::PostgresServer> server_;
    std::string database_;
    Connection con;
};

// The table stays empty: a field's type, attributes and size have to come from the table's
// description and not from a stored value.
TEST_P(EngineContractTest, ColumnTypesMapOntoTheSameCodesAttributesAndSizes) {
    Open(
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL, note TEXT, "
         "ok BOOLEAN NOT NULL, seit DATETIME, x DOUBLE, betrag DECIMAL(10,2), g GUID, "
         "n INTEGER, big BIGINT, kurz SMALLINT);",
         "CREATE TABLE t (id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name "
         "varchar(20) NOT NULL, note text, ok boolean NOT NULL, seit timestamp, x double "
         "precision, betrag numeric(10,2), g uuid, n integer, big bigint, kurz smallint);"});
    // Within the table the attributes follow a pattern: a nullable column is 96 above its NOT NULL
    // counterpart (note 100 against name 4, seit 116 against ok 20), and the fixed-size columns
    // carry 16 more than the text ones. The generated id has 16 alone. The size is the declared
    // length for name, 0 for the text without one, and otherwise depends on the type.
    struct Expected {
        const char* name;
        int type;
        long attributes;
        long size;
    } expected[] = {
        {"id", 3, 16, 4},       {"name", 200, 4, 20}, {"note", 200, 100, 0},    {"ok", 11, 20, 2},
        {"seit", 135, 116, 16}, {"x", 5, 116, 8},     {"betrag", 131, 116, 19}, {"g", 72, 116, 16},
        {"n", 3, 116, 4},       {"big", 20, 116, 8},  {"kurz", 2, 116, 2},
    };
    Recordset rs;
    rs.Open("[t]", &con);
    // An assertion that ends the test, since the loop would otherwise ask for fields that do not
    // exist.
    ASSERT_EQ(rs.GetFields().Count(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& f = rs.GetFields().Item(i);
        EXPECT_EQ(f.Name(), expected[i].name);
        EXPECT_EQ(f.Type(), expected[i].type) << expected[i].name;
        EXPECT_EQ(f.Attributes(), expected[i].attributes) << expected[i].name;
        EXPECT_EQ(f.DefinedSize(), expected[i].size) << expected[i].name;
    }
}

// Writes one value of each kind, reopens the database and compares. The second record checks that
// an assigned null comes back as null.
TEST_P(EngineContractTest, ValuesWrittenReadBackTheSame) {
    Open(
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(30), ok BOOLEAN, d DATETIME, "
         "x DOUBLE, m DECIMAL(20,4), g GUID, b BLOB, big BIGINT);",
         "CREATE TABLE t (id serial PRIMARY KEY, s varchar(30), ok boolean, d timestamp, "
         "x double precision, m numeric(20,4), g uuid, b bytea, big bigint);"});
    // Entry i belongs to field i + 1, because field 0 is the generated id. The values are picked
    // to break careless handling: the text holds a quote, a semicolon and braces, the blob has
    // zero bytes at both ends, and 9007199254740993 is 2^53 + 1, which would turn into ...992 on
    // its way through a double.
    std::vector<Value> values = {
        Value::Text("Ärger mit O'Neil; {x}"),
        Value::Boolean(true),
        Value::When(*DateFromCivil({1850, 3, 1, 13, 45, 7})),
        Value::Double(0.1),
        // SQLite keeps a decimal as a real: up to 15 digits read back as written.
        Value::Dec(Decimal{"12345678901.5678"}),
        Value::Id(Guid{"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"}),
        Value::Blob(Bytes{0, 1, 2, 255, 0}),
        Value::Int64(9007199254740993LL),
    };
    {
        // The inner block ends the record set's life before the connection it uses is closed.
        Recordset rs;
        rs.Open("[t]", &con);
        rs.AddNew();
        for (std::size_t i = 0; i < values.size(); ++i)
            rs.GetFields().Item(i + 1).SetValue(values[i]);
        rs.Update();
        rs.AddNew();
        rs.GetFields().Item(1).SetValue(Value::Null());
        rs.Update();
    }
    // Reopening makes the comparison read the database and not values kept by the connection. No
    // Commit comes before it: writes made outside BeginRecord have to survive Close without one.
    con.Close();
    Open(con);
    Recordset rs;
    rs.Open("[t]", &con);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(rs.GetFields().Item(i + 1).GetValue(), values[i]) << "column " << i + 1;
    rs.MoveNext();
    EXPECT_TRUE(rs.GetFields().Item(1).GetValue().IsNull());
}

// Runs each condition twice, once selecting records and once counting them, and both must agree.
// Number 4711 is stored twice, so a lookup that stopped at the first match would show.
TEST_P(EngineContractTest, KeyQueriesAndCountsFindExactlyTheMatchingRecords) {
    const std::string rows =
        "INSERT INTO k (nr, name, aktiv, seit) VALUES (4711, 'O''Neil', TRUE, '2004-02-01 "
        "00:00:00'), (4711, 'Meier', FALSE, '2003-12-24 13:45:00'), (4712, 'MEIER', TRUE, "
        "NULL), (4713, 'ärger', FALSE, NULL), (4714, '50%C', FALSE, NULL), (4715, '', FALSE, "
        "NULL);";
    Open({"CREATE TABLE k (nr INTEGER, name VARCHAR(30), aktiv BOOLEAN, seit DATETIME);" + rows,
          "CREATE TABLE k (nr integer, name varchar(30), aktiv boolean NOT NULL, seit "
          "timestamp);" +
              rows});
    // The expected numbers are in stored order. Text compares without regard to case, umlauts
    // included, so 'meier' finds Meier (4711) and MEIER (4712) on either engine, although
    // PostgreSQL by itself tells them apart. True is written as -1, dates stand between # signs
    // with the month first, and the % in 'O%Neil' covers the apostrophe.
    struct Case {
        std::string where;
        std::vector<std::int32_t> numbers;
    } cases[] = {
        {"where ((([nr]) = 4711)) and [name] LIKE 'O%Neil'", {4711}},
        {"where [name] = 'meier'", {4711, 4712}},
        {"where [name] = 'ÄRGER'", {4713}},
        {"where [name] LIKE '50%C'", {4714}},
        {"where [name] = ''", {4715}},
        {"where [aktiv] = -1", {4711, 4712}},
        {"where [aktiv] = 0 and ((([nr]) = 4711))", {4711}},
        {"where [seit] = #12/24/2003 13:45:00#", {4711}},
        {"where ((([nr]) = 9999))", {}},
        {"", {4711, 4711, 4712, 4713, 4714, 4715}},
    };
    // The empty condition leaves a Select with no where clause and must yield the six records.
    for (const auto& c : cases) {
        std::vector<std::int32_t> got;
        for (const auto& v : Column("Select * from [k] " + c.where + ";", 0))
            got.push_back(v.AsInt32());
        EXPECT_EQ(got, c.numbers) << c.where;
        EXPECT_EQ(Count("Select count (*) from  [k] " + c.where), std::ssize(c.numbers)) << c.where;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) as [Anzahl] FROM [k];"), 6);
}

// Whole numbers beyond 32 bits and at the ends of 64 bits are keys like any
// other: found, counted, appended and written as they are. A 32-bit column
// of the server cannot hold them: a key of that size finds nothing there.
TEST_P(EngineContractTest, WideIntegerKeysAreFoundAppendedAndKeptAsTheyAre) {
    // The keys sit on both sides of the 32-bit range: 2147483648 is one above its largest value,
    // -2147483649 one below its smallest. 4294967296 is 2^32 and would become 0 if cut to 32 bits.
    // The last record, 2147483647, still fits and is the check on the other side.
    const std::string rows =
        "INSERT INTO w (id, n, s) VALUES (1, 2147483648, 'a'), (2, -2147483649, 'b'), "
        "(3, 4294967296, 'c'), (4, 1700000000000, 'd'), (5, 9223372036854775807, 'e'), "
        "(6, -9223372036854775808, 'f'), (7, 2147483647, 'g');";
    Open({"CREATE TABLE w (id INTEGER PRIMARY KEY, n INTEGER, s VARCHAR(5), i INTEGER);" + rows,
          "CREATE TABLE w (id bigint PRIMARY KEY, n bigint, s varchar(5), i integer);" + rows});
    // The key is kept as text so that it enters the query digit for digit, without passing through
    // a number type of the test.
    const struct {
        const char* key;
        std::int32_t id;
    } cases[] = {{"2147483648", 1},    {"-2147483649", 2},         {"4294967296", 3},
                 {"1700000000000", 4}, {"9223372036854775807", 5}, {"-9223372036854775808", 6},
                 {"2147483647", 7}};
    for (const auto& c : cases) {
        const std::string where = std::string(" where ((([n]) = ") + c.key + "));";
        const auto ids = Column("Select * from [w]" + where, 0);
        // Ends the test when nothing was found, because ids[0] is read next.
        ASSERT_EQ(ids.size(), 1u) << c.key;
        EXPECT_EQ(ids[0].IntegerValue(), c.id) << c.key;
        EXPECT_EQ(Count("Select count (*) from  [w]" + where), 1) << c.key;
        // Column i is never filled, so no key can match there. What counts is that a key too large
        // for the server's integer column gives 0 and not an error.
        EXPECT_EQ(Count("Select count (*) from  [w] where ((([i]) = " + std::string(c.key) + "));"),
                  0)
            << c.key;
    }
    // An auto number of that size, appended as the insertion writes it, then
    // a value of that size written over another.
    Recordset insert;
    // The number is quoted text although id is a whole-number column, so it has to be converted at
    // full width. An insertion is carried out by Open itself and yields no records to read.
    insert.Open("Insert into [w] ([id], [s]) VALUES ('1700000000001', 'x');", &con);
    {
        Recordset rs;
        rs.Open("Select * from [w] where ((([id]) = 1700000000001));", &con);
        ASSERT_FALSE(rs.Eof());
        // This is -2^32, whose lower 32 bits are zero: a write cut to 32 bits would store 0, and
        // the search below would find nothing.
        rs.GetFields().Item(1).SetValue(Value::Int64(-4294967296));
        rs.Update();
    }
    EXPECT_EQ(Column("Select * from [w] where ((([n]) = -4294967296));", 0),
              (std::vector<Value>{Value::Int64(1700000000001)}));
}

// Floating keys at the edges of the type: written through the layer, read
// back bit for bit, and found by the condition the key query writes for
// them (an exponent for very large and small ones, the shown text for an
// infinity). SQLite holds no NaN; a server does, and NaN finds NaN as the
// difference check has it.
TEST_P(EngineContractTest, FloatingKeysAtTheEdgesAreWrittenReadAndFound) {
    Open({"CREATE TABLE f (id INTEGER PRIMARY KEY, x DOUBLE);",
          "CREATE TABLE f (id integer PRIMARY KEY, x double precision);"});
    using D = std::numeric_limits<double>;
    // 0.1 + 0.2 and 1.0 / 3.0 need up to 17 digits to be told from their neighbours, and
    // denorm_min is the smallest double above zero. No value occurs twice, so each condition may
    // find only one record.
    std::vector<double> keys = {1e50,      -1e-50,        1e200,         D::denorm_min(),
                                D::min(),  D::max(),      -D::max(),     0.1 + 0.2,
                                1.0 / 3.0, D::infinity(), -D::infinity()};
    if (GetParam() == Backend::Postgres) keys.push_back(D::quiet_NaN());
    {
        Recordset rs;
        rs.Open("[f]", &con);
        // The id is the index plus one, so the record found later tells which key it belongs to:
        // 1e50 has id 1, -1e-50 has id 2.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            rs.AddNew();
            rs.GetFields().Item(0).SetValue(Value::Int32(static_cast<std::int32_t>(i + 1)));
            rs.GetFields().Item(1).SetValue(Value::Double(keys[i]));
            rs.Update();
        }
    }
    con.Close();
    Open(con);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Value key = Value::Double(keys[i]);
        // An infinity or NaN has no form as a number in SQL, so it goes into the condition as
        // quoted text; finite keys are written as numbers.
        const std::string literal =
            std::isfinite(keys[i]) ? SqlNumberText(key) : "'" + ToText(key) + "'";
        const std::string where = " where (([x]) = " + literal + ");";
        SCOPED_TRACE(where);
        Recordset rs;
        rs.Open("Select * from [f]" + where, &con);
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.GetFields().Item(0).GetValue(),
                  Value::Int32(static_cast<std::int32_t>(i + 1)));
        const Value read = rs.GetFields().Item(1).GetValue();
        ASSERT_EQ(read.kind(), Value::Kind::Double);
        // A NaN is not equal even to itself and has many bit patterns, so only its being a NaN is
        // checked. The other keys must match in all 64 bits.
        if (std::isnan(keys[i])) {
            EXPECT_TRUE(std::isnan(read.AsDouble()));
        } else {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(read.AsDouble()),
                      std::bit_cast<std::uint64_t>(keys[i]));
        }
        // Exactly one record may match; a literal with too few digits could miss the key or meet
        // another one.
        rs.MoveNext();
        EXPECT_TRUE(rs.Eof());
        EXPECT_EQ(Count("Select count (*) from  [f]" + where), 1);
    }
}

// Dates keep their milliseconds through reading and writing; a key finds
// them by the second they round to, as the key query writes it.
TEST_P(EngineContractTest, FractionsOfASecondAreKeptAndFoundByTheirSecond) {
    // Records 1 and 2 lie one millisecond apart on either side of the half second: .500 rounds up
    // to 10:00:01 and .499 down to 10:00:00. Record 3 does the same job for a date long before
    // 1900, where .250 has to round down to second 7.
    const std::string rows =
        "INSERT INTO d (id, t, s) VALUES (1, '2020-01-01 10:00:00.500', 'a'), "
        "(2, '2020-01-01 10:00:00.499', 'b'), (3, '1850-03-01 13:45:07.250', 'c'), "
        "(4, '2020-01-01 10:00:01', 'd');";
    Open({"CREATE TABLE d (id INTEGER PRIMARY KEY, t DATETIME, s VARCHAR(5));" + rows,
          "CREATE TABLE d (id integer PRIMARY KEY, t timestamp(3), s varchar(5));" + rows});
    // In the order of the ids, to the millisecond. The last one names no milliseconds because its
    // stored text has none.
    const CivilTime stored[] = {{2020, 1, 1, 10, 0, 0, 500},
                                {2020, 1, 1, 10, 0, 0, 499},
                                {1850, 3, 1, 13, 45, 7, 250},
                                {2020, 1, 1, 10, 0, 1}};
    // Called before and after the update, so both passes apply the same test. An ASSERT in here
    // leaves only the lambda, and the test goes on after it.
    auto expectStored = [&] {
        const auto t = Column("[d]", 1);
        ASSERT_EQ(t.size(), std::size(stored));
        for (std::size_t i = 0; i < t.size(); ++i) {
            ASSERT_EQ(t[i].kind(), Value::Kind::Date) << i;
            EXPECT_EQ(CivilFromDateInMilliseconds(t[i].AsDate()), stored[i]) << i;
        }
    };
    expectStored();
    // The key 10:00:01 finds record 4, which holds that second exactly, and record 1, which rounds
    // up to it. The key 10:00:00 finds record 2 alone, and 10:00:02 finds nothing.
    const struct {
        const char* where;
        std::vector<std::int32_t> ids;
    } cases[] = {
        {"[t] = #01/01/2020 10:00:01#", {1, 4}},
        {"[t] = #01/01/2020 10:00:00#", {2}},
        {"[t] = #03/01/1850 13:45:07#", {3}},
        {"[t] = #01/01/2020 10:00:02#", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> ids;
        for (const auto& v : Column(std::string("Select * from [d] where ") + c.where + ";", 0))
            ids.push_back(static_cast<std::int32_t>(v.IntegerValue()));
        EXPECT_EQ(ids, c.ids) << c.where;
    }
    // An update writes every field of the record, its date too, as it was read.
    {
        Recordset rs;
        rs.Open("[d]", &con);
        // The date is assigned back just as it was read while s really changes. A date rounded to
        // its second on the way in or out would lose its fraction here, and the next expectStored
        // would show it.
        for (; !rs.Eof(); rs.MoveNext()) {
            const Value t = rs.GetFields().Item(1).GetValue();
            rs.GetFields().Item(1).SetValue(t);
            rs.GetFields().Item(2).SetValue(Value::Text("neu"));
            rs.Update();
        }
    }
    con.Close();
    Open(con);
    expectStored();
    // Asks the server directly, past the layer, so that a mistake in writing cannot be hidden by
    // the same mistake in reading. PostgreSQL drops trailing zeros, hence .5 for .500 and .25 for
    // .250.
    if (GetParam() == Backend::Postgres) {
        EXPECT_EQ(server_->Psql(database_, "SELECT t FROM d ORDER BY id;"),
                  "2020-01-01 10:00:00.5\n2020-01-01 10:00:00.499\n1850-03-01 13:45:07.25\n"
                  "2020-01-01 10:00:01\n");
    }
}

// A decimal keeps every digit its engine holds: a server's numeric all of
// them, SQLite's NUMERIC column those of the nearest real (what a user sees
// there for a longer decimal). Either way the key query finds it again.
TEST_P(EngineContractTest, DecimalsKeepTheDigitsTheirEngineHolds) {
    Open({"CREATE TABLE n (id INTEGER PRIMARY KEY, x DECIMAL);",
          "CREATE TABLE n (id integer PRIMARY KEY, x numeric);"});
    const bool sqlite = GetParam() == Backend::Sqlite;
    // The first four are the same on both engines; -9223372036854775808 is -2^63, which a real
    // holds exactly. The last two have more digits than a real can keep: 12345678901234567890
    // becomes 12345678901234567168, the nearest one there is.
    const struct {
        const char* written;
        const char* read;  // by SQLite; a server reads what was written
    } cases[] = {
        {"0.000001", "0.000001"},
        {"-0.5", "-0.5"},
        {"3", "3"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"102030405060.654321", "102030405060.65433"},
        {"12345678901234567890", "12345678901234567168"},
    };
    {
        Recordset rs;
        rs.Open("[n]", &con);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            rs.AddNew();
            rs.GetFields().Item(0).SetValue(Value::Int32(static_cast<std::int32_t>(i + 1)));
            rs.GetFields().Item(1).SetValue(Value::Dec({cases[i].written}));
            rs.Update();
        }
    }
    con.Close();
    Open(con);
    const auto read = Column("[n]", 1);
    ASSERT_EQ(read.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Both sides are decimals, so the value must come back as a decimal and not as a floating
        // number, even where SQLite stores a real.
        const Value expected = Value::Dec({sqlite ? cases[i].read : cases[i].written});
        EXPECT_EQ(read[i], expected) << cases[i].written << " read as " << ToText(read[i]);
        // The condition is built from the value read, not the one written. Under SQLite the two
        // can differ, and the stored value is the one that has to be found again.
        EXPECT_EQ(
            Count("Select count (*) from  [n] where (([x]) = " + SqlNumberText(read[i]) + ");"), 1)
            << cases[i].written;
    }
}

// Walks the record set in both directions with an update in the middle. The update must be visible
// when the cursor comes back to the record, without a Requery.
TEST_P(EngineContractTest, TheCursorMovesOverItsKeysetAndSeesItsOwnUpdates) {
    Open(
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(10)); INSERT INTO t (s) VALUES "
         "('a'), ('b'), ('c');",
         "CREATE TABLE t (id serial PRIMARY KEY, s varchar(10)); INSERT INTO t (s) VALUES "
         "('a'), ('b'), ('c');"});
    Recordset rs;
    rs.Open("[t]", &con, kOpenDynamic, kLockOptimistic, 0);
    EXPECT_EQ(rs.RecordCount(), 3u);
    rs.MoveLast();
    EXPECT_EQ(rs.GetFields().Item(1).GetValue(), Value::Text("c"));
    // Steps back from "c" to the second record, which the next lines change from "b" to "B".
    rs.MovePrevious();
    rs.GetFields().Item(1).SetValue(Value::Text("B"));
    rs.Update();
    rs.MoveFirst();
    EXPECT_EQ(rs.GetFields().Item(1).GetValue(), Value::Text("a"));
    rs.MoveNext();
    EXPECT_EQ(rs.GetFields().Item(1).GetValue(), Value::Text("B"));
    // The first of these two moves reaches the third record, the second goes past it to Eof and
    // raises nothing.
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    // A fresh query shows that the update reached the database. It finds "B" by 'b' because text
    // compares without regard to case.
    EXPECT_EQ(Column("Select * from [t] where [s] = 'b';", 0),
              (std::vector<Value>{Value::Int32(2)}));
}

// The record set rs stays open throughout, while a second one inserts a record with a number of
// its own between the two appends.
TEST_P(EngineContractTest, AnAppendedRecordGetsTheNextNumberAndAGivenNumberIsKept) {
    Open(
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(10)); INSERT INTO t (s) VALUES "
         "('a');",
         "CREATE TABLE t (id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, s varchar(10)); "
         "INSERT INTO t (s) VALUES ('a');"});
    Recordset rs;
    rs.Open("[t]", &con);
    rs.AddNew();
    rs.GetFields().Item(1).SetValue(Value::Text("b"));
    rs.Update();
    // The generated number can be read right after Update, with no Requery: the set stands on its
    // new record.
    EXPECT_EQ(rs.GetFields().Item(0).GetValue(), Value::Int32(2));
    // The import's own number, written as the record's key...
    Recordset insert;
    // The server's column is GENERATED ALWAYS and refuses a given number in a plain INSERT, so the
    // layer has to say explicitly that the number is to be taken.
    insert.Open("Insert into [t] ([id], [s]) VALUES (40, 'x');", &con);
    // ...and the next generated number does not collide with it.
    rs.AddNew();
    rs.GetFields().Item(1).SetValue(Value::Text("c"));
    rs.Update();
    // SQLite goes on from the largest number, so 40 leads to 41. The server's sequence knows
    // nothing of a number given by hand and would go on counting from 2, so it must have been
    // moved past 40.
    EXPECT_EQ(rs.GetFields().Item(0).GetValue(), Value::Int32(41));
    EXPECT_EQ(Column("Select * from [t] where ((([id]) = 40));", 1),
              (std::vector<Value>{Value::Text("x")}));
}

// The same mistake must raise the same number on both engines, although their own messages and
// codes differ. The cases share one connection, so a refusal must also leave it fit for the next
// statement.
TEST_P(EngineContractTest, RefusedStatementsCarryTheirNumbersAndWriteNothing) {
    Open(
        {"CREATE TABLE t (n INTEGER PRIMARY KEY, s VARCHAR(3) NOT NULL); INSERT INTO t VALUES "
         "(1, 'x');",
         "CREATE TABLE t (n integer PRIMARY KEY, s varchar(3) NOT NULL); INSERT INTO t VALUES "
         "(1, 'x');"});
    // A condition joined by "or" and one on an unknown field both count as syntax errors. 'lang'
    // has four characters for a VARCHAR(3); SQLite does not enforce that length by itself, so the
    // check has to come from the layer. Leaving s out of the insertion counts as a null in a NOT
    // NULL column.
    struct Case {
        std::string query;
        long number;
    } cases[] = {
        {"[Fehlt]", errc::kNoSuchTable},
        {"Select * from [t] where [n] = 1 or [n] = 2;", errc::kSyntax},
        {"Select * from [t] where [gibtsnicht] = 1;", errc::kSyntax},
        {"Select * from [t] where ((([n]) = 'abc'));", errc::kConversion},
        {"Insert into [t] ([n], [s]) VALUES ('2', 'lang');", errc::kValueTooLong},
        {"Insert into [t] ([n]) VALUES ('2');", errc::kNullNotAllowed},
        {"Insert into [t] ([n], [s]) VALUES ('1', 'y');", errc::kDuplicateKey},
        {"Insert into [t] ([n], [s]) VALUES ('zwei', 'x');", errc::kConversion},
    };
    for (const auto& c : cases) {
        Recordset rs;
        EXPECT_EQ(ErrorOf([&] { rs.Open(c.query, &con); }), c.number) << c.query;
    }
    // The one original record is still alone: none of the four refused insertions left anything
    // behind.
    EXPECT_EQ(Column("[t]", 1), (std::vector<Value>{Value::Text("x")}));
}

// BeginRecord opens a unit that ReleaseRecord keeps and RollbackRecord undoes. The first record's
// "A" is released; the second unit writes "B", then fails on a duplicate key and is rolled back as
// a whole.
TEST_P(EngineContractTest, ARecordRolledBackLeavesTheReleasedOnesBeforeIt) {
    Open(
        {"CREATE TABLE t (n INTEGER PRIMARY KEY, s VARCHAR(5)); INSERT INTO t VALUES (1, 'a'), "
         "(2, 'b');",
         "CREATE TABLE t (n integer PRIMARY KEY, s varchar(5)); INSERT INTO t VALUES (1, 'a'), "
         "(2, 'b');"});
    {
        Recordset rs;
        rs.Open("[t]", &con);
        con.BeginRecord();
        rs.GetFields().Item(1).SetValue(Value::Text("A"));
        rs.Update();
        con.ReleaseRecord();
        rs.MoveNext();
        con.BeginRecord();
        rs.GetFields().Item(1).SetValue(Value::Text("B"));
        rs.Update();
        rs.AddNew();
        rs.GetFields().Item(0).SetValue(Value::Int32(1));  // a duplicate: the record fails
        EXPECT_EQ(ErrorOf([&] { rs.Update(); }), errc::kDuplicateKey);
        // Drops the refused append first, so that the set holds no pending edit when the record is
        // rolled back.
        rs.CancelUpdate();
        con.RollbackRecord();
        // Commits what was released before: "A" stays, while "B" went with its record even though
        // its own Update had succeeded.
        con.Commit();
    }
    con.Close();
    Open(con);
    EXPECT_EQ(Column("[t]", 1), (std::vector<Value>{Value::Text("A"), Value::Text("b")}));
}

// A commit the database refuses: for SQLite another program reading the
// file, for the server a constraint it checks only at the commit.
TEST_P(EngineContractTest, AFailedCommitRollsItsGroupBackAndCountsItsRecordsLost) {
    const bool sqlite = GetParam() == Backend::Sqlite;
    // The server's UNIQUE constraint is deferred, so two equal texts pass their updates and are
    // refused only at the commit. SQLite needs no such constraint, since there the lock of another
    // reader makes the commit fail.
    Open(
        {"CREATE TABLE t (n INTEGER PRIMARY KEY, s VARCHAR(5)); INSERT INTO t VALUES (1, 'a'), "
         "(2, 'b');",
         "CREATE TABLE t (n integer PRIMARY KEY, s varchar(5) UNIQUE DEFERRABLE INITIALLY "
         "DEFERRED); INSERT INTO t VALUES (1, 'a'), (2, 'b');"});
    Recordset rs;
    rs.Open("[t]", &con);
    // Writes one record as a unit of its own. It works on whatever the set stands on, an existing
    // record or one begun with AddNew, and releases the unit but leaves the commit to the caller.
    const auto write = [&](const char* text) {
        con.BeginRecord();
        rs.GetFields().Item(1).SetValue(Value::Text(text));
        rs.Update();
        con.ReleaseRecord();
    };
    write("A");
    con.Commit();
    // The open read transaction keeps its lock until the object is destroyed, so it has to start
    // after the first commit and before the second.
    std::optional<testing::OtherProgram> reader;
    if (sqlite) reader.emplace(file_, "BEGIN; SELECT count(*) FROM t;");
    rs.MoveNext();
    write("X");
    rs.AddNew();
    // Assigned before write() opens the record unit. That is enough, because nothing goes to the
    // database until the Update inside it.
    rs.GetFields().Item(0).SetValue(Value::Int32(3));
    write(sqlite ? "y" : "X");  // the server refuses the second "X" at the commit
    const long error = ErrorOf([&] { con.Commit(); });
    EXPECT_EQ(error, sqlite ? errc::kLocked : errc::kDuplicateKey);
    // The first commit counts one record; "X" and the appended one are the two lost. None is left
    // pending, so the failed group is not tried again by a later commit.
    const RecordTally tally = con.Tally();
    EXPECT_EQ(tally.committed, 1u);
    EXPECT_EQ(tally.lost, 2u);
    EXPECT_EQ(tally.pending, 0u);
    ASSERT_TRUE(tally.lastLoss.has_value());
    EXPECT_EQ(tally.lastLoss->Number(), error);
    // Ends the other reader so that the commit further down can succeed; under PostgreSQL there is
    // nothing to end.
    reader.reset();
    // The set still holds records of the lost group, and it must be closed before it can be opened
    // again.
    rs.Close();
    // Nothing of the group is in the database, and the connection writes on.
    EXPECT_EQ(Column("[t]", 1), (std::vector<Value>{Value::Text("A"), Value::Text("b")}));
    rs.Open("[t]", &con);
    rs.MoveNext();
    write("B");
    // ErrorOf gives 0 when nothing was raised. The count then goes from 1 to 2, so the failure has
    // not reset it.
    EXPECT_EQ(ErrorOf([&] { con.Commit(); }), 0);
    EXPECT_EQ(con.Tally().committed, 2u);
    EXPECT_EQ(Column("[t]", 1), (std::vector<Value>{Value::Text("A"), Value::Text("B")}));
}

// The queries name no order, so an engine is free to walk an index instead of the table. Record
// numbers must not depend on that: the same queries run before and after the indexes are made and
// must give the same order.
TEST_P(EngineContractTest, AnIndexAddedLaterChangesNoRecordNumber) {
    // The rows are stored in an order that neither c nor s follows, and are
    // wide enough that an index is the cheaper walk.
    const std::string pad = "'" + std::string(150, 'p') + "'";
    // Walking index t_c would yield the ids 2, 3, 1 and walking t_s 3, 2, 1. Both differ from the
    // stored 1, 2, 3, so a changed walk cannot go unnoticed.
    const std::string rows = "INSERT INTO t (c, s, pad) VALUES (30, 'x', " + pad +
                             "), (10, 'ab', " + pad + "), (20, 'aa', " + pad + ");";
    Open({"CREATE TABLE t (id INTEGER PRIMARY KEY, c INTEGER, s VARCHAR(10), pad TEXT);" + rows,
          "CREATE TABLE t (id serial PRIMARY KEY, c integer, s varchar(10), pad text);" + rows});
    const std::string queries[] = {"[t]", "Select * from [t]",
                                   "Select * from [t] where [s] LIKE '%'"};
    const std::vector<Value> stored = {Value::Int32(1), Value::Int32(2), Value::Int32(3)};
    for (const auto& q : queries) EXPECT_EQ(Column(q, 0), stored) << q;
    con.Close();
    // Made while con is closed, as another program would do it. ANALYZE gives the server's planner
    // current figures, so that it really weighs the new indexes.
    Make({"CREATE INDEX t_c ON t (c); CREATE INDEX t_s ON t (s, c);",
          "CREATE INDEX t_c ON t (c); CREATE INDEX t_s ON t (s, c); ANALYZE t;"});
    Open(con);
    for (const auto& q : queries) EXPECT_EQ(Column(q, 0), stored) << "with indexes: " << q;
}

// Runs the suite for both engines. The name given here ends the test's name after a slash, and so
// also appears in the PostgreSQL database name built in SetUp.
INSTANTIATE_TEST_SUITE_P(Engines, EngineContractTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in such a
                             // name, and no two may be equal.
                             return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
}  // namespace feldwerk::data
