#include "compare/FieldDifference.h"

#include <gtest/gtest.h>

#include "data/DateTime.h"
#include "data/ValueText.h"

namespace feldwerk::compare {
namespace {

using data::Value;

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
    EXPECT_EQ(FieldDiffers(c.type, c.target, data::ActualSize(c.type, c.target), c.import,
                           data::ActualSize(c.type, c.import)),
              c.differs);
}

Value Day(int d) {
    return Value::When(*data::DateFromCivil({2004, 1, d}));
}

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

TEST(ValuesUnequalTest, ComparesNumbersOfDifferentKindsByValue) {
    EXPECT_FALSE(ValuesUnequal(Value::Int16(3), Value::Double(3.0)));
    EXPECT_FALSE(ValuesUnequal(Value::Money({30000}), Value::Int32(3)));
    EXPECT_FALSE(ValuesUnequal(Value::Boolean(true), Value::Int16(-1)));
    EXPECT_TRUE(ValuesUnequal(Value::Double(0.1), Value::Double(0.2)));
    EXPECT_FALSE(ValuesUnequal(Value::Null(), Value::Text("x")));
}

}  // namespace
}  // namespace feldwerk::compare
