// Conditions evaluated on a table held in memory: "=" from the key hash
// (letter case ignored, Null never equal), LIKE by scan, both together.
#include "data/jet/JetTable.h"

#include <gtest/gtest.h>

#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

// Runs lists of conditions against one small table and compares the zero-based row numbers that
// Matching returns. Each test builds its own table here, so nothing cached in one case reaches the
// next. A parameterised test covers the results and a plain one the errors thrown. The expected
// numbers follow the order of the rows below, so a new row belongs at the end.
JetTable Kunden() {
    std::vector<FieldInfo> fields = {{"Name", adtype::kVarChar, 100, 10, false},
                                     {"Nr", adtype::kInteger, 116, 4, false}};
    // Row 2 has a Null name and row 4 a Null number, so either column can show that Null does not
    // match.
    const std::vector<std::vector<Value>> rows = {{Value::Text("Meier"), Value::Int32(1)},
                                                  {Value::Text("MEIER"), Value::Int32(2)},
                                                  {Value(), Value::Int32(3)},
                                                  {Value::Text("Müller"), Value::Int32(4)},
                                                  {Value::Text("Meier"), Value()}};
    JetTable table("Kunden", std::move(fields));
    for (const auto& row : rows) table.AppendRow(row);
    return table;
}

sql::Condition Cond(const char* column, sql::Condition::Op op, sql::Literal::Kind kind,
                    const char* text) {
    return {column, op, {kind, text}};
}
constexpr auto kEq = sql::Condition::Op::Equal;
constexpr auto kLike = sql::Condition::Op::Like;
constexpr auto kText = sql::Literal::Kind::Text;
constexpr auto kNumber = sql::Literal::Kind::Number;

struct MatchCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    // All conditions must hold; an empty list selects every row.
    std::vector<sql::Condition> where;
    std::vector<std::uint32_t> rows;
};

class JetTableMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(JetTableMatchTest, FindsTheRowsInTableOrder) {
    JetTable table = Kunden();
    // Twice: the second run answers from the hash built by the first.
    EXPECT_EQ(table.Matching(GetParam().where), GetParam().rows);
    EXPECT_EQ(table.Matching(GetParam().where), GetParam().rows);
}

// In LikeAndEqual, "M%R" alone fits rows 0, 1, 3 and 4, and Nr = 4 leaves row 3. In TwoColumns,
// Meier gives 0, 1 and 4, and Nr = 2 leaves 1.
INSTANTIATE_TEST_SUITE_P(
    Conditions, JetTableMatchTest,
    ::testing::Values(
        MatchCase{"All", {}, {0, 1, 2, 3, 4}},
        MatchCase{"TextIgnoresCase", {Cond("name", kEq, kText, "meier")}, {0, 1, 4}},
        MatchCase{"NonAsciiCase", {Cond("Name", kEq, kText, "MÜLLER")}, {3}},
        MatchCase{
            "TwoColumns", {Cond("Name", kEq, kText, "Meier"), Cond("Nr", kEq, kNumber, "2")}, {1}},
        MatchCase{"NullNeverEqual", {Cond("Nr", kEq, kNumber, "3")}, {2}},
        MatchCase{"Contradiction",
                  {Cond("Name", kEq, kText, "Meier"), Cond("Name", kEq, kText, "Müller")},
                  {}},
        MatchCase{"NoSuchKey", {Cond("Name", kEq, kText, "Schulz")}, {}},
        MatchCase{"Like", {Cond("Name", kLike, kText, "m%")}, {0, 1, 3, 4}},
        MatchCase{"LikeAndEqual",
                  {Cond("Name", kLike, kText, "M%R"), Cond("Nr", kEq, kNumber, "4")},
                  {3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JetTableTest, RefusesAnUnknownColumnAndALiteralOfTheWrongType) {
    JetTable table = Kunden();
    try {
        table.Matching({Cond("Ort", kEq, kText, "Bonn")});
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "unknown column accepted";
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kItemNotFound);
    }
    try {
        // The column exists here, so only the literal can cause the error.
        table.Matching({Cond("Nr", kEq, kText, "zwei")});
        FAIL() << "text accepted for a number";
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kConversion);
    }
}

}  // namespace
}  // namespace feldwerk::data
