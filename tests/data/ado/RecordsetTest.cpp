/*
 * Checks a record set's behaviour towards its caller on a small SQLite file: cursor moves, pending
 * edits, reopening, Requery and the error number raised for each misuse. SetUp creates the file
 * with RunSql and opens con on it; the tests then open one or more record sets over that
 * connection. An edit goes from SetValue through a pending state to Update, and a move or Requery
 * writes it as well. Results are often read through a second record set, so that they show the
 * database and not the first one's memory. Another process may write only after con has committed.
 */
#include "data/ado/Recordset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ErrorOf.h"

#include "TestDatabase.h"
#include "data/ado/Connection.h"
#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

using testing::RunSql;
using testing::TempFolder;

using feldwerk::testing::ErrorOf;

// Kunden holds three records, the second with a null Ort, and Leer holds none. The tests rely on
// the numbers 1 to 3 and on their order.
class RecordsetTest : public ::testing::Test {
  protected:
    // One test also calls this by hand to start again. The CREATE TABLE statements need a fresh
    // file, so the old one must be closed and removed before that.
    void SetUp() override {
        RunSql(dir.File("d.sqlite"),
               "CREATE TABLE Kunden (KdNr INTEGER PRIMARY KEY, Name VARCHAR(10) NOT NULL, "
               "Ort TEXT);"
               "INSERT INTO Kunden VALUES (1, 'Meier', 'Bonn'), (2, 'Müller', NULL), "
               "(3, 'Schulz', 'Köln');"
               "CREATE TABLE Leer (a INTEGER);");
        testing::OpenFile(con, dir.File("d.sqlite"));
    }
    // Reads the whole set from its first record, wherever it stood, and leaves it at Eof. Not for
    // an empty set, where MoveFirst raises an error.
    std::vector<std::int32_t> Numbers(Recordset& rs) {
        std::vector<std::int32_t> out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            out.push_back(rs.GetFields().Item(0).GetValue().AsInt32());
        }
        return out;
    }
    // Declared before con, so the connection is destroyed before the folder that holds its file.
    TempFolder dir;
    Connection con;
};

// Bof and Eof are places a move may reach without an error. Only a further move in the same
// direction, or reading a field there, raises one.
TEST_F(RecordsetTest, MovesReachBofAndEofAtTheEdgesAndRefuseToGoFurther) {
    Recordset rs;
    rs.Open("[Kunden]", &con, kOpenDynamic, kLockOptimistic, 0);
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), 1u);
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(ErrorOf([&] { rs.MovePrevious(); }), errc::kNoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs.GetFields().Item(0).GetValue(); }), errc::kNoCurrentRecord);
    // From Bof the set can still be moved to a real record.
    rs.MoveLast();
    EXPECT_EQ(rs.GetFields().Item(1).GetValue().AsText(), "Schulz");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), errc::kNoCurrentRecord);
    rs.MoveFirst();
    // Move counts from the current record: 1 + 2 gives position 3. The next call would lead to 8
    // and stops at Eof without an error.
    rs.Move(2);
    EXPECT_EQ(rs.AbsolutePosition(), 3u);
    rs.Move(5);
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(Numbers(rs), (std::vector<std::int32_t>{1, 2, 3}));
}

// An empty set still knows its fields. Unlike stepping off the end of a filled set, MoveFirst and
// MoveLast raise an error at once, since there is no record to stand on.
TEST_F(RecordsetTest, AnEmptySetIsAtBofAndEofAndHasNoFirstRecord) {
    Recordset rs;
    rs.Open("[Leer]", &con, kOpenDynamic, kLockOptimistic, 0);
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.GetFields().Count(), 1u);
    EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), errc::kNoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs.MoveLast(); }), errc::kNoCurrentRecord);
}

