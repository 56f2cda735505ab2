// The Access writer on copies of files made by Access, Jet 4 and ACE: a table
// of update cases over every column type, appends that fill pages and split
// every kind of index, the refusals (each leaving the file byte for byte as
// it was), relationships, and the files it must not write. After every write
// the consistency check finds nothing and mdb-export reads the rows we meant.
#include "data/jet/AccessWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "ErrorOf.h"
#include "ExportedRows.h"
#include "TableFixture.h"
#include "WriterSupport.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/jet/IndexWalker.h"
#include "data/jet/JetRc4.h"
#include "data/jet/Journal.h"
#include "data/jet/SortOrderEncoder.h"
#include "data/jet/TableScan.h"
#include "data/jet/UsageMap.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::ErrorOf;
using feldwerk::testing::TempFolder;
using testing::Bytes;
using testing::CopyOf;
using testing::ExpectExportAgrees;
using testing::FixtureColumn;
using testing::FixtureIndex;
using testing::ReadBytes;

// The fixture table: every column type the writer writes, and an index of
// each kind (primary key, composite over ascending and descending columns,
// Yes/No, a unique ignore-nulls GUID index, a date index, a double index).
const std::vector<FixtureColumn> kAllTypes = {
    {"id", ColumnType::Int32, 0, true},
    {"b", ColumnType::Byte},
    {"i", ColumnType::Int16},
    {"l", ColumnType::Int32},
    {"m", ColumnType::Money},
    {"s", ColumnType::Single},
    {"d", ColumnType::Double},
    {"t", ColumnType::DateTime},
    {"y", ColumnType::Boolean},
    {"g", ColumnType::Guid},
    {"n", ColumnType::Numeric, 0, false, 18, 4},
    {"x", ColumnType::Text, 255},
    {"memo", ColumnType::Memo},
    {"ole", ColumnType::Ole},
    {"bin", ColumnType::Binary, 20},
};
enum Col : std::size_t { kId, kB, kI, kL, kM, kS, kD, kT, kY, kG, kN, kX, kMemo, kOle, kBin };
const std::vector<FixtureIndex> kAllIndexKinds = {
    {"PrimaryKey", {{"id", true}}, true},
    {"composite", {{"l", true}, {"t", false}}},
    {"yesno", {{"y", true}}},
    {"guid", {{"g", true}}, false, true, true},
    {"date", {{"t", true}}},
    {"double", {{"d", false}, {"i", true}}},
};

// Small files, so that the check after every write stays quick; their table
// "test" becomes the fixture table.
struct Format {
    const char* name;
    const char* file;
};
const Format kFormats[] = {{"Jet4", "real/V2003/indexCursorTestV2003.mdb"},
                           {"Ace", "real/V2007/indexCursorTestV2007.accdb"}};
constexpr const char* kTable = "test";

std::string Guid(int n) {
    char b[64];
    std::snprintf(b, sizeof b, "{%08X-0000-4000-8000-0000%08X}", n * 2654435761u, n);
    return b;
}

// Values of a seed row n (no id: the auto-number gives it).
ColumnValues Seed(int n) {
    ColumnValues v = {
        {kB, Value::Byte(static_cast<std::uint8_t>(n % 256))},
        {kI, Value::Int16(static_cast<std::int16_t>(n - 500))},
        {kL, Value::Int32(n % 37)},
        {kM, Value::Money(Currency{n * 12345})},
        {kS, Value::Single(static_cast<float>(n) / 4)},
        {kD, Value::Double((n % 11) * 1.5 - 4)},
        {kT, Value::When(Date{40000.0 + n % 23 + 0.25})},
        {kY, Value::Boolean(n % 3 == 0)},
        {kN, Value::Dec(Decimal{std::to_string(n) + ".5"})},
        {kX, Value::Text("row " + std::to_string(n))},
        {kMemo, Value::Text("memo " + std::to_string(n))},
        // (mdb-export cuts binary values at a zero byte: none here.)
        {kBin, Value::Blob(Bytes{static_cast<std::uint8_t>(n % 255 + 1), 1, 2})},
    };
    if (n % 4 != 0) v.emplace_back(kG, Value::Id(data::Guid{Guid(n)}));
    return v;
}

// A moved row is listed where its bytes are (as libmdb lists it): the set of
// places stays, not their order.
std::vector<RowPointer> Sorted(std::vector<RowPointer> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::string> Findings(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& f : CheckAccessFile(path)) out.push_back(f.Text());
    return out;
}

void ExpectSound(AccessWriter& w, const std::string& table, const std::string& when) {
    EXPECT_EQ(Findings(w.Path()), std::vector<std::string>{}) << when;
    ExpectExportAgrees(w, table, when);
}

struct Fixture {
    TempFolder folder;
    std::string path;
    std::unique_ptr<AccessWriter> writer;

    // A copy of file whose table "test" is the fixture table, with seeds rows.
    Fixture(const char* file, int seeds, WriterOptions options = {}) {
        path = CopyOf(file, folder);
        if (path.empty()) return;
        testing::RedefineTable(path, kTable, kAllTypes, kAllIndexKinds);
        writer = AccessWriter::Open(path, options);
        for (int n = 1; n <= seeds; ++n) writer->Append(kTable, Seed(n));
    }
};

