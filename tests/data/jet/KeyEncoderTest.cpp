// Index keys of number, date, Yes/No and GUID columns: known encodings, the
// refusals, and the ground truth: every stored entry of every index in the
// files made by Access (text keys in the files' sort orders included),
// re-encoded from its row, byte for byte.
#include "data/jet/KeyEncoder.h"

#include <gtest/gtest.h>

#include <map>

#include "AccessFiles.h"
#include "data/jet/Catalog.h"
#include "data/jet/IndexWalker.h"
#include "data/jet/PageFile.h"
#include "data/jet/SortOrderEncoder.h"
#include "data/jet/TableScan.h"
#include "data/jet/ValueDecoder.h"
#include "data/values/DataError.h"

namespace feldwerk::data::jet {
namespace {

using testing::AccessFile;
using testing::kAccessFiles;
using Bytes = std::vector<std::uint8_t>;

// Drives KeyEncoder first with hand-written values and expected bytes, then with the indexes of
// stored files. For a file, ReencodeEveryEntry gathers the tables, walks their indexes, fetches
// the row behind each entry, decodes the indexed columns and encodes them again. Differences are
// collected in a GroundTruth, not asserted on the spot, so one run reports all of them. The
// per-file test asserts on that result, and the last test adds up the files to show which kinds of
// key they exercised. A KeyColumn only points to its ColumnDef, so the definition must outlive the
// encoding.
ColumnDef Column(ColumnType type, std::uint8_t scale = 0) {
    ColumnDef c;
    c.name = "c";
    c.type = static_cast<std::uint8_t>(type);
    c.scale = scale;
    return c;
}

struct KeyCase {
    const char* name;
    ColumnType type;
    Value value;
    bool ascending;
    JetFormat format;
    // Begins with a lead byte, 0x7f ascending or 0x80 descending, then the value. A Null is a
    // single byte with nothing after it, 0x00 or 0xff.
    Bytes key;
    // Last and defaulted, so only the decimal cases give it. With scale 2 the value 1.5 becomes
    // 150, which is the final 0x96 of those keys, or 0x69 where inverted.
    std::uint8_t scale = 0;
};

// Descending keys invert the value bytes, so 0x81 becomes 0x7e. Signed integers have the sign bit
// flipped, so -2, which is 0xfffe, is stored as 0x7ffe and sorts below the positives. A negative
// double is inverted whole: -1.0 is bf f0 and zeros, which becomes 40 0f ff and so on, and a
// descending key turns it back. Yes is 0x00 and No 0xff when ascending. In a GUID key 0x09 follows
// the first eight bytes and stays the same when descending, while the closing 0x08 becomes 0xf7.
const KeyCase kKeys[] = {
    {"NullAsc", ColumnType::Int32, Value::Null(), true, JetFormat::Jet4, {0x00}},
    {"NullDesc", ColumnType::Double, Value::Null(), false, JetFormat::Jet4, {0xff}},
    {"ByteAsc", ColumnType::Byte, Value::Byte(0x81), true, JetFormat::Jet4, {0x7f, 0x81}},
    {"ByteDesc", ColumnType::Byte, Value::Byte(0x81), false, JetFormat::Jet4, {0x80, 0x7e}},
    {"IntegerNegative",
     ColumnType::Int16,
     Value::Int16(-2),
     true,
     JetFormat::Jet4,
     {0x7f, 0x7f, 0xfe}},
    {"LongAsc", ColumnType::Int32, Value::Int32(1), true, JetFormat::Ace, {0x7f, 0x80, 0, 0, 1}},
    {"LongDesc",
     ColumnType::Int32,
     Value::Int32(1),
     false,
     JetFormat::Ace,
     {0x80, 0x7f, 0xff, 0xff, 0xfe}},
    {"Currency",
     ColumnType::Money,
     Value::Money(Currency{10000}),
     true,
     JetFormat::Jet4,
     {0x7f, 0x80, 0, 0, 0, 0, 0, 0x27, 0x10}},
    {"DoublePositive",
     ColumnType::Double,
     Value::Double(1.0),
     true,
     JetFormat::Jet4,
     {0x7f, 0xbf, 0xf0, 0, 0, 0, 0, 0, 0}},
    {"DoubleNegative",
     ColumnType::Double,
     Value::Double(-1.0),
     true,
     JetFormat::Jet4,
     {0x7f, 0x40, 0x0f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
    {"DoubleNegativeDesc",
     ColumnType::Double,
     Value::Double(-1.0),
     false,
     JetFormat::Jet4,
     {0x80, 0xbf, 0xf0, 0, 0, 0, 0, 0, 0}},
    {"SingleAsc",
     ColumnType::Single,
     Value::Single(2.0f),
     true,
     JetFormat::Jet4,
     {0x7f, 0xc0, 0, 0, 0}},
    {"Date",
     ColumnType::DateTime,
     Value::When(Date{2.5}),
     true,
     JetFormat::Jet4,
     {0x7f, 0xc0, 0x04, 0, 0, 0, 0, 0, 0}},
    {"YesAsc", ColumnType::Boolean, Value::Boolean(true), true, JetFormat::Jet4, {0x7f, 0x00}},
    {"NoAsc", ColumnType::Boolean, Value::Boolean(false), true, JetFormat::Jet4, {0x7f, 0xff}},
    {"YesDesc", ColumnType::Boolean, Value::Boolean(true), false, JetFormat::Jet4, {0x80, 0xff}},
    {"GuidAsc",
     ColumnType::Guid,
     Value::Id(Guid{"{00112233-4455-6677-8899-AABBCCDDEEFF}"}),
     true,
     JetFormat::Jet4,
     {0x7f, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x09, 0x88, 0x99, 0xaa, 0xbb, 0xcc,
      0xdd, 0xee, 0xff, 0x08}},
    {"GuidDesc",
     ColumnType::Guid,
     Value::Id(Guid{"{00112233-4455-6677-8899-AABBCCDDEEFF}"}),
     false,
     JetFormat::Jet4,
     {0x80, 0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88, 0x09, 0x77, 0x66, 0x55, 0x44, 0x33,
      0x22, 0x11, 0x00, 0xf7}},
    // Decimals (no real file has an index over one, so these follow the
    // public descriptions): Jet 4 sets the sign byte after inverting, ACE
    // before, which differs for descending keys.
    {"DecimalJet4Desc",
     ColumnType::Numeric,
     Value::Dec(Decimal{"1.5"}),
     false,
     JetFormat::Jet4,
     {0x80, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0x69},
     2},
    {"DecimalJet4Positive",
     ColumnType::Numeric,
     Value::Dec(Decimal{"1.5"}),
     true,
     JetFormat::Jet4,
     {0x7f, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x96},
     2},
    {"DecimalAceNegative",
     ColumnType::Numeric,
     Value::Dec(Decimal{"-1.5"}),
     true,
     JetFormat::Ace,
     {0x7f, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0x69},
     2},
    {"DecimalAceDesc",
     ColumnType::Numeric,
     Value::Dec(Decimal{"1.5"}),
     false,
     JetFormat::Ace,
     {0x80, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0x69},
     2},
};

class KeyEncodingTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyEncodingTest, EncodesAsAccess) {
    const auto& c = GetParam();
    const ColumnDef col = Column(c.type, c.scale);
    const KeyColumn kc{&col, c.ascending};
    // Encode takes parallel lists of columns and values; the spans make a list of one out of each
    // without copying.
    const auto key = KeyEncoder(c.format).Encode(std::span(&kc, 1), std::span(&c.value, 1));
    // Must stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, c.key);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyEncodingTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// The Null in the first column adds only 0x00, and the second column's lead byte follows directly.
// No is 0xff ascending, so descending it is 0x80, 0x00.
TEST(KeyEncoderTest, ComposesColumnsInIndexOrder) {
    const ColumnDef a = Column(ColumnType::Int16);
    const ColumnDef b = Column(ColumnType::Boolean);
    const KeyColumn columns[] = {{&a, true}, {&b, false}};
    const Value values[] = {Value::Null(), Value::Boolean(false)};
    EXPECT_EQ(KeyEncoder(JetFormat::Jet4).Encode(columns, values), (Bytes{0x00, 0x80, 0x00}));
}

// An encoder built without a text encoder reports a text column as unsupported and returns an
// empty optional. That differs from a value that does not fit its column, which throws.
TEST(KeyEncoderTest, TextNeedsATextEncoder) {
    const ColumnDef text = Column(ColumnType::Text);
    const KeyColumn kc{&text, true};
    const Value v = Value::Text("abc");
    EXPECT_FALSE(KeyEncoder(JetFormat::Jet4).Supports(text));
    EXPECT_EQ(KeyEncoder(JetFormat::Jet4).Encode(std::span(&kc, 1), std::span(&v, 1)),
              std::nullopt);
}

TEST(KeyEncoderTest, RefusesValuesThatDoNotFit) {
    struct Case {
        ColumnDef col;
        Value value;
    };
    // In order: text for a number, a malformed GUID, a decimal with two places where the scale
    // allows one, and a Null handed to a Yes/No column.
    const Case cases[] = {
        {Column(ColumnType::Int32), Value::Text("1")},
        {Column(ColumnType::Guid), Value::Id(Guid{"{not-a-guid}"})},
        {Column(ColumnType::Numeric, 1), Value::Dec(Decimal{"1.25"})},
        {Column(ColumnType::Boolean), Value::Null()},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out;
        try {
            KeyEncoder(JetFormat::Ace).Append(c.col, true, c.value, out);
            // ADD_FAILURE does not return, so the remaining cases still run.
            ADD_FAILURE() << "accepted a value of kind " << static_cast<int>(c.value.kind());
        } catch (const DataError& e) {
            EXPECT_EQ(e.Number(), errc::kConversion);
        }
    }
}

// --- ground truth ------------------------------------------------------------

struct GroundTruth {
    // Counts only indexes that were re-encoded, not skipped ones.
    std::size_t indexes = 0;
    std::size_t entries = 0;
    // One line per differing entry, with the row, its text values and both keys in hex.
    std::vector<std::string> mismatches;
    std::vector<std::string> textIndexesSkipped;  // over a text column whose keys are not made
    // Counted per indexed column: an entry of a two-column index adds to two kinds, or twice to
    // the same one, so the sum can exceed entries.
    std::map<std::string, std::size_t> kinds;     // "type 4 desc", "type 10 asc legacy" -> entries
};

// Each label starts with a space because it is appended straight after "asc" or "desc".
const char* OrderLabel(std::optional<TextSortOrder> order) {
    if (!order) return " unknown";
    switch (*order) {
        case TextSortOrder::General:
            return " general";
        case TextSortOrder::GeneralLegacy:
            return " legacy";
        case TextSortOrder::Jet3General:
            return " jet3";
    }
    // Reached only by a value outside the three cases above.
    return "";
}

std::string Hex(const std::optional<Bytes>& bytes) {
    if (!bytes) return "none";
    std::string out;
    // Room for two hex digits, the space and the terminating zero.
    char b[4];
    for (const auto x : *bytes) {
        std::snprintf(b, sizeof b, "%02X ", x);
        out += b;
    }
    return out;
}

GroundTruth ReencodeEveryEntry(const std::string& path) {
    GroundTruth truth;
    const PageFile file = PageFile::Open(path);
    const SortOrderEncoder text = SortOrderEncoder::ForFile(file);
    // The encoder is given the address of text, so text is declared first and is destroyed after
    // it.
    const KeyEncoder keys(file.Version(), &text);
    // The catalog's own table is entered up front. The map is keyed by definition page, so if the
    // catalog lists page 2 again, emplace keeps this entry and the table is walked once.
    std::map<std::uint32_t, std::string> tables{{2, "MSysObjects"}};
    for (const auto& e : ReadCatalog(file)) {
        if (e.IsLocalTable()) tables.emplace(e.TableDefPage(), e.name);
    }
    for (const auto& [page, name] : tables) {
        const TableDef def = ReadTableDef(file, page);
        for (const auto& index : def.realIndexes) {
            std::vector<KeyColumn> columns;
            for (const auto& ic : index.columns)
                columns.push_back({def.Column(ic.number), ic.ascending});
            // One unsupported column rules out the whole index, since a key is made from all its
            // columns together.
            const bool supported =
                std::all_of(columns.begin(), columns.end(),
                            [&](const KeyColumn& k) { return keys.Supports(*k.column); });
            if (!supported) {
                // Only unsupported text columns are noted, and the per-file test expects none. An
                // index left out for another column type is just passed over. This text hides the
                // encoder of the same name within the block.
                const bool text =
                    std::any_of(columns.begin(), columns.end(), [&](const KeyColumn& k) {
                        return k.column->IsText() && !keys.Supports(*k.column);
                    });
                if (text)
                    truth.textIndexesSkipped.push_back(name + " index " +
                                                       std::to_string(index.slot));
                continue;
            }
            ++truth.indexes;
            for (const auto& entry : WalkIndex(file, def.page, index.rootPage).entries) {
                const TableRow row = ResolveRow(file, entry.row);
                const RowView view = RowView::Parse(row.bytes, def, file.Format());
                // Filled in the order of columns, because Encode pairs the two lists by position.
                std::vector<Value> values;
                std::string shown;
                for (const auto& k : columns) {
                    values.push_back(DecodeValue(file, def.page, *k.column, view.Get(*k.column)));
                    const bool isText = k.column->IsText();
                    // Builds names such as "type 10 asc legacy null"; the expected list in the
                    // last test must spell them exactly like this.
                    ++truth.kinds["type " + std::to_string(k.column->type) +
                                  (k.ascending ? " asc" : " desc") +
                                  (isText ? OrderLabel(text.OrderOf(*k.column)) : "") +
                                  (values.back().IsNull() ? " null" : "")];
                    // AsText is asked only of non-Null values; the text serves the mismatch
                    // message alone.
                    if (isText && !values.back().IsNull())
                        shown += " '" + values.back().AsText() + "'";
                }
                ++truth.entries;
                const auto key = keys.Encode(columns, values);
                // An empty optional is unequal to any stored key, so a key that could not be made
                // counts as a mismatch and is shown as "none".
                if (key != entry.key) {
                    truth.mismatches.push_back(name + " row " + entry.row.Text() + shown +
                                               ": stored " + Hex(entry.key) + "made " + Hex(key));
                }
            }
        }
    }
    return truth;
}

class StoredKeyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StoredKeyTest, ReproducesEveryEntry) {
    const std::string path = AccessFile(GetParam());
    // An empty path means the file is not there, which skips the case instead of failing it.
    if (path.empty()) GTEST_SKIP() << "shared Access files absent: " << GetParam();
    const GroundTruth truth = ReencodeEveryEntry(path);
    EXPECT_TRUE(truth.mismatches.empty()) << ::testing::PrintToString(truth.mismatches);
    EXPECT_TRUE(truth.textIndexesSkipped.empty())
        << ::testing::PrintToString(truth.textIndexesSkipped);
    // Puts the counts into the test report, where a file that contributed few or no entries can be
    // seen.
    RecordProperty("indexes", static_cast<int>(truth.indexes));
    RecordProperty("entries", static_cast<int>(truth.entries));
}

// Googletest restricts the characters in a test name, so the file path goes through CaseName
// first.
INSTANTIATE_TEST_SUITE_P(AccessFiles, StoredKeyTest, ::testing::ValuesIn(kAccessFiles),
                         [](const auto& info) { return testing::CaseName(info.param); });

// The real files hold entries of each kind the encoder makes but decimals
// (no file indexes a decimal column) and descending text in the two newer
// orders, so the table above proves them.
TEST(StoredKeyTest, RealFilesCoverEveryKind) {
    if (AccessFile(kAccessFiles.front()).empty()) GTEST_SKIP() << "shared Access files absent";
    GroundTruth all;
    for (const char* name : kAccessFiles) {
        const GroundTruth truth = ReencodeEveryEntry(AccessFile(name));
        all.indexes += truth.indexes;
        all.entries += truth.entries;
        // Only counts and kinds are added up; mismatches are left to the per-file test.
        for (const auto& [kind, n] : truth.kinds) all.kinds[kind] += n;
    }
    // Printed on every run and repeated in a failure message, so a missing kind can be compared
    // with those found.
    std::string summary =
        std::to_string(all.entries) + " entries of " + std::to_string(all.indexes) + " indexes:";
    for (const auto& [kind, n] : all.kinds) summary += " [" + kind + "] " + std::to_string(n);
    std::cout << summary << "\n";
    const char* expected[] = {"type 1 asc",       "type 2 asc",          "type 3 asc",
                              "type 4 asc",       "type 4 desc",         "type 5 asc",
                              "type 6 asc",       "type 7 asc",          "type 8 asc",
                              "type 15 asc",      "type 15 desc",        "type 1 desc",
                              "type 4 asc null",  "type 10 asc general", "type 10 asc legacy",
                              "type 10 asc jet3", "type 10 desc jet3",   "type 10 asc legacy null"};
    // The index operator inserts a zero for a kind that never occurred, so the check fails with a
    // message instead of throwing. The summary was built before and does not show such zeros.
    for (const char* kind : expected) EXPECT_GT(all.kinds[kind], 0u) << kind << "\n" << summary;
}

}  // namespace
}  // namespace feldwerk::data::jet
