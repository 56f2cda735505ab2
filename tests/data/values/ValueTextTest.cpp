/*
 * Checks how a value becomes text and is read back: the German form, the number form for SQL, and
 * the size reported for a value under a type number. Apart from the locale test, each test walks a
 * table of cases, so a new rule is pinned by adding a row. The round trip ties ToText to FromText
 * and depends on the rounding that the first table fixes. The last test switches the locale of the
 * whole process and restores it before comparing.
 */
#include "data/values/ValueText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ValueCases.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/NumberText.h"
#include "data/values/ValueParse.h"

namespace feldwerk::data {
namespace {

using namespace testcases;

struct TextCase {
    Value value;
    std::string text;
};

// Singles keep 7 significant digits and doubles 15, which is why 0.1 + 0.2 gives "0,3". A whole
// part longer than that turns to the exponent form, so 12345678 as a Single is "1,234568E+07";
// 0.00001 does too, but 0.0001 does not. Cur takes ten-thousandths: 125000 is "12,5".
TEST(ValueTextTest, ToTextWritesTheGermanForm) {
    // Dates count days from 30.12.1899, and the fraction runs forward even for negative days:
    // -1.25 is day -1 plus a quarter, 29.12.1899 06:00. Times round to the nearest second and may
    // carry, so 0.4 s before 02.01.2000 shows that date. Midnight is left out, except on day 0,
    // which shows its time alone.
    const TextCase cases[] = {
        {Value::Null(), ""},
        {Value::Boolean(true), "Wahr"},
        {Value::Boolean(false), "Falsch"},
        {Value::Byte(255), "255"},
        {Value::Int16(-32768), "-32768"},
        {Value::Int32(4711), "4711"},
        {Value::Int64(kInt64Min), "-9223372036854775808"},
        {Value::Single(1.5f), "1,5"},
        {Value::Single(0.1f), "0,1"},
        {Value::Single(1234567.0f), "1234567"},
        {Value::Single(12345678.0f), "1,234568E+07"},
        {Value::Single(1e20f), "1E+20"},
        {Value::Double(1.5), "1,5"},
        {Value::Double(-2.5), "-2,5"},
        {Value::Double(1000000.0), "1000000"},  // no thousands separator
        {Value::Double(1e20), "1E+20"},
        {Value::Double(0.0001), "0,0001"},
        {Value::Double(0.00001), "1E-05"},
        {Value::Double(0.1 + 0.2), "0,3"},
        {Value::Double(1.0 / 3.0), "0,333333333333333"},
        {Value::Double(123456789012345.0), "123456789012345"},
        {Value::Double(1234567890123456.0), "1,23456789012346E+15"},
        {Value::Double(-0.0), "0"},
        {Cur(125000), "12,5"},
        {Cur(-1), "-0,0001"},
        {Cur(30000), "3"},
        {Cur(0), "0"},
        {Cur(kInt64Min), "-922337203685477,5808"},
        {Cur(kInt64Max), "922337203685477,5807"},
        {Dec("-12.345"), "-12,345"},
        {Dec("12345678901234567890123456789"), "12345678901234567890123456789"},
        {When(0.0), "00:00:00"},
        {When(0.5), "12:00:00"},
        {When(-0.5), "12:00:00"},  // also 30.12.1899: the day part is 0
        {When(1.0), "31.12.1899"},
        {When(36526.0), "01.01.2000"},
        {When(36526.5), "01.01.2000 12:00:00"},
        {When(36526.0 + 0.6 * kSecond), "01.01.2000 00:00:01"},
        {When(36527.0 - 0.4 * kSecond), "02.01.2000"},
        {When(-1.25), "29.12.1899 06:00:00"},
        {When(-657434.0), "01.01.0100"},
        {When(2958465.0 + 86399.0 * kSecond), "31.12.9999 23:59:59"},
        {At({2003, 12, 24, 13, 45, 0}), "24.12.2003 13:45:00"},
        {When(1e7), "10000000"},  // no calendar date: shown as its number
        {Id(kGuidText), kGuidText},
        {Value::Text("Größe"), "Größe"},
        {Value::Text(""), ""},
        {Blob({1, 2, 3}), "<Binärdaten / binary data: 3 Bytes>"},
        {Blob({}), "<Binärdaten / binary data: 0 Bytes>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToText(c.value), c.text);
    }
}

// Texts are measured in characters, not UTF-8 bytes: "Größe" is 5, not 7. For numbers the type
// decides, so the same Int16(7) takes 1 under type 16 and 2 under type 2.
TEST(ValueTextTest, ActualSizeDependsOnTypeAndValue) {
    const struct {
        int type;
        Value value;
        long size;
    } cases[] = {
        {200, Value::Null(), 0},
        {3, Value::Null(), 0},
        {200, Value::Text("Größe"), 5},
        {203, Value::Text("日本"), 2},
        {202, Value::Text(""), 0},
        {205, Blob({1, 2, 3}), 3},
        {204, Blob({}), 0},
        {11, Value::Boolean(true), 2},
        {17, Value::Byte(7), 1},
        {16, Value::Int16(7), 1},
        {2, Value::Int16(7), 2},
        {3, Value::Int32(7), 4},
        {3, Value::Int64(5000000000), 4},  // size follows the type, not the value
        {4, Value::Single(1), 4},
        {5, Value::Double(1), 8},
        {6, Cur(1), 8},
        {20, Value::Int64(1), 8},
        {72, Id(kGuidText), 16},
        {135, When(1), 16},
        {131, Dec("1.5"), 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " " << testing::PrintToString(c.value));
        EXPECT_EQ(ActualSize(c.type, c.value), c.size);
    }
}

// This asks for equality alone; the test above fixes the sizes themselves for each of these types.
// In the last row the number 4711 has to measure the same as its four-character text.
TEST(ValueTextTest, ActualSizeIsEqualForEqualValuesOfDifferentKinds) {
    // Two engines may store the same value differently; sizes must not differ.
    const struct {
        int type;
        Value a, b;
    } cases[] = {
        {3, Value::Int32(7), Value::Int64(7)},
        {2, Value::Int16(7), Value::Int32(7)},
        {20, Value::Int64(7), Value::Int32(7)},
        {17, Value::Byte(7), Value::Int64(7)},
        {11, Value::Boolean(true), Value::Int16(-1)},
        {5, Value::Double(3), Value::Int64(3)},
        {6, Cur(30000), Value::Int64(3)},
        {131, Dec("3"), Value::Double(3)},
        {135, When(36526), Value::Double(36526)},
        {200, Value::Text("4711"), Value::Int32(4711)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ActualSize(c.type, c.a), ActualSize(c.type, c.b));
    }
}

// The text does not carry its kind, so FromText needs the type as well. Rows have to fit the
// digits ToText keeps: 0.1 + 0.2 would come back as 0.3 and fail the exact comparison. Null cannot
// be told apart here, since it writes "" just as an empty text does.
TEST(ValueTextTest, ToTextReadsBackThroughFromText) {
    const struct {
        int type;
        Value value;
    } cases[] = {
        {11, Value::Boolean(true)},
        {11, Value::Boolean(false)},
        {2, Value::Int16(-32768)},
        {3, Value::Int32(2147483647)},
        {16, Value::Int16(-128)},
        {17, Value::Byte(255)},
        {20, Value::Int64(kInt64Min)},
        {4, Value::Single(0.1f)},
        {4, Value::Single(-1234.567f)},
        {5, Value::Double(0.1)},
        {5, Value::Double(-123456.789012345)},
        {6, Cur(kInt64Min)},
        {6, Cur(-1)},
        {6, Cur(125000)},
        {131, Dec("-12.345")},
        {131, Dec("12345678901234567890.5")},
        {135, When(0.0)},
        {135, When(0.5)},
        {135, When(-1.25)},
        {135, When(36526.0)},
        {135, At({2003, 12, 24, 13, 45, 30})},
        {135, When(-657434.0)},
        {135, When(2958465.0 + 86399.0 * kSecond)},
        {72, Id(kGuidText)},
        {200, Value::Text("Größe")},
        {203, Value::Text("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " " << ToText(c.value));
        const Value back = FromText(ToText(c.value), c.type);
        if (c.type == 135) {  // dates: equal to the second
            // 1e-9 day is about 0.09 ms, which covers floating-point noise but not a lost fraction
            // of a second, so the date rows must hold whole seconds.
            EXPECT_NEAR(back.AsDate().days, c.value.AsDate().days, 1e-9);
        } else {
            EXPECT_EQ(back, c.value);
        }
    }
}

// Unlike ToText, this form writes 1e20 and 0.00001 out in full and keeps the exponent for extremes
// such as 1e300. True becomes -1, and a date becomes its day count, 36526.5 for noon on
// 01.01.2000.
TEST(ValueTextTest, SqlNumberTextUsesAPoint) {
    const TextCase cases[] = {
        {Cur(125000), "12.5"},
        {Cur(-1), "-0.0001"},
        {Cur(30000), "3"},
        {Value::Double(0.1), "0.1"},
        {Value::Double(-2.5), "-2.5"},
        {Value::Double(1e20), "100000000000000000000"},
        {Value::Double(0.00001), "0.00001"},
        {Value::Double(1e300), "1E+300"},
        {Value::Double(1.5e-300), "1.5E-300"},
        {Value::Single(0.1f), "0.1"},
        {Value::Boolean(true), "-1"},
        {Value::Boolean(false), "0"},
        {Value::Byte(255), "255"},
        {Value::Int64(kInt64Min), "-9223372036854775808"},
        {Dec("-12.345"), "-12.345"},
        {When(36526.5), "36526.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SqlNumberText(c.value), c.text);
    }
    // Values without a number to write must raise an error instead of yielding some text.
    // Text("1") is refused too, although it looks like a number.
    for (const Value& v :
         {Value::Null(), Value::Text("1"), Id(kGuidText), Blob({1}), Value::Double(kNaN)}) {
        SCOPED_TRACE(testing::PrintToString(v));
        EXPECT_THROW(SqlNumberText(v), DataError);
    }
}

TEST(ValueTextTest, TextsDoNotFollowTheProcessLocale) {
    // The Qt program takes the locale from the environment; a German one
    // must not turn the points of SQL numbers into commas, nor the reverse.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the string behind the returned pointer, so the name is
    // copied before the switch.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    }
    const std::string sql = SqlNumberText(Value::Double(12.5));
    const std::string text = ToText(Value::Double(12.5));
    // A reader that followed the German locale would stop at the point and return 12.
    const Value read = FromText("12.5", 5);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(sql, "12.5");
    EXPECT_EQ(text, "12,5");
    EXPECT_EQ(read, Value::Double(12.5));
}

}  // namespace
}  // namespace feldwerk::data