class WriterFormatTest : public ::testing::TestWithParam<Format> {};

// --- updates -----------------------------------------------------------------

struct UpdateCase {
    const char* name;
    std::size_t column;
    Value value;
};

Bytes Filled(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((seed + i * 7) % 255 + 1);
    return b;
}

// Applied in order to one row: each column type, Null and back, long values
// through every way of storing them and back.
const UpdateCase kUpdates[] = {
    {"ByteValue", kB, Value::Byte(200)},
    {"ByteNull", kB, Value::Null()},
    {"ByteBack", kB, Value::Byte(7)},
    {"Integer", kI, Value::Int16(-12345)},
    {"LongInCompositeIndex", kL, Value::Int32(123456789)},
    {"Currency", kM, Value::Money(Currency{-12345678})},
    {"Single", kS, Value::Single(0.375f)},
    {"DoubleInDescendingIndex", kD, Value::Double(-1234.5)},
    {"DoubleNull", kD, Value::Null()},
    {"DateInTwoIndexes", kT, Value::When(Date{45000.75})},
    {"YesNoIndexed", kY, Value::Boolean(true)},
    {"YesNoNullIsNo", kY, Value::Null()},
    {"GuidUniqueIgnoreNulls", kG, Value::Id(data::Guid{Guid(99999)})},
    {"GuidNull", kG, Value::Null()},
    {"Decimal", kN, Value::Dec(Decimal{"-12345678901234.5678"})},
    {"TextLonger", kX, Value::Text(std::string(200, 'w'))},
    {"TextWide", kX, Value::Text("\xe2\x82\xac uro")},
    {"TextNull", kX, Value::Null()},
    {"MemoInline", kMemo, Value::Text("short")},
    {"MemoOnePage", kMemo, Value::Text(std::string(1500, 'p'))},
    {"MemoChained", kMemo, Value::Text(std::string(9000, 'c'))},
    {"MemoBackInline", kMemo, Value::Text("again")},
    {"MemoNull", kMemo, Value::Null()},
    {"OleInline", kOle, Value::Blob(Filled(40, 1))},
    {"OleOnePage", kOle, Value::Blob(Filled(3000, 2))},
    {"OleChained", kOle, Value::Blob(Filled(20000, 3))},
    {"OleNull", kOle, Value::Null()},
    {"Binary", kBin, Value::Blob(Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1, 10})},
};

TEST_P(WriterFormatTest, UpdatesEveryColumnType) {
    Fixture f(GetParam().file, 40);
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    AccessWriter& w = *f.writer;
    const std::vector<RowPointer> rows = w.Rows(kTable);
    const RowPointer target = rows[17];
    std::vector<Value> expected = w.Read(kTable, target);
    for (const auto& c : kUpdates) {
        w.Update(kTable, target, {{c.column, c.value}});
        expected[c.column] = c.column == kY && c.value.IsNull() ? Value::Boolean(false) : c.value;
        EXPECT_EQ(w.Read(kTable, target), expected) << c.name;
        EXPECT_EQ(Sorted(w.Rows(kTable)), Sorted(rows)) << c.name << ": every row keeps its place";
        ExpectSound(w, kTable, c.name);
    }
    // A fresh writer reads the same.
    f.writer.reset();
    auto again = AccessWriter::Open(f.path);
    EXPECT_EQ(again->Read(kTable, target), expected);
}

// A row that outgrows its page moves behind an overflow pointer at its old
// place (which its index entries name) and comes back home when it shrinks;
// rows that Access itself moved change size too.
TEST_P(WriterFormatTest, RowsOutgrowingTheirPageMove) {
    Fixture f(GetParam().file, 0);
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    AccessWriter& w = *f.writer;
    // Rows of about 560 bytes (wide text): seven fill a page. The second one
    // starts small.
    const std::string wide = [] {
        std::string t;
        for (int i = 0; i < 255; ++i) t += "\xe2\x82\xac";
        return t;
    }();
    for (int n = 1; n <= 30; ++n) {
        ColumnValues v = Seed(n);
        if (n != 2) v.emplace_back(kX, Value::Text(wide));
        w.Append(kTable, v);
    }
    const auto rows = w.Rows(kTable);
    const RowPointer target = rows[1];
    auto storedAt = [&] { return ResolveRow(PageFile::Open(f.path), target).stored; };
    ASSERT_EQ(storedAt(), target);
    // More than the page has free: wide text, an inline memo and OLE value.
    const ColumnValues grow = {{kX, Value::Text(wide)},
                               {kMemo, Value::Text(std::string(32, 'm'))},
                               {kOle, Value::Blob(Filled(64, 5))}};
    w.Update(kTable, target, grow);
    EXPECT_NE(storedAt().page, target.page) << "moved to another page";
    EXPECT_EQ(Sorted(w.Rows(kTable)), Sorted(rows));
    ExpectSound(w, kTable, "moved");
    // As small as it was: it fits its first place again.
    w.Update(kTable, target,
             {{kX, Value::Null()}, {kMemo, Value::Text("memo 2")}, {kOle, Value::Null()}});
    EXPECT_EQ(storedAt(), target) << "back home";
    EXPECT_EQ(w.Read(kTable, target)[kX], Value::Null());
    ExpectSound(w, kTable, "home");

    TempFolder folder;
    const std::string overflow = CopyOf("real/V2003/overflowTestV2003.mdb", folder);
    auto o = AccessWriter::Open(overflow);
    for (const auto id : o->Rows("Table1")) {
        o->Update("Table1", id, {{0, Value::Text(std::string(50, 'o'))}});
        o->Update("Table1", id, {{1, Value::Text("short")}});
    }
    ExpectSound(*o, "Table1", "overflow rows of Access");
}

