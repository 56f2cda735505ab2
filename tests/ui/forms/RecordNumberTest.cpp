#include "ui/forms/RecordNumber.h"

#include <gtest/gtest.h>

#include "data/Value.h"
#include "data/ValueText.h"

namespace feldwerk::forms {
namespace {

// A record number shows as the general number text of the window.
TEST(RecordNumberText, MatchesTheGeneralNumberText) {
    const double cases[] = {
        1,    2, 9,    10, 99,  100000, 1234567, 1e14, 999999999999999.0, 1e15,
        1e16, 0, -0.0, -1, 0.5, 1.5,    2.25,    1e-7, 123456789012345.0, 4503599627370497.0};
    for (double v : cases) {
        EXPECT_EQ(RecordNumberText(v), data::ToText(data::Value::Double(v))) << v;
    }
}

struct ValueCase {
    const char* text;
    double value;
};

TEST(RecordNumberValue, ReadsNumbersAndCountsEverythingElseAsZero) {
    const ValueCase cases[] = {
        {"1", 1},
        {"007", 7},
        {"123456789012345", 123456789012345.0},
        {"1234567890123456", 1234567890123456.0},  // beyond the digit shortcut
        {" 42 ", 42},
        {"3,5", 3.5},
        {"3.5", 3.5},
        {"-2", -2},
        {"", 0},
        {"   ", 0},
        {"12a", 0},
        {"0x10", 0},
        {"1e3", 0},
        {"1.000.000", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordNumberValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace feldwerk::forms
