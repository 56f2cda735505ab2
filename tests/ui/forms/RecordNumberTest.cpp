#include "ui/forms/RecordNumber.h"

#include <gtest/gtest.h>

#include "data/values/Value.h"
#include "data/values/ValueText.h"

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

// The next number of the record box, counted up in place or by value.
TEST(NextRecordNumberText, CountsUpAsTheValueDoes) {
    const struct {
        const char* text;
        const char* next;
    } cases[] = {
        {"1", "2"},
        {"9", "10"},
        {"199", "200"},
        {"1099", "1100"},
        {"20000", "20001"},
        {"99999999999999", "100000000000000"},  // the last one counted in place
        {"999999999999999", nullptr},           // one digit more: by value
        {"0", "1"},
        {"007", "8"},
        {"", "1"},
        {" 5", "6"},
        {"3,5", "4,5"},
        {"-3", nullptr},
        {"12a", "1"},
    };
    for (const auto& c : cases) {
        const std::string next = NextRecordNumberText(c.text);
        EXPECT_EQ(next, RecordNumberText(RecordNumberValue(c.text) + 1)) << c.text;
        if (c.next != nullptr) {
            EXPECT_EQ(next, c.next) << c.text;
        }
    }
}

}  // namespace
}  // namespace feldwerk::forms