// --- appends -----------------------------------------------------------------

TEST_P(WriterFormatTest, AutoNumbersCountOnAndPastGivenValues) {
    Fixture f(GetParam().file, 0);
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    AccessWriter& w = *f.writer;
    struct Step {
        std::optional<int> given;
        int stored;
    };
    const Step steps[] = {{std::nullopt, 1},   {std::nullopt, 2}, {100, 100},
                          {std::nullopt, 101}, {50, 50},          {std::nullopt, 102}};
    for (const auto& s : steps) {
        ColumnValues v = Seed(s.stored);
        if (s.given) v.emplace_back(kId, Value::Int32(*s.given));
        const AppendedRow row = w.Append(kTable, v);
        EXPECT_EQ(w.Read(kTable, row.location)[kId], Value::Int32(s.stored));
        EXPECT_EQ(row.generated.has_value(), !s.given);
        if (row.generated) {
            EXPECT_EQ(*row.generated, Value::Int32(s.stored));
        }
    }
    EXPECT_EQ(w.DefinedRowCount(kTable), 6u);
    ExpectSound(w, kTable, "auto-numbers");
    // A GUID auto-number is made when none is given.
    TempFolder folder;
    const std::string guids = CopyOf(GetParam().file, folder);
    testing::RedefineTable(guids, kTable,
                           {{"g", ColumnType::Guid, 0, true}, {"v", ColumnType::Int32}},
                           {{"PrimaryKey", {{"g", true}}, true}});
    auto g = AccessWriter::Open(guids);
    const auto made = g->Append(kTable, {{1, Value::Int32(1)}});
    ASSERT_TRUE(made.generated.has_value());
    EXPECT_EQ(made.generated->kind(), Value::Kind::Guid);
    EXPECT_EQ(g->Read(kTable, made.location)[0], *made.generated);
    ExpectSound(*g, kTable, "GUID auto-number");
}

// Enough rows to fill many data pages and to split the leaves of every
// index kind; the trees are walked to see that they did.
TEST_P(WriterFormatTest, AppendsFillPagesAndSplitEveryIndexKind) {
    Fixture f(GetParam().file, 0);
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    AccessWriter& w = *f.writer;
    w.BeginRecord();
    for (int n = 1; n <= 2500; ++n) {
        w.Append(kTable, Seed(n));
        w.ReleaseRecord();
        w.BeginRecord();
    }
    w.ReleaseRecord();
    w.Commit();
    EXPECT_EQ(w.Rows(kTable).size(), 2500u);
    EXPECT_EQ(w.DefinedRowCount(kTable), 2500u);
    const PageFile file = PageFile::Open(f.path);
    const std::uint32_t owner = file.Page(w.Rows(kTable).front().page).U32(4);
    const TableDef def = ReadTableDef(file, owner);
    for (const auto& index : def.realIndexes) {
        std::size_t leaves = 0;
        for (const auto page : WalkIndex(file, def.page, index.rootPage).pages) {
            leaves += file.TypeOf(page) == static_cast<std::uint8_t>(PageType::IndexLeaf);
        }
        EXPECT_GE(leaves, 2u) << "index " << index.slot;
    }
    ExpectSound(w, kTable, "2500 rows");
}

// A duplicate in a unique index is refused before anything is written: the
// file is byte for byte as it was once the record is rolled back.
TEST_P(WriterFormatTest, DuplicateKeysAreRefusedWritingNothing) {
    Fixture f(GetParam().file, 10);
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    AccessWriter& w = *f.writer;
    const Bytes before = ReadBytes(f.path);
    const auto rows = w.Rows(kTable);
    ColumnValues dupId = Seed(11);
    dupId.emplace_back(kId, Value::Int32(3));
    ColumnValues dupGuid = Seed(12);
    dupGuid.emplace_back(kG, Value::Id(data::Guid{Guid(5)}));
    // Within a record, after a good row.
    w.BeginRecord();
    w.Append(kTable, Seed(13));
    EXPECT_EQ(ErrorOf([&] { w.Append(kTable, dupId); }), errc::kDuplicateKey);
    w.RollbackRecord();
    w.Commit();
    EXPECT_EQ(ReadBytes(f.path), before);
    // Outside a record, and by an update.
    EXPECT_EQ(ErrorOf([&] { w.Append(kTable, dupGuid); }), errc::kDuplicateKey);
    EXPECT_EQ(ErrorOf([&] {
                  w.Update(kTable, rows[0], {{kG, Value::Id(data::Guid{Guid(5)})}});
              }),
              errc::kDuplicateKey);
    EXPECT_EQ(ReadBytes(f.path), before);
    // Nulls repeat in a unique index that ignores them.
    w.Update(kTable, rows[1], {{kG, Value::Null()}});
    w.Update(kTable, rows[2], {{kG, Value::Null()}});
    ExpectSound(w, kTable, "Nulls in the unique index");
}

