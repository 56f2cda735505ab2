/*
 * Pins down when a target value and an import value count as different. ValuesUnequal compares two
 * values alone, FieldDiffers also takes a type code and both measured sizes, and FieldPairDiffers
 * takes a type code for each side but no sizes. Literal tables fix the first two. FieldDiffers
 * then serves as the reference for FieldPairDiffers over a cross product of types and values, so a
 * change of rule in FieldDiffers moves both sides of that test, while the last table still holds
 * the edges to fixed answers.
 */
#include "compare/FieldDifference.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "data/values/DateTime.h"
#include "data/values/ValueText.h"

namespace feldwerk::compare {
namespace {

using data::Value;

// One type code serves both sides. The sizes are not part of a case because the test measures
// them. The label becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct DifferenceCase {
    const char* label;
    int type;
    Value target;
    Value import;
    bool differs;
};

class FieldDiffersTest : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(FieldDiffersTest, ComparesValuesAndSizes) {
    const auto& c = GetParam();
    // ActualSize gets the case's type with each value, so a case checks measuring and deciding
    // together: Null against "x" in type 200 differs although ValuesUnequal finds that pair not
    // unequal, which leaves the sizes to tell them apart.
    EXPECT_EQ(FieldDiffers(c.type, c.target, data::ActualSize(c.type, c.target), c.import,
                           data::ActualSize(c.type, c.import)),
              c.differs);
}

// The conversion's result is dereferenced at once, so d must be a day that January has, 1 to 31.
Value Day(int d) {
    return Value::When(*data::DateFromCivil({2004, 1, d}));
}

// The binary cases mark where content counts. In type 205, {1, 2, 3} and {9, 9, 9} are three bytes
// each and do not differ, but {1, 2} does by its size. In type 204, {1, 2} and {1, 3} have equal
// sizes and still differ by content.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldDiffersTest,
    ::testing::Values(
        DifferenceCase{"SameText", 200, Value::Text("abc"), Value::Text("abc"), false},
        DifferenceCase{"CaseMatters", 200, Value::Text("abc"), Value::Text("ABC"), true},
        DifferenceCase{"NullAgainstText", 200, Value::Null(), Value::Text("x"), true},
        DifferenceCase{"NullAgainstNull", 200, Value::Null(), Value::Null(), false},
        // Null and "" have the same size 0, and a comparison with Null is never true.
        DifferenceCase{"NullAgainstEmpty", 200, Value::Null(), Value::Text(""), false},
        DifferenceCase{"NumbersByValue", 5, Value::Double(3.0), Value::Double(3.0), false},
        DifferenceCase{"NumbersDiffer", 3, Value::Int32(3), Value::Int32(4), true},
        DifferenceCase{"NumberNullSizes", 3, Value::Int32(3), Value::Null(), true},
        DifferenceCase{"DatesEqual", 135, Day(5), Day(5), false},
        DifferenceCase{"DatesDiffer", 135, Day(5), Day(6), true},
        DifferenceCase{"BooleansDiffer", 11, Value::Boolean(true), Value::Boolean(false), true},
        DifferenceCase{"BinarySameSize", 205, Value::Blob({1, 2, 3}), Value::Blob({9, 9, 9}),
                       false},
        DifferenceCase{"BinaryOtherSize", 205, Value::Blob({1, 2, 3}), Value::Blob({1, 2}), true},
        DifferenceCase{"ShortBinaryByContent", 204, Value::Blob({1, 2}), Value::Blob({1, 3}),
                       true}),
    [](const auto& info) { return info.param.label; });

// This plain test and the fixture of the same name below do not clash: gtest runs the
// parameterized suite under the prefix "Cases/", so it sees two suites with one fixture class
// each.
TEST(ValuesUnequalTest, ComparesNumbersOfDifferentKindsByValue) {
    EXPECT_FALSE(ValuesUnequal(Value::Int16(3), Value::Double(3.0)));
    // Currency is held in ten-thousandths: 30000 / 10000 is 3.
    EXPECT_FALSE(ValuesUnequal(Value::Money({30000}), Value::Int32(3)));
    // True counts as -1 in a comparison with a number, so it is unequal to 1.
    EXPECT_FALSE(ValuesUnequal(Value::Boolean(true), Value::Int16(-1)));
    EXPECT_TRUE(ValuesUnequal(Value::Double(0.1), Value::Double(0.2)));
    // With Null on one side the answer is false, whatever the other side holds here. A caller that
    // must notice a missing value needs the sizes as well.
    EXPECT_FALSE(ValuesUnequal(Value::Null(), Value::Text("x")));
}