TEST_F(RecordsetTest, RequeryRunsTheSourceAgainAndStandsOnTheFirstRecord) {
    Recordset rs;
    rs.Open("[Kunden]", &con, kOpenDynamic, kLockOptimistic, 0);
    // Moves away from the first record, so that position 1 after Requery is the work of Requery.
    rs.MoveLast();
    con.Commit();  // the program's idle point: another process may write now
    RunSql(dir.File("d.sqlite"), "INSERT INTO Kunden VALUES (4, 'Neu', NULL);");
    rs.Requery();
    EXPECT_EQ(rs.AbsolutePosition(), 1u);
    EXPECT_EQ(Numbers(rs), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

// A record set whose rows are still what its source yields keeps them on
// Requery; any write since, its own or another's, runs the source again.
TEST_F(RecordsetTest, RequeryAfterWritesOfAnyRecordSetSeesThem) {
    const std::string bonn = "Select * from [Kunden] where [Ort] = 'Bonn';";
    // Each change gets the set under test and a second one over the whole table; after lists the
    // numbers that live in Bonn once it is done. In the original data that is record 1 alone.
    struct Case {
        const char* what;
        std::function<void(Recordset& rs, Recordset& other)> change;
        std::vector<std::int32_t> after;
    } cases[] = {
        {"nothing", [](Recordset&, Recordset&) {}, {1}},
        {"an append by another record set",
         [](Recordset&, Recordset& other) {
             other.AddNew();
             other.GetFields().Item(0).SetValue(Value::Int32(4));
             other.GetFields().Item(1).SetValue(Value::Text("Neu"));
             other.GetFields().Item(2).SetValue(Value::Text("Bonn"));
             other.Update();
         },
         {1, 4}},
        {"an update by another record set",
         [](Recordset&, Recordset& other) {
             // The other set stands on its first record, Meier in Bonn. Moving him to Köln leaves
             // the set under test empty.
             other.GetFields().Item(2).SetValue(Value::Text("Köln"));
             other.Update();
         },
         {}},
        {"an edit pending in the record set itself",
         [](Recordset& rs, Recordset&) { rs.GetFields().Item(2).SetValue(Value::Text("Köln")); },
         {}},
        {"another process",
         [this](Recordset&, Recordset&) {
             // Ends con's transaction first, so that the other process can write to the file.
             con.Commit();
             RunSql(dir.File("d.sqlite"), "INSERT INTO Kunden VALUES (5, 'Außen', 'Bonn');");
         },
         {1, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order is needed: the connection lets go of the file, the file is removed, and SetUp
        // can then create the tables anew.
        con.Close();  // a fresh file for each case
        std::filesystem::remove(dir.File("d.sqlite"));
        SetUp();
        Recordset rs, other;
        rs.Open(bonn, &con, kOpenDynamic, kLockOptimistic, 0);
        other.Open("[Kunden]", &con, kOpenDynamic, kLockOptimistic, 0);
        c.change(rs, other);
        rs.Requery();
        EXPECT_FALSE(rs.EditPending());
        std::vector<std::int32_t> seen;
        for (; !rs.Eof(); rs.MoveNext())
            seen.push_back(rs.GetFields().Item(0).GetValue().AsInt32());
        EXPECT_EQ(seen, c.after);
        EXPECT_EQ(rs.RecordCount(), c.after.size());
    }
}

// The whole current record reads as its fields do; while an edit is
// pending only the fields tell the pending values.
TEST_F(RecordsetTest, TheCurrentValuesAreThoseTheFieldsRead) {
    Recordset rs;
    rs.Open("[Kunden]", &con, kOpenDynamic, kLockOptimistic, 0);
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::vector<Value>* values = rs.CurrentValues();
        ASSERT_NE(values, nullptr);
        ASSERT_EQ(values->size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ((*values)[i], rs.GetFields().Item(i).GetValue());
    }
    EXPECT_EQ(ErrorOf([&] { rs.CurrentValues(); }), errc::kNoCurrentRecord);
    rs.MoveFirst();
    rs.GetFields().Item(2).SetValue(Value::Text("Bern"));
    EXPECT_EQ(rs.CurrentValues(), nullptr);
    rs.Update();
    EXPECT_EQ(rs.CurrentValues()->at(2), Value::Text("Bern"));
    rs.AddNew();
    EXPECT_EQ(rs.CurrentValues(), nullptr);
    rs.Close();
    EXPECT_EQ(ErrorOf([&] { rs.CurrentValues(); }), errc::kObjectClosed);
}

TEST_F(RecordsetTest, OpenWithEveryArgumentOmittedKeepsCursorAndLockOfTheFirstOpening) {
    Recordset rs;
    rs.SetSource("[Kunden]");
    rs.SetActiveConnection(&con);
    rs.Open("[Kunden]", &con, kOpenDynamic, kLockOptimistic, 0);
    rs.Close();
    rs.SetSource("");
    rs.SetSource("Select * from [Kunden] where ((([KdNr]) = 2));");
    // Takes source and connection from what was set before, and cursor and lock from the earlier
    // Open. The single record 2 shows that the new source is used and not the first one.
    rs.Open();
    EXPECT_EQ(rs.CursorType(), kOpenDynamic);
    EXPECT_EQ(rs.LockType(), kLockOptimistic);
    EXPECT_EQ(Numbers(rs), (std::vector<std::int32_t>{2}));
}

// A set has to be closed before its source or connection changes; even assigning the same
// connection is refused. Closed, it refuses moves and Requery in turn.
TEST_F(RecordsetTest, SourceAndConnectionCannotChangeWhileOpen) {
    Recordset rs;
    rs.Open("[Kunden]", &con, kOpenDynamic, kLockOptimistic, 0);
    EXPECT_EQ(ErrorOf([&] { rs.SetSource("[Leer]"); }), errc::kObjectOpen);
    EXPECT_EQ(ErrorOf([&] { rs.SetActiveConnection(&con); }), errc::kObjectOpen);
    EXPECT_EQ(ErrorOf([&] { rs.Open("[Kunden]", &con); }), errc::kObjectOpen);
    rs.Close();
    EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), errc::kObjectClosed);
    EXPECT_EQ(ErrorOf([&] { rs.Requery(); }), errc::kObjectClosed);
    // A connection that was never opened is reported with the same number as a closed record set.
    Connection closed;
    EXPECT_EQ(ErrorOf([&] { rs.Open("[Kunden]", &closed); }), errc::kObjectClosed);
}

TEST_F(RecordsetTest, UpdateWritesAssignedValuesIncludingNull) {
    Recordset rs;
    rs.Open("[Kunden]", &con, kOpenDynamic, kLockOptimistic, 0);
    rs.GetFields().Item("Ort").SetValue(Value::Null());
    rs.GetFields().Item("Name").SetValue(Value::Text("Maier"));
    EXPECT_TRUE(rs.EditPending());
    rs.Update();
    // A second record set reads the record anew, so the values must have reached the database.
    Recordset check;
    check.Open("Select * from [Kunden] where ((([KdNr]) = 1));", &con, kOpenDynamic,
               kLockOptimistic, 0);
    EXPECT_EQ(check.GetFields().Item(1).GetValue(), Value::Text("Maier"));
    EXPECT_TRUE(check.GetFields().Item(2).GetValue().IsNull());
}

TEST_F(RecordsetTest, AddNewAppendsAndStandsOnTheNewRecord) {
    Recordset rs;
    rs.Open("[Kunden]", &con, kOpenDynamic, kLockOptimistic, 0);
    rs.AddNew();
    // Before Update a new record has no number yet, and fields not assigned read as null.
    EXPECT_TRUE(rs.GetFields().Item(0).GetValue().IsNull());
    rs.GetFields().Item("Name").SetValue(Value::Text("Neu"));
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 4u);
    EXPECT_EQ(rs.AbsolutePosition(), 4u);
    // The auto-number comes from the database.
    EXPECT_EQ(rs.GetFields().Item(0).GetValue(), Value::Int32(4));
    EXPECT_EQ(rs.GetFields().Item(1).GetValue(), Value::Text("Neu"));
}

// Length and type are checked at SetValue, and a refused value does not even start an edit. A null
// in a NOT NULL field is accepted there and refused only by Update, so that a new record can be
// filled field by field.
TEST_F(RecordsetTest, RefusedValuesLeaveTheRecordUnchanged) {
    Recordset rs;
    rs.Open("[Kunden]", &con, kOpenDynamic, kLockOptimistic, 0);
    // The text has 11 characters, one more than VARCHAR(10) allows.
    EXPECT_EQ(ErrorOf([&] { rs.GetFields().Item("Name").SetValue(Value::Text("Elfzeichen!")); }),
              errc::kValueTooLong);
    EXPECT_EQ(ErrorOf([&] { rs.GetFields().Item("KdNr").SetValue(Value::Text("abc")); }),
              errc::kConversion);
    EXPECT_FALSE(rs.EditPending());
    rs.GetFields().Item("Name").SetValue(Value::Null());
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), errc::kNullNotAllowed);
    // The edit has to be cancelled here, because Requery would otherwise try to write the refused
    // null again.
    rs.CancelUpdate();
    rs.Requery();
    EXPECT_EQ(rs.GetFields().Item("Name").GetValue(), Value::Text("Meier"));
}