// Values the writer refuses, each leaving the file as it was.
TEST_P(WriterFormatTest, RefusedValuesWriteNothing) {
    Fixture f(GetParam().file, 5);
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    AccessWriter& w = *f.writer;
    const RowPointer row = w.Rows(kTable)[2];
    struct Refusal {
        const char* name;
        ColumnValues changes;
        long error;
    };
    ColumnValues wide;
    for (std::size_t c : {kX}) wide.emplace_back(c, Value::Text(std::string(256, 'x')));
    const Refusal refusals[] = {
        {"TextTooLong", wide, errc::kValueTooLong},
        {"BinaryTooLong", {{kBin, Value::Blob(Bytes(21, 1))}}, errc::kValueTooLong},
        {"NullPrimaryKeyField", {{kId, Value::Null()}}, errc::kConversion},
        {"AutoNumberChanged", {{kId, Value::Int32(77)}}, errc::kConversion},
        {"ByteOutOfRange", {{kB, Value::Int32(300)}}, errc::kConversion},
        {"WrongKind", {{kT, Value::Text("gestern")}}, errc::kConversion},
        {"DecimalBeyondScale", {{kN, Value::Dec(Decimal{"1.23456"})}}, errc::kConversion},
        {"NoSuchField", {{99, Value::Int32(1)}}, errc::kItemNotFound},
        {"LaterValueRefused",
         {{kB, Value::Byte(1)}, {kS, Value::Int32((1 << 30) + 1)}},
         errc::kConversion},
    };
    const Bytes before = ReadBytes(f.path);
    for (const auto& r : refusals) {
        EXPECT_EQ(ErrorOf([&] { w.Update(kTable, row, r.changes); }), r.error) << r.name;
        EXPECT_EQ(ReadBytes(f.path), before) << r.name;
    }
    ColumnValues nullKey = Seed(20);
    EXPECT_EQ(ErrorOf([&] {
                  ColumnValues v = nullKey;
                  v.emplace_back(kX, Value::Text(std::string(300, 'q')));
                  w.Append(kTable, v);
              }),
              errc::kValueTooLong);
    EXPECT_EQ(ReadBytes(f.path), before);
}