struct UnequalCase {
    const char* label;
    Value target;
    Value import;
    bool unequal;
};

class ValuesUnequalTest : public ::testing::TestWithParam<UnequalCase> {};

TEST_P(ValuesUnequalTest, ComparesAsTheComparisonWindowDoes) {
    const auto& c = GetParam();
    EXPECT_EQ(ValuesUnequal(c.target, c.import), c.unequal);
    // The swapped call holds each case to the same answer in both directions, so converting only
    // the left or only the right value is not enough.
    EXPECT_EQ(ValuesUnequal(c.import, c.target), c.unequal);
}

// Several cases fail if all numbers are simply turned into doubles. 9007199254740993 is 2^53 + 1
// and would round to 9007199254740992, hiding a real difference. The single 0.1f widens to about
// 0.1000000015 and would look unequal to the decimal 0.1. Dates count in days, so the added 1e-9
// is about 86 microseconds, and even that makes two dates unequal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValuesUnequalTest,
    ::testing::Values(
        UnequalCase{"YesAsMinusOne", Value::Boolean(true), Value::Int32(-1), false},
        UnequalCase{"NoAsZero", Value::Boolean(false), Value::Money({0}), false},
        UnequalCase{"YesAsCurrency", Value::Boolean(true), Value::Money({-10000}), false},
        UnequalCase{"YesAgainstOne", Value::Boolean(true), Value::Int32(1), true},
        UnequalCase{"YesAgainstNo", Value::Boolean(true), Value::Boolean(false), true},
        UnequalCase{"CurrencyCents", Value::Money({12345}), Value::Money({12346}), true},
        UnequalCase{"CurrencyAsDouble", Value::Money({3700}), Value::Double(0.37), false},
        UnequalCase{"BigIntegerAgainstDouble", Value::Int64(9007199254740993),
                    Value::Double(9007199254740992.0), true},
        UnequalCase{"SingleAgainstItsDecimal", Value::Single(0.1f), Value::Dec({"0.1"}), false},
        UnequalCase{"TextsExactly", Value::Text("Artikel 1"), Value::Text("Artikel 1"), false},
        UnequalCase{"TrailingBlank", Value::Text("Artikel 1"), Value::Text("Artikel 1 "), true},
        UnequalCase{"TextUmlautCase", Value::Text("Ärger"), Value::Text("ärger"), true},
        UnequalCase{"NumberAgainstItsText", Value::Int32(3), Value::Text("3"), false},
        UnequalCase{"CurrencyAgainstItsText", Value::Money({125000}), Value::Text("12,5"), false},
        UnequalCase{"YesAgainstItsText", Value::Boolean(true), Value::Text("Wahr"), false},
        UnequalCase{"DateAgainstItsText", Value::When({38018.5}),
                    Value::Text("01.02.2004 12:00:00"), false},
        UnequalCase{"DatesToTheFraction", Value::When({38018.5}), Value::When({38018.5 + 1e-9}),
                    true}),
    [](const auto& info) { return info.param.label; });