TEST_F(RecordsetTest, MovingWritesAPendingEditAsAdoDoes) {
    Recordset rs;
    rs.Open("[Kunden]", &con, kOpenDynamic, kLockOptimistic, 0);
    rs.GetFields().Item("Ort").SetValue(Value::Text("Berlin"));
    // The move takes the place of Update; coming back shows the new value.
    rs.MoveNext();
    rs.MovePrevious();
    EXPECT_EQ(rs.GetFields().Item("Ort").GetValue(), Value::Text("Berlin"));
}

TEST_F(RecordsetTest, AnInsertStatementIsExecutedAndLeavesTheSetClosed) {
    Recordset rs;
    rs.SetSource("Insert into [Kunden] ([KdNr], [Name]) VALUES ('4711', 'Neu');");
    // The source set before is used because the first argument is omitted. An insertion yields no
    // records, so the set stays closed and must not be read.
    rs.Open(std::nullopt, &con, kOpenDynamic, kLockOptimistic, -1);
    EXPECT_EQ(rs.State(), kStateClosed);
    Recordset check;
    check.Open("Select * from [Kunden] where ((([KdNr]) = 4711));", &con);
    EXPECT_EQ(check.GetFields().Item(1).GetValue(), Value::Text("Neu"));
}

TEST_F(RecordsetTest, AFieldNameHoldingAClosingBracketIsRefusedBeforeAnyQueryIsBuilt) {
    // Written in brackets, such a name would turn into a second condition.
    RunSql(dir.File("d.sqlite"), "CREATE TABLE t (k INTEGER, \"a] = 1 and [k\" TEXT);");
    Recordset rs;
    // Again once the table's description is known.
    for (int i = 0; i < 2; ++i) {
        // The first pass has to read the table's description, the second may find it known
        // already. Both must refuse the name and leave the set closed.
        EXPECT_EQ(ErrorOf([&] { rs.Open("[t]", &con); }), errc::kSyntax);
        EXPECT_EQ(rs.State(), kStateClosed);
    }
}