// Required fields (the column properties Access keeps in the catalogue) and
// keys take no Null: a fixture named as Access's users table, whose fields
// are Required.
TEST(AccessWriterTest, RequiredFieldsTakeNoNull) {
    TempFolder folder;
    const std::string path = CopyOf("real/V2003/fixedTextTestV2003.mdb", folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    testing::RedefineTable(path, "users",
                           {{"i_user_id", ColumnType::Int32},
                            {"c_user_login", ColumnType::Text, 20},
                            {"free", ColumnType::Text, 20}},
                           {{"PrimaryKey", {{"i_user_id", true}}, true}});
    auto w = AccessWriter::Open(path);
    const Bytes before = ReadBytes(path);
    EXPECT_EQ(ErrorOf([&] { w->Append("users", {{0, Value::Int32(1)}}); }), errc::kNullNotAllowed);
    EXPECT_EQ(ErrorOf([&] { w->Append("users", {{1, Value::Text("x")}}); }), errc::kNullNotAllowed);
    EXPECT_EQ(ReadBytes(path), before);
    const auto row = w->Append("users", {{0, Value::Int32(1)}, {1, Value::Text("anna")}}).location;
    EXPECT_EQ(ErrorOf([&] {
                  w->Update("users", row, {{1, Value::Null()}});
              }),
              errc::kNullNotAllowed);
    w->Update("users", row, {{2, Value::Null()}, {1, Value::Text("berta")}});
    ExpectSound(*w, "users", "required fields");
}

// --- relationships -------------------------------------------------------------

// Table1.otherfk1 refers to Table2.id (cascading deletes), Table1.otherfk2 to
// Table3.id (cascading updates); the writer changes no table but its own.
TEST_P(WriterFormatTest, RelationshipsAreKept) {
    const std::string name = std::string(GetParam().name) == "Jet4"
                                 ? "real/V2003/indexTestV2003.mdb"
                                 : "real/V2007/indexTestV2007.accdb";
    TempFolder folder;
    const std::string path = CopyOf(name, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    auto w = AccessWriter::Open(path);
    ASSERT_EQ(w->Writable("Table1"), std::nullopt);
    auto column = [&](const std::string& table, const std::string& col) {
        const auto cols = w->Columns(table);
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (cols[i]->name == col) return i;
        }
        throw std::runtime_error("no column " + col);
    };
    const std::size_t id1 = column("Table1", "id"), fk1 = column("Table1", "otherfk1"),
                      fk2 = column("Table1", "otherfk2");
    // Keys the other tables hold, and keys Table1 refers to.
    std::set<std::int64_t> t2, t3, used2, used3;
    for (const auto r : w->Rows("Table2")) t2.insert(w->Read("Table2", r)[0].IntegerValue());
    for (const auto r : w->Rows("Table3")) t3.insert(w->Read("Table3", r)[0].IntegerValue());
    for (const auto r : w->Rows("Table1")) {
        const auto v = w->Read("Table1", r);
        if (!v[fk1].IsNull()) used2.insert(v[fk1].IntegerValue());
        if (!v[fk2].IsNull()) used3.insert(v[fk2].IntegerValue());
    }
    ASSERT_FALSE(used2.empty());
    ASSERT_FALSE(used3.empty());
    std::optional<RowPointer> referenced2, referenced3, free2;
    for (const auto r : w->Rows("Table2")) {
        const auto key = w->Read("Table2", r)[0].IntegerValue();
        (used2.count(key) ? referenced2 : free2) = r;
    }
    for (const auto r : w->Rows("Table3")) {
        if (used3.count(w->Read("Table3", r)[0].IntegerValue())) referenced3 = r;
    }
    const Bytes before = ReadBytes(path);
    struct Case {
        const char* name;
        std::function<void()> write;
        long error;
    };
    const Case refused[] = {
        {"AppendWithoutRelatedRecord",
         [&] {
             w->Append("Table1", {{id1, Value::Int32(900)}, {fk1, Value::Int32(4711)}});
         },
         errc::kNoRelatedRecord},
        {"UpdateToMissingRecord",
         [&] {
             w->Update("Table1", w->Rows("Table1")[0], {{fk2, Value::Int32(4711)}});
         },
         errc::kNoRelatedRecord},
        {"ReferencedKeyChanged",
         [&] {
             w->Update("Table2", *referenced2, {{0, Value::Int32(4711)}});
         },
         errc::kKeyReferenced},
        {"CascadingKeyChanged",
         [&] {
             w->Update("Table3", *referenced3, {{0, Value::Int32(4711)}});
         },
         errc::kKeyReferenced},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(ErrorOf(c.write), c.error) << c.name;
        EXPECT_EQ(ReadBytes(path), before) << c.name << ": nothing written";
    }
    // What the relationships allow.
    w->Append("Table1", {{id1, Value::Int32(900)},
                         {fk1, Value::Int32(static_cast<std::int32_t>(*t2.begin()))}});
    w->Append("Table1", {{id1, Value::Int32(901)}});  // Null foreign keys
    if (free2) w->Update("Table2", *free2, {{0, Value::Int32(4711)}});
    for (const auto& table : {"Table1", "Table2", "Table3"})
        ExpectSound(*w, table, "relationships");
}

// --- durability semantics ------------------------------------------------------

TEST_P(WriterFormatTest, RecordsAndGroups) {
    WriterOptions options;
    options.commitInterval = std::chrono::hours(1);
    Fixture f(GetParam().file, 3, options);
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    AccessWriter& w = *f.writer;
    const Bytes start = ReadBytes(f.path);
    // Released records wait for the group's commit.
    w.BeginRecord();
    w.Append(kTable, Seed(4));
    w.ReleaseRecord();
    EXPECT_EQ(ReadBytes(f.path), start);
    EXPECT_TRUE(w.HasPendingChanges());
    // A record that wrote is not committed half: Commit waits for it.
    w.BeginRecord();
    w.Append(kTable, Seed(5));
    w.Commit();
    EXPECT_EQ(ReadBytes(f.path), start);
    w.RollbackRecord();
    w.Commit();
    const Bytes afterOne = ReadBytes(f.path);
    EXPECT_NE(afterOne, start);
    EXPECT_EQ(w.Rows(kTable).size(), 4u);
    // A write outside a record is committed at once.
    w.Append(kTable, Seed(6));
    EXPECT_NE(ReadBytes(f.path), afterOne);
    EXPECT_FALSE(w.HasPendingChanges());
    ExpectSound(w, kTable, "groups");
}

// Rows of a page each: 600 of them carry the table's usage map and the
// database's map of free pages beyond their inline reach (512 pages), so
// that both go by reference, as Access makes them for large files.
TEST_P(WriterFormatTest, GrowsPastTheInlineUsageMaps) {
    TempFolder folder;
    const std::string path = CopyOf(GetParam().file, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    std::vector<FixtureColumn> wide = {{"id", ColumnType::Int32, 0, true}};
    for (int i = 0; i < 7; ++i) wide.push_back({"t" + std::to_string(i), ColumnType::Text, 255});
    testing::RedefineTable(path, kTable, wide, {{"PrimaryKey", {{"id", true}}, true}});
    auto w = AccessWriter::Open(path);
    std::string text;
    for (int i = 0; i < 255; ++i) text += "\xc5\x91";  // wide: 510 bytes each
    w->BeginRecord();
    for (int n = 0; n < 600; ++n) {
        ColumnValues v;
        for (std::size_t c = 1; c <= 7; ++c) v.emplace_back(c, Value::Text(text));
        w->Append(kTable, v);
        w->ReleaseRecord();
        w->BeginRecord();
    }
    w->ReleaseRecord();
    w->Commit();
    const PageFile file = PageFile::Open(path);
    const std::uint32_t owner = file.Page(w->Rows(kTable).front().page).U32(4);
    const TableDef def = ReadTableDef(file, owner);
    EXPECT_EQ(ReadUsageMap(file, def.ownedPages).kind, UsageMap::Kind::Reference);
    EXPECT_EQ(ReadUsageMap(file, def.ownedPages).pages.size(), 600u);
    EXPECT_EQ(ReadUsageMap(file, RowPointer{1, 0}).kind, UsageMap::Kind::Reference);
    EXPECT_GT(file.PageCount(), 600u);
    ExpectSound(*w, kTable, "600 pages");
}

// A database password lives in the header, which the writer never writes.
TEST(AccessWriterTest, KeepsTheHeaderOfAPasswordFile) {
    TempFolder folder;
    const std::string path = CopyOf("real/V2003/indexTestV2003.mdb", folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    Bytes bytes = ReadBytes(path);
    const char password[] = "g\0e\0h\0e\0i\0m\0";
    for (std::size_t i = 0; i < sizeof password - 1; ++i)
        bytes[0x42 + i] ^= static_cast<std::uint8_t>(password[i]);
    testing::WriteBytes(path, bytes);
    const Bytes header(bytes.begin(), bytes.begin() + 4096);
    auto w = AccessWriter::Open(path);
    w->Update("Table2", w->Rows("Table2").front(), {{1, Value::Text("geheim")}});
    const Bytes after = ReadBytes(path);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 4096), header);
    ExpectSound(*w, "Table2", "password file");
}

// --- files the writer must not write ----------------------------------------

// Access's lock file beside the database: another program has it open.
TEST_P(WriterFormatTest, RefusesWhileAccessHasTheFileOpen) {
    Fixture f(GetParam().file, 2);
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    const bool ace = std::string(GetParam().name) == "Ace";
    std::filesystem::path lock(f.path);
    lock.replace_extension(ace ? ".laccdb" : ".ldb");
    testing::WriteBytes(lock.string(), Bytes{1});
    const Bytes before = ReadBytes(f.path);
    const auto refusal = f.writer->Writable(kTable);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Number(), errc::kLocked);
    EXPECT_NE(refusal->Description().find(lock.string()), std::string::npos)
        << refusal->Description();
    EXPECT_EQ(ErrorOf([&] { f.writer->Append(kTable, Seed(3)); }), errc::kLocked);
    EXPECT_EQ(ReadBytes(f.path), before);
    std::filesystem::remove(lock);
    f.writer->Append(kTable, Seed(3));
    ExpectSound(*f.writer, kTable, "after the lock file went");
}