// The pair decision measures sizes only where they matter: for every pair of
// types and values it decides as FieldDiffers with both sizes measured.
TEST(FieldPairDiffersTest, DecidesAsFieldDiffersWithMeasuredSizes) {
    // NaN is neither less than, equal to nor greater than itself, so a shortcut testing a != b and
    // one testing a < b or a > b would give opposite answers for it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The values are chosen as near misses: the same size with other content ("abc", "abd"), the
    // number 3 in many kinds, both zeros, and currency one ten-thousandth apart. A new kind of
    // value belongs in this list, since each entry meets each other one in both roles.
    const std::vector<Value> values = {
        Value::Null(),          Value::Text(""),
        Value::Text("abc"),     Value::Text("abd"),
        Value::Text("ab"),
        Value::Text("äbc"),  // as many characters as "abc", more bytes
        Value::Text("3"),       Value::Text("-0"),
        Value::Boolean(true),   Value::Boolean(false),
        Value::Byte(3),         Value::Int16(3),
        Value::Int16(-1),       Value::Int32(3),
        Value::Int32(4),        Value::Int32(30),
        Value::Int64(3),        Value::Double(3.0),
        Value::Double(0.0),     Value::Double(-0.0),
        Value::Double(nan),     Value::Single(3.0f),
        Value::Money({30000}),  Value::Money({30001}),
        Value::Dec({"3"}),      Value::When({0.0}),
        Value::When({-0.0}),    Value::When({38018.5}),
        Value::When({nan}),     Value::Id({"{0A1B2C3D-0000-1111-2222-333344445555}"}),
        Value::Blob({}),        Value::Blob({1, 2, 3}),
        Value::Blob({1, 2, 4}), Value::Blob({1, 2}),
    };
    const int types[] = {0,   2,   3,   5,   6,   11,  17,  20,  72, 129,
                         130, 131, 135, 200, 201, 202, 203, 204, 205};
    std::vector<std::pair<int, int>> typePairs;
    // Each code is first paired with itself, the case in which the shortcut can apply.
    for (int t : types) typePairs.emplace_back(t, t);
    // Types that disagree take the measured path; they must still decide alike.
    typePairs.insert(typePairs.end(),
                     {{3, 202}, {202, 3}, {200, 202}, {204, 205}, {205, 204}, {3, 20}, {135, 200}});
    for (const auto& [targetType, importType] : typePairs) {
        for (const Value& target : values) {
            for (const Value& import : values) {
                // Each side is measured with its own type, which matters for the mixed pairs such
                // as 3 against 202.
                const bool expected =
                    FieldDiffers(targetType, target, data::ActualSize(targetType, target), import,
                                 data::ActualSize(importType, import));
                // An assertion that ends the test at the first mismatch: the loops make tens of
                // thousands of comparisons, and one broken rule could otherwise flood the output.
                // The message names both types and both values, which is all that is needed to
                // repeat the case.
                ASSERT_EQ(FieldPairDiffers(targetType, target, importType, import), expected)
                    << targetType << "/" << importType << ": " << data::ToText(target) << " | "
                    << data::ToText(import);
            }
        }
    }
}

// The edges of the shortcut, each decided as the measured sizes decide it.
TEST(FieldPairDiffersTest, KeepsTheSizeRulesAtTheEdgesOfTheShortcut) {
    // Unlike the loop above, these answers are written out, so they hold even if FieldDiffers
    // changes too. Null against "" shows why the type must take part: the same two values do not
    // differ in type 200 but do differ in type 3.
    const struct {
        const char* label;
        int type;
        Value target;
        Value import;
        bool differs;
    } cases[] = {
        {"LongBinarySameSize", 205, Value::Blob({1, 2, 3}), Value::Blob({9, 9, 9}), false},
        {"LongBinaryOtherSize", 205, Value::Blob({1, 2, 3}), Value::Blob({1, 2}), true},
        {"ZeroAndMinusZeroInText", 202, Value::Double(0.0), Value::Double(-0.0), false},
        {"ZeroAndMinusZeroAsNumber", 5, Value::Double(0.0), Value::Double(-0.0), false},
        {"NullAgainstEmptyText", 200, Value::Null(), Value::Text(""), false},
        {"NullAgainstNumber", 3, Value::Null(), Value::Int32(0), true},
        {"NotANumber", 5, Value::Double(std::numeric_limits<double>::quiet_NaN()),
         Value::Double(std::numeric_limits<double>::quiet_NaN()), false},
        {"NullAgainstEmptyTextInNumberField", 3, Value::Null(), Value::Text(""), true},
        {"NumbersInTextField", 202, Value::Int32(3), Value::Int32(30), true},
        {"SameText", 200, Value::Text("Artikel 1"), Value::Text("Artikel 1"), false},
        {"UmlautSameLength", 200, Value::Text("äbc"), Value::Text("abc"), true},
        {"CurrencyCent", 6, Value::Money({12345}), Value::Money({12346}), true},
        {"YesAgainstNo", 11, Value::Boolean(true), Value::Boolean(false), true},
    };
    for (const auto& c : cases) {
        // The same type goes to both sides, since the shortcut is for types that agree.
        EXPECT_EQ(FieldPairDiffers(c.type, c.target, c.type, c.import), c.differs) << c.label;
    }
}

}  // namespace
}  // namespace feldwerk::compare