TEST_F(RecordsetTest, AFieldKeptPastClosingRaises3704) {
    Recordset rs;
    rs.Open("[Kunden]", &con);
    // The reference points into rs and is of use only while rs exists. After Close it must raise
    // an error and not give old values.
    Field& f = rs.GetFields().Item(1);
    EXPECT_EQ(f.Name(), "Name");
    rs.Close();
    EXPECT_EQ(ErrorOf([&] { f.Name(); }), errc::kObjectClosed);
    EXPECT_EQ(ErrorOf([&] { f.ValueRef(); }), errc::kObjectClosed);
}

TEST_F(RecordsetTest, FieldsAreFoundByIndexAndByNameAndMissingOnesRaise3265) {
    Recordset rs;
    rs.Open("[Kunden]", &con);
    // Names are found without regard to case, and Name() gives the spelling of the table.
    EXPECT_EQ(rs.GetFields().Item("name").Name(), "Name");
    // Indexes run from 0 to 2 for the three columns, so 3 is the first that is missing.
    EXPECT_EQ(ErrorOf([&] { rs.GetFields().Item(3); }), errc::kItemNotFound);
    EXPECT_EQ(ErrorOf([&] { rs.GetFields().Item("Fax"); }), errc::kItemNotFound);
}

}  // namespace
}  // namespace feldwerk::data