// Files and tables that open but are never written, each with its reason.
TEST(AccessWriterTest, ReadOnlyFilesAndTables) {
    struct RefuseReadWrite : FileSystem {
        int Open(const std::string& path, int flags, mode_t mode) override {
            if ((flags & O_ACCMODE) == O_RDWR && path.find("-journal") == std::string::npos) {
                errno = EACCES;
                return -1;
            }
            return FileSystem::Open(path, flags, mode);
        }
    } noRights;
    struct Case {
        const char* name;
        const char* file;
        const char* table;
        FileSystem* fs;
        const char* says;
    };
    const Case cases[] = {
        {"NoWritePermission", "real/V2003/indexTestV2003.mdb", "Table1", &noRights,
         "may not be written"},
        {"Jet3", "real/V1997/indexTestV1997.mdb", "Table1", nullptr, "Jet 3"},
        {"TextIndex", "real/V2003/testV2003.mdb", "Table1", nullptr, "text indexes"},
        {"ComplexColumns", "real/V2007/complexDataTestV2007.accdb", "Table1", nullptr,
         "(a memo's version history), 'multi-value-data' (multiple values), 'attach-data' "
         "(attachments) are complex columns, which the writer does not write; the table stays "
         "read-only"},
        {"ComplexColumnsAce14", "real/V2010/complexDataTestV2010.accdb", "Table1", nullptr,
         "(attachments)"},
        {"CalculatedColumn", "real/V2010/calcFieldTestV2010.accdb", "Table1", nullptr,
         "calculated"},
        {"BinaryIndex", "real/V2010/binIdxTestV2010.accdb", "Test", nullptr, "binary"},
        {"AccessOwnTable", "real/V2007/compIndexTestV2007.accdb", "MSysCompactError", nullptr,
         "Access's own"},
        {"FixedLengthText", "real/V2003/fixedTextTestV2003.mdb", "users", nullptr, "fixed length"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = CopyOf(c.file, folder);
        if (path.empty()) GTEST_SKIP() << "shared Access files absent";
        WriterOptions options;
        options.fs = c.fs;
        auto w = AccessWriter::Open(path, options);
        const auto refusal = w->Writable(c.table);
        ASSERT_TRUE(refusal.has_value()) << c.name;
        EXPECT_EQ(refusal->Number(), errc::kReadOnly) << c.name;
        EXPECT_NE(refusal->Description().find(c.says), std::string::npos)
            << c.name << ": " << refusal->Description();
        const Bytes before = ReadBytes(path);
        EXPECT_EQ(ErrorOf([&] { w->Append(c.table, {}); }), errc::kReadOnly) << c.name;
        EXPECT_EQ(ReadBytes(path), before) << c.name;
    }
}

// The writer takes text keys from the encoder it is given: with the file's
// sort orders plugged in, a table with text indexes (the primary key among
// them) is written, leaves split, and the check finds every entry in place.
// (The check makes its text keys with the same encoder, so this proves the
// placement; its tests prove the keys against Access's.)
TEST(AccessWriterTest, TextKeysPlugIn) {
    TempFolder folder;
    const std::string path = CopyOf("real/V2003/testV2003.mdb", folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const SortOrderEncoder text = SortOrderEncoder::ForFile(PageFile::Open(path));
    WriterOptions options;
    options.textKeys = &text;
    auto w = AccessWriter::Open(path, options);
    ASSERT_EQ(w->Writable("Table1"), std::nullopt);
    // Letters Access keys alike or apart: case, umlauts, sharp s, accents,
    // hyphens, spaces and a sign outside Latin-1.
    const std::string words[] = {"Zebra",
                                 "apfel",
                                 "\xc3\x84rger",
                                 "stra\xc3\x9f"
                                 "e",
                                 "co-op",
                                 "coop",
                                 "\xc3\xa9t\xc3\xa9",
                                 "a b",
                                 "  x  ",
                                 "\xe2\x82\xac"};
    const auto before = w->Rows("Table1").size();
    for (int n = 0; n < 700; ++n) {
        ColumnValues row = {{0, Value::Text(words[n % 10] + std::to_string(n))},
                            {4, Value::Int32(n)}};
        if (n % 5 != 0) row.emplace_back(1, Value::Text(words[(n * 3) % 10]));
        w->Append("Table1", row);
    }
    w->Commit();
    ExpectSound(*w, "Table1", "after the appends");
    const auto rows = w->Rows("Table1");
    ASSERT_EQ(rows.size(), before + 700);
    for (std::size_t r = before; r < rows.size(); r += 7) {
        w->Update("Table1", rows[r],
                  {{0, Value::Text("neu " + std::to_string(r))}, {1, Value::Null()}});
    }
    w->Commit();
    ExpectSound(*w, "Table1", "after the updates");
}

TEST(AccessWriterTest, FilesItCannotOpenForWriting) {
    TempFolder folder;
    const std::string ace = CopyOf("real/V2007/indexTestV2007.accdb", folder);
    if (ace.empty()) GTEST_SKIP() << "shared Access files absent";
    // An encrypted ACE file (a key in its header) stays unreadable.
    Bytes encrypted = ReadBytes(ace);
    encrypted[0x3e] ^= 0x5a;
    testing::WriteBytes(ace, encrypted);
    EXPECT_EQ(ErrorOf([&] { AccessWriter::Open(ace); }), errc::kEncrypted);
    // No Access file at all.
    const std::string text = folder.File("text.mdb");
    testing::WriteBytes(text, Bytes(9000, 'x'));
    EXPECT_EQ(ErrorOf([&] { AccessWriter::Open(text); }), errc::kNotADatabase);
    EXPECT_EQ(ErrorOf([&] { AccessWriter::Open(folder.File("missing.mdb")); }), errc::kCannotOpen);
}

// A file whose pages the check finds faults in is refused whole (3343), and
// nothing is written.
TEST(AccessWriterTest, RefusesADamagedFile) {
    TempFolder folder;
    const std::string path = CopyOf("real/V2003/indexTestV2003.mdb", folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    Bytes bytes = ReadBytes(path);
    const std::uint32_t dataPage = [&] {
        auto w = AccessWriter::Open(path);
        return w->Rows("Table2").front().page;
    }();
    bytes[dataPage * 4096 + 2] ^= 0x10;  // the page's free space figure
    testing::WriteBytes(path, bytes);
    auto w = AccessWriter::Open(path);
    const auto refusal = w->Writable("Table2");
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Number(), errc::kNotADatabase);
    EXPECT_NE(refusal->Description().find("free space"), std::string::npos)
        << refusal->Description();
    EXPECT_EQ(ErrorOf([&] {
                  w->Update("Table2", w->Rows("Table2").front(), {{1, Value::Text("x")}});
              }),
              errc::kNotADatabase);
    EXPECT_EQ(ReadBytes(path), bytes);
}

// A journal beside the file at open: an interrupted commit, rolled back
// before anything reads the file; a journal cut before its header counted
// is dropped; one that cannot be rolled back keeps the file from opening.
TEST(AccessWriterTest, JournalsFoundAtOpen) {
    TempFolder folder;
    const std::string path = CopyOf("real/V2003/indexTestV2003.mdb", folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const Bytes before = ReadBytes(path);
    // A commit stopped after its journal was written and the file half written.
    std::size_t calls = 0;
    {
        testing::FaultyFileSystem counting;
        WriterOptions o;
        o.fs = &counting;
        auto w = AccessWriter::Open(path, o);
        w->Update("Table2", w->Rows("Table2").front(), {{1, Value::Text("changed")}});
        calls = counting.Calls();
    }
    testing::WriteBytes(path, before);
    {
        testing::FaultyFileSystem stopping(calls - 2);  // before the file is flushed
        WriterOptions o;
        o.fs = &stopping;
        auto w = AccessWriter::Open(path, o);
        EXPECT_NE(ErrorOf([&] {
                      w->Update("Table2", w->Rows("Table2").front(), {{1, Value::Text("changed")}});
                  }),
                  0);
    }
    ASSERT_TRUE(std::filesystem::exists(Journal::PathFor(path)));
    EXPECT_NE(ReadBytes(path), before);
    EXPECT_TRUE(AccessWriter::RecoverJournal(path));
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(Journal::PathFor(path)));

    // Cut before its header: the database was never written.
    testing::WriteBytes(Journal::PathFor(path), Bytes(300, 0));
    auto w = AccessWriter::Open(path);
    EXPECT_FALSE(std::filesystem::exists(Journal::PathFor(path)));
    EXPECT_EQ(ReadBytes(path), before);
    w.reset();

    // A journal and no right to write the file: refused, both left alone.
    testing::WriteBytes(Journal::PathFor(path), Bytes(600, 1));
    struct RefuseReadWrite : FileSystem {
        int Open(const std::string& p, int flags, mode_t mode) override {
            if ((flags & O_ACCMODE) == O_RDWR) {
                errno = EACCES;
                return -1;
            }
            return FileSystem::Open(p, flags, mode);
        }
    } noRights;
    WriterOptions o;
    o.fs = &noRights;
    EXPECT_EQ(ErrorOf([&] { AccessWriter::Open(path, o); }), errc::kCannotOpen);
    EXPECT_TRUE(std::filesystem::exists(Journal::PathFor(path)));
    EXPECT_EQ(ReadBytes(path), before);
}

// Another program changed the file: the writer notices, refuses with 3197
// until it is reloaded, then writes on.
TEST(AccessWriterTest, NoticesChangesByAnotherProgram) {
    TempFolder folder;
    const std::string path = CopyOf("real/V2003/indexTestV2003.mdb", folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    auto w = AccessWriter::Open(path);
    EXPECT_FALSE(w->ChangedOnDisk());
    {
        auto other = AccessWriter::Open(path);
        other->Update("Table2", other->Rows("Table2").front(), {{1, Value::Text("by the other")}});
    }
    EXPECT_TRUE(w->ChangedOnDisk());
    EXPECT_EQ(ErrorOf([&] {
                  w->Update("Table2", w->Rows("Table2").back(), {{1, Value::Text("mine")}});
              }),
              errc::kChangedMeanwhile);
    w->Reload();
    EXPECT_FALSE(w->ChangedOnDisk());
    w->Update("Table2", w->Rows("Table2").back(), {{1, Value::Text("mine")}});
    EXPECT_EQ(w->Read("Table2", w->Rows("Table2").front())[1], Value::Text("by the other"));
    ExpectSound(*w, "Table2", "two writers in turn");
}

// A second writer waits as long as the busy wait lasts, then gets 3218; it
// writes once the first one is done.
TEST(AccessWriterTest, ASecondWriterWaitsThenGivesUp) {
    TempFolder folder;
    const std::string path = CopyOf("real/V2003/indexTestV2003.mdb", folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first writer: holds the lock with a record open until told.
        auto w = AccessWriter::Open(path);
        w->BeginRecord();
        w->Update("Table2", w->Rows("Table2").front(), {{1, Value::Text("first")}});
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(2);
        if (read(done[0], &c, 1) != 1) _exit(3);
        w->ReleaseRecord();
        w->Commit();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    WriterOptions o;
    o.busyTimeout = std::chrono::milliseconds(400);
    auto w = AccessWriter::Open(path, o);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] {
                  w->Update("Table2", w->Rows("Table2").back(), {{1, Value::Text("second")}});
              }),
              errc::kLocked);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    ASSERT_EQ(write(done[1], &c, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    w->Reload();
    w->Update("Table2", w->Rows("Table2").back(), {{1, Value::Text("second")}});
    EXPECT_EQ(w->Read("Table2", w->Rows("Table2").front())[1], Value::Text("first"));
    ExpectSound(*w, "Table2", "after the first writer");
}

// A Jet 4 file whose pages are encoded with its key is written encoded: its
// pages decode to what the same writes make of the plain file.
TEST(AccessWriterTest, WritesEncodedPagesEncoded) {
    TempFolder folder;
    const std::string plain = CopyOf("real/V2003/indexCursorTestV2003.mdb", folder);
    if (plain.empty()) GTEST_SKIP() << "shared Access files absent";
    testing::RedefineTable(plain, kTable, kAllTypes, kAllIndexKinds);
    const std::string encoded = folder.File("encoded.mdb");
    testing::WriteBytes(encoded, testing::Encoded(ReadBytes(plain), 0x2468ace1));
    for (const auto& path : {plain, encoded}) {
        auto w = AccessWriter::Open(path);
        ASSERT_EQ(w->Writable(kTable), std::nullopt) << path;
        for (int n = 1; n <= 300; ++n) w->Append(kTable, Seed(n));
        w->Update(kTable, w->Rows(kTable)[5], {{kMemo, Value::Text(std::string(6000, 'e'))}});
        ExpectSound(*w, kTable, path);
    }
    const PageFile a = PageFile::Open(plain), b = PageFile::Open(encoded);
    ASSERT_EQ(a.PageCount(), b.PageCount());
    EXPECT_EQ(b.EncodingKey(), 0x2468ace1u);
    for (std::uint32_t n = 1; n < a.PageCount(); ++n) {
        EXPECT_TRUE(std::ranges::equal(a.Page(n).Bytes(), b.Page(n).Bytes())) << "page " << n;
    }
    EXPECT_NE(ReadBytes(plain), ReadBytes(encoded));
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterFormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace feldwerk::data::jet
