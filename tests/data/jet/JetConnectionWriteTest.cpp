// The jet engine writing Jet 4 and ACE files behind the program's own
// objects: record sets that update and append, INSERT statements, the
// records' savepoints and groups, the writer's refusals as data errors, and
// the tables in memory, which must read as the file reads after every step.
// Each case works on a copy of a file made by Access; after it the
// consistency check finds nothing and mdb-export reads the rows expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "ExportedRows.h"
#include "TempFolder.h"
#include "WriterSupport.h"
#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/values/ConnectionString.h"
#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

using feldwerk::testing::ErrorOf;
using feldwerk::testing::TempFolder;
using jet::testing::CopyOf;
using jet::testing::ReadBytes;

// indexTest's tables: Table1 (id, otherfk1 -> Table2.id, otherfk2 ->
// Table3.id, data, otherfk3), Table2 and Table3 (id primary key, data).
struct Format {
    const char* name;
    const char* file;
};
const Format kFormats[] = {{"Jet4", "real/V2003/indexTestV2003.mdb"},
                           {"Ace", "real/V2007/indexTestV2007.accdb"}};

void Open(Connection& c, const std::string& path) {
    c.Open(BuildConnectionString(path, FolderOf(path), ""));
}

// Every row of a table as "a|b|c", read by a connection of its own: what the
// file holds now.
std::vector<std::string> RowsOf(Connection& c, const std::string& table) {
    Recordset rs;
    rs.Open("Select * from [" + table + "]", &c, kOpenDynamic, kLockOptimistic, 0);
    std::vector<std::string> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        std::string row;
        for (std::size_t i = 0; i < rs.GetFields().Count(); ++i) {
            row += (i ? "|" : "") + jet::testing::ExportFormat(rs.GetFields().Item(i).GetValue());
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> FileRows(const std::string& path, const std::string& table) {
    Connection c;
    Open(c, path);
    return RowsOf(c, table);
}

// mdb-export's rows of a table in the same form.
std::vector<std::string> ExportedRows(const std::string& path, const std::string& table,
                                      const std::vector<std::uint8_t>& types) {
    std::string error;
    const auto rows = jet::testing::MdbExportRows(path, table, types, error);
    EXPECT_TRUE(rows.has_value()) << error;
    std::vector<std::string> out;
    for (const auto& cells : rows.value_or(std::vector<std::vector<std::string>>{})) {
        std::string row;
        for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? "|" : "") + cells[i];
        out.push_back(row);
    }
    return out;
}

void ExpectSound(const std::string& path, const std::string& when) {
    std::vector<std::string> findings;
    for (const auto& f : jet::CheckAccessFile(path)) findings.push_back(f.Text());
    EXPECT_EQ(findings, std::vector<std::string>{}) << when;
}

constexpr std::uint8_t kLong = 4, kText = 10;

class JetConnectionWriteTest : public ::testing::TestWithParam<Format> {};

// Updates, appends by AddNew and by INSERT, and a record rolled back: the
// connection's own record sets see each change at once (look-ups by key
// included), a second connection reads the same rows from the file, and so
// does mdb-export.
TEST_P(JetConnectionWriteTest, RecordSetsUpdateAndAppendAndTheTablesInMemoryFollow) {
    TempFolder folder;
    const std::string path = CopyOf(GetParam().file, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    Connection c;
    Open(c, path);
    EXPECT_FALSE(c.ReadOnly());
    EXPECT_EQ(c.WriteRefusal("Table3"), std::nullopt);
    Recordset rs;
    rs.Open("Select * from [Table3]", &c, kOpenDynamic, kLockOptimistic, 0);
    c.BeginRecord();
    rs.MoveNext();  // id 11
    rs.GetFields().Item("data").SetValue(Value::Text("geändert elf"));
    rs.Update();
    c.ReleaseRecord();
    c.BeginRecord();
    rs.AddNew();
    rs.GetFields().Item("id").SetValue(Value::Int32(20));
    rs.GetFields().Item("data").SetValue(Value::Text("zwanzig"));
    rs.Update();
    c.ReleaseRecord();
    c.BeginRecord();
    Recordset insert;
    insert.Open("Insert into [Table3] ([id], [data]) VALUES ('21', 'einundzwanzig');", &c,
                kOpenDynamic, kLockOptimistic, 0);
    c.ReleaseRecord();
    // A record rolled back leaves neither the file nor the table in memory changed.
    c.BeginRecord();
    rs.AddNew();
    rs.GetFields().Item("id").SetValue(Value::Int32(22));
    rs.Update();
    rs.MoveFirst();
    rs.GetFields().Item("data").SetValue(Value::Null());
    rs.Update();
    c.RollbackRecord();
    EXPECT_EQ(c.Tally().committed, 0u);
    c.Commit();
    EXPECT_EQ(c.Tally().committed, 3u);
    EXPECT_EQ(c.Tally().pending, 0u);

    const std::vector<std::string> expected = {"10|bar10", "11|geändert elf", "12|bar12",
                                               "13|bar13", "20|zwanzig",      "21|einundzwanzig"};
    EXPECT_EQ(RowsOf(c, "Table3"), expected);
    Recordset byKey;
    byKey.Open("Select * from [Table3] where [id] = 21", &c, kOpenDynamic, kLockOptimistic, 0);
    ASSERT_FALSE(byKey.Eof());
    EXPECT_EQ(byKey.GetFields().Item("data").GetValue(), Value::Text("einundzwanzig"));
    Recordset gone;
    gone.Open("Select * from [Table3] where [id] = 22", &c, kOpenDynamic, kLockOptimistic, 0);
    EXPECT_TRUE(gone.Eof());
    EXPECT_EQ(FileRows(path, "Table3"), expected);
    c.Close();
    ExpectSound(path, GetParam().name);
    if (jet::testing::HaveMdbExport()) {
        EXPECT_EQ(ExportedRows(path, "Table3", {kLong, kText}), expected);
    }
}

// The writer's refusals reach the program as data errors with their
// numbers; the record is rolled back and neither the file nor the tables in
// memory keep anything of it.
TEST_P(JetConnectionWriteTest, RefusedRecordsRaiseTheirNumbersAndLeaveNothing) {
    struct Case {
        const char* name;
        const char* table;
        int row;  // the record to change; -1 appends
        std::vector<std::pair<std::string, Value>> values;
        long number;
    };
    const Case cases[] = {
        {"duplicate primary key", "Table3", -1, {{"id", Value::Int32(12)}}, errc::kDuplicateKey},
        {"changed key to a duplicate",
         "Table3",
         0,
         {{"id", Value::Int32(13)}},
         errc::kDuplicateKey},
        {"foreign key without its record",
         "Table1",
         -1,
         {{"id", Value::Int32(9)}, {"otherfk1", Value::Int32(1)}, {"otherfk2", Value::Int32(99)}},
         errc::kNoRelatedRecord},
        {"referenced key changed", "Table2", 1, {{"id", Value::Int32(7)}}, errc::kKeyReferenced},
        {"Null into the primary key",
         "Table2",
         -1,
         {{"data", Value::Text("x")}},
         errc::kNullNotAllowed},
        {"text too long",
         "Table2",
         0,
         {{"data", Value::Text(std::string(51, 'x'))}},
         errc::kValueTooLong},
    };
    TempFolder folder;
    const std::string path = CopyOf(GetParam().file, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const auto before = ReadBytes(path);
    Connection c;
    Open(c, path);
    for (const auto& k : cases) {
        const auto rowsBefore = RowsOf(c, k.table);
        Recordset rs;
        rs.Open(std::string("Select * from [") + k.table + "]", &c, kOpenDynamic, kLockOptimistic,
                0);
        c.BeginRecord();
        const long number = ErrorOf([&] {
            if (k.row < 0) {
                rs.AddNew();
            } else {
                rs.Move(k.row);
            }
            for (const auto& [field, value] : k.values) rs.GetFields().Item(field).SetValue(value);
            rs.Update();
        });
        EXPECT_EQ(number, k.number) << k.name;
        if (rs.EditPending()) rs.CancelUpdate();
        c.RollbackRecord();
        c.Commit();
        EXPECT_EQ(RowsOf(c, k.table), rowsBefore) << k.name;
    }
    EXPECT_EQ(c.Tally().lost, 0u);
    c.Close();
    EXPECT_EQ(ReadBytes(path), before) << "a refused record wrote something";
}

// What keeps a file or a table from being written is said before a run
// starts, with its number and cause, and every write raises it.
TEST_P(JetConnectionWriteTest, WriteRefusalsNameTheirCause) {
    TempFolder folder;
    const std::string path = CopyOf(GetParam().file, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const bool ace = std::string(GetParam().name) == "Ace";
    const std::string lockFile =
        std::filesystem::path(path).replace_extension(ace ? ".laccdb" : ".ldb").string();
    struct Case {
        const char* name;
        std::function<void()> arrange, undo;
        long number;
        const char* says;
    };
    const Case cases[] = {
        {"Access's lock file", [&] { std::ofstream(lockFile) << ""; },
         [&] { std::filesystem::remove(lockFile); }, errc::kLocked, "lock file"},
        {"no write permission",
         [&] {
             std::filesystem::permissions(path,
                                          std::filesystem::perms::owner_write |
                                              std::filesystem::perms::group_write |
                                              std::filesystem::perms::others_write,
                                          std::filesystem::perm_options::remove);
         },
         [&] {
             std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::add);
         },
         errc::kReadOnly, "read-only"},
    };
    for (const auto& k : cases) {
        k.arrange();
        const auto before = ReadBytes(path);
        {
            Connection c;
            Open(c, path);
            const auto refusal = c.WriteRefusal("Table3");
            ASSERT_TRUE(refusal.has_value()) << k.name;
            EXPECT_EQ(refusal->Number(), k.number) << k.name;
            EXPECT_NE(refusal->Description().find(k.says), std::string::npos)
                << k.name << ": " << refusal->Description();
            EXPECT_NE(refusal->Description().find(std::filesystem::path(path).stem().string()),
                      std::string::npos)
                << k.name << ": " << refusal->Description();
            Recordset rs;
            rs.Open("Select * from [Table3]", &c, kOpenDynamic, kLockOptimistic, 0);
            c.BeginRecord();
            EXPECT_EQ(ErrorOf([&] {
                          rs.GetFields().Item("data").SetValue(Value::Text("neu"));
                          rs.Update();
                      }),
                      k.number)
                << k.name;
            if (rs.EditPending()) rs.CancelUpdate();
            c.RollbackRecord();
        }
        EXPECT_EQ(ReadBytes(path), before) << k.name;
        k.undo();
    }
}

// Another program's change is seen at the first statement after a commit
// (or half a second on): the table is read again, and a record set read
// before it cannot write over it.
TEST_P(JetConnectionWriteTest, AChangeByAnotherProgramIsReadAgain) {
    TempFolder folder;
    const std::string path = CopyOf(GetParam().file, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    Connection mine;
    Open(mine, path);
    Recordset old;
    old.Open("Select * from [Table3]", &mine, kOpenDynamic, kLockOptimistic, 0);
    mine.Commit();
    {
        Connection other;
        Open(other, path);
        Recordset rs;
        rs.Open("Select * from [Table3] where [id] = 12", &other, kOpenDynamic, kLockOptimistic, 0);
        rs.GetFields().Item("data").SetValue(Value::Text("von anderswo"));
        rs.Update();
    }
    // As the program does whenever it waits for the user.
    mine.Commit();
    Recordset fresh;
    fresh.Open("Select * from [Table3] where [id] = 12", &mine, kOpenDynamic, kLockOptimistic, 0);
    ASSERT_FALSE(fresh.Eof());
    EXPECT_EQ(fresh.GetFields().Item("data").GetValue(), Value::Text("von anderswo"));
    old.Move(2);
    EXPECT_EQ(ErrorOf([&] {
                  old.GetFields().Item("data").SetValue(Value::Text("überschrieben"));
                  old.Update();
              }),
              errc::kChangedMeanwhile);
    if (old.EditPending()) old.CancelUpdate();
    fresh.GetFields().Item("data").SetValue(Value::Text("wieder meins"));
    fresh.Update();
    mine.Close();
    EXPECT_EQ(FileRows(path, "Table3"),
              (std::vector<std::string>{"10|bar10", "11|bar11", "12|wieder meins", "13|bar13"}));
    ExpectSound(path, "after both programs wrote");
}

INSTANTIATE_TEST_SUITE_P(Formats, JetConnectionWriteTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// A Jet 3 file is read and never written; its refusal names the version.
TEST(JetConnectionWriteTest, Jet3FilesStayReadOnly) {
    TempFolder folder;
    const std::string path = CopyOf("real/V1997/indexTestV1997.mdb", folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const auto before = ReadBytes(path);
    Connection c;
    Open(c, path);
    EXPECT_TRUE(c.ReadOnly());
    const auto refusal = c.WriteRefusal("Table3");
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Number(), errc::kReadOnly);
    EXPECT_NE(refusal->Description().find("Jet 3"), std::string::npos) << refusal->Description();
    Recordset rs;
    rs.Open("Select * from [Table3]", &c, kOpenDynamic, kLockOptimistic, 0);
    EXPECT_EQ(ErrorOf([&] { rs.GetFields().Item("data").SetValue(Value::Text("neu")); }),
              errc::kReadOnly);
    EXPECT_EQ(ErrorOf([&] {
                  Recordset insert;
                  insert.Open("Insert into [Table3] ([id]) VALUES ('30');", &c, kOpenDynamic,
                              kLockOptimistic, 0);
              }),
              errc::kReadOnly);
    c.Close();
    EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
}  // namespace feldwerk::data
