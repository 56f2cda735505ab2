/*
 * Tests how texts and values become values of a numbered column type, and the makers of decimals,
 * currencies and GUIDs beneath that. FromText takes typed input and ConvertTo takes existing
 * values; both refuse with a DataError that names the type, while MakeDecimal and MakeGuid return
 * an empty optional. Tables give the expected results, with makers and the check of refusals taken
 * from ValueCases.h. For currency there is also a second route through decimal text, and
 * CurrencyFromDouble must agree with it over a large set of doubles.
 */
#include "data/values/ValueParse.h"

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
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

using namespace testcases;

// One accepted input: the text, the number of the target type and the value it must become.
struct FromTextCase {
    const char* text;
    int type;
    Value expected;
};

TEST(ValueParseTest, FromTextAcceptsTheTypedForms) {
    // Some results need working out. "1,00005" scales to 10000.5 and goes to the even 10000, while
    // "1,00015" scales to 10001.5 and goes to 10002. Two-digit years up to 29 belong to 2000 and
    // those from 30 to 1900. Day 0 is 30.12.1899, and before it the time still counts away from
    // zero: 29.12.1899 at 06:00 is -1 - 0.25 = -1.25.
    const FromTextCase cases[] = {
        // Yes/No
        {"Wahr", 11, Value::Boolean(true)},
        {"wAHR", 11, Value::Boolean(true)},
        {"True", 11, Value::Boolean(true)},
        {"TRUE", 11, Value::Boolean(true)},
        {"-1", 11, Value::Boolean(true)},
        {"Falsch", 11, Value::Boolean(false)},
        {"FALSCH", 11, Value::Boolean(false)},
        {"false", 11, Value::Boolean(false)},
        {"0", 11, Value::Boolean(false)},
        // integers, in the kind of each type
        {"123", 2, Value::Int16(123)},
        {"-32768", 2, Value::Int16(-32768)},
        {"+5", 2, Value::Int16(5)},
        {"007", 2, Value::Int16(7)},
        {"12,0", 2, Value::Int16(12)},  // a zero fraction is no fraction
        {"2147483647", 3, Value::Int32(2147483647)},
        {"-2147483648", 3, Value::Int32(-2147483647 - 1)},
        {"-128", 16, Value::Int16(-128)},
        {"127", 16, Value::Int16(127)},
        {"0", 17, Value::Byte(0)},
        {"255", 17, Value::Byte(255)},
        {"9223372036854775807", 20, Value::Int64(kInt64Max)},
        {"-9223372036854775808", 20, Value::Int64(kInt64Min)},
        // floating numbers with comma or point
        {"1,5", 4, Value::Single(1.5f)},
        {"0.1", 4, Value::Single(0.1f)},
        {"1,5", 5, Value::Double(1.5)},
        {"-0.25", 5, Value::Double(-0.25)},
        {",5", 5, Value::Double(0.5)},
        {"5.", 5, Value::Double(5.0)},
        {"0,1", 5, Value::Double(0.1)},
        {"123456789012345", 5, Value::Double(123456789012345.0)},
        // currency: exact, more than four decimals rounded half to even
        {"12,5", 6, Cur(125000)},
        {"-0,0001", 6, Cur(-1)},
        {"3", 6, Cur(30000)},
        {"1,00005", 6, Cur(10000)},
        {"1,00015", 6, Cur(10002)},
        {"1,000051", 6, Cur(10001)},
        {"-1,00015", 6, Cur(-10002)},
        {"922337203685477,5807", 6, Cur(kInt64Max)},
        {"-922337203685477,5808", 6, Cur(kInt64Min)},
        // decimals: exact and canonical
        {"-012,3400", 131, Dec("-12.34")},
        {"0,0", 131, Dec("0")},
        {"-0", 131, Dec("0")},
        {"12345678901234567890123456789.123", 131, Dec("12345678901234567890123456789.123")},
        // dates
        {"1.2.04", 135, At({2004, 2, 1, 0, 0, 0})},
        {"01.02.2004", 135, At({2004, 2, 1, 0, 0, 0})},
        {"24.12.2003 13:45", 135, At({2003, 12, 24, 13, 45, 0})},
        {"24.12.2003 13:45:30", 135, At({2003, 12, 24, 13, 45, 30})},
        {"24.12.03 9:05", 135, At({2003, 12, 24, 9, 5, 0})},
        {"1.1.00", 135, At({2000, 1, 1, 0, 0, 0})},
        {"1.1.29", 135, At({2029, 1, 1, 0, 0, 0})},
        {"1.1.30", 135, At({1930, 1, 1, 0, 0, 0})},
        {"31.12.99", 135, At({1999, 12, 31, 0, 0, 0})},
        {"29.2.2000", 135, At({2000, 2, 29, 0, 0, 0})},
        {"01.01.0100", 135, When(-657434.0)},
        {"31.12.9999 23:59:59", 135, When(2958465.0 + 86399.0 * kSecond)},
        {"29.12.1899 06:00:00", 135, When(-1.25)},
        {"12:00", 135, When(0.5)},  // a time alone, as a time on 30.12.1899 shows
        {"00:00:00", 135, When(0.0)},
        // GUIDs
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", 72, Id(kGuidText)},
        {"0F8FAD5B-d9cb-469f-A165-70867728950e", 72, Id(kGuidText)},
        // texts are kept as they are
        {"", 200, Value::Text("")},
        {" x ", 200, Value::Text(" x ")},
        {"4711", 129, Value::Text("4711")},
        {"Größe", 130, Value::Text("Größe")},
        {"Wahr", 201, Value::Text("Wahr")},
        {"01.02.2004", 202, Value::Text("01.02.2004")},
        {"a\nb", 203, Value::Text("a\nb")},
    };
    for (const auto& c : cases) {
        // Many cases share a text or a type, so a failure needs both to be traced to its row.
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" as type " << c.type);
        EXPECT_EQ(FromText(c.text, c.type), c.expected);
    }
}

TEST(ValueParseTest, FromTextRefusesEverythingElseWith3421) {
    // The text is a std::string here because two rows are put together at run time: 1 with 40
    // zeros is too large for a float, 1 with 400 zeros too large for a double. For Yes/No, "-1"
    // and "0" are accepted elsewhere, but "1" and "-0" are refused here. Grouped digits, exponents
    // and blanks at the ends are refused rather than skipped.
    const struct {
        std::string text;
        int type;
    } cases[] = {
        {"", 11},
        {"ja", 11},
        {"1", 11},
        {"-0", 11},
        {" Wahr", 11},
        {"Wahr ", 11},
        {"Wahrheit", 11},
        {"", 3},
        {"32768", 2},
        {"-32769", 2},
        {"1,5", 2},
        {"1e3", 2},
        {"1.000.000", 3},
        {"1 000", 3},
        {"abc", 3},
        {"+", 3},
        {"-", 3},
        {",", 3},
        {"0x10", 3},
        {" 1", 3},
        {"١٢", 3},
        {"2147483648", 3},
        {"5000000000", 3},
        {"128", 16},
        {"-129", 16},
        {"-1", 17},
        {"256", 17},
        {"9223372036854775808", 20},
        {"-9223372036854775809", 20},
        {"99999999999999999999999", 20},
        {"1e5", 4},
        {"1" + std::string(40, '0'), 4},
        {"inf", 4},
        {"nan", 5},
        {"1E5", 5},
        {"1,234.5", 5},
        {"1" + std::string(400, '0'), 5},
        {"922337203685477,5808", 6},
        {"1e2", 6},
        {"1,2,3", 6},
        {"--1", 131},
        {"1-", 131},
        {"1e2", 131},
        {"", 131},
        {"", 135},
        {"2024-05-06", 135},
        {"32.1.2004", 135},
        {"29.2.2023", 135},
        {"1.13.2004", 135},
        {"1.1.204", 135},
        {"1.1.20045", 135},
        {"1.1.2004 24:00", 135},
        {"1.1.2004 12:60", 135},
        {"1.1.2004 12", 135},
        {"1.1.2004 12:5", 135},
        {"1.1.2004  12:00", 135},
        {"1.1.2004T12:00", 135},
        {"1.1.0099", 135},
        {"1/1/2004", 135},
        {"12:30:", 135},
        {"25:00", 135},
        {"1.1.", 135},
        {".1.2004", 135},
        {"1.1.2004 12:00:00 ", 135},
        {"heute", 135},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e", 72},
        {"0f8fad5bd9cb469fa16570867728950e", 72},
        {"{0f8fad5b-d9cb-469f-a165-70867728950g}", 72},
        {"", 72},
        {"", 205},
        {"abc", 205},
        {"0x0102", 204},
        {"1", 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" as type " << c.type);
        // The helper fails the case if nothing is thrown, and it also looks for the type number in
        // the description, so the message must keep the form "type 3".
        ExpectConversionError([&] { FromText(c.text, c.type); }, "type " + std::to_string(c.type));
    }
}

TEST(ValueParseTest, FromTextMessageNamesTheTextShortened) {
    ExpectConversionError([] { FromText("abc", 3); }, "\"abc\"");
    // A long input must not flood the message: the full 500 letters may not appear, but 60 of them
    // followed by "..." must.
    const std::string longText(500, 'x');
    try {
        FromText(longText, 3);
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        // Checked in the handler because the helper can look for text that is present but not for
        // text that is absent.
        EXPECT_EQ(e.Description().find(longText), std::string::npos);
        EXPECT_NE(e.Description().find(std::string(60, 'x') + "..."), std::string::npos);
    }
}

// One conversion that must succeed, from a value of any kind to the value expected for the type
// number.
struct ConvertCase {
    Value value;
    int type;
    Value expected;
};

TEST(ValueParseTest, ConvertToGivesTheNaturalKindOfTheType) {
    // Null stays Null for the types tried here. An Int64 too large for type 3 is kept as Int64,
    // although the same number as a text or as a Double is refused. True becomes -1 as a number,
    // but any number other than 0 becomes True. Single 0.1f must give the decimal 0.1, so it is
    // written with the digits a float needs; widened to double first it would read
    // 0.10000000149011612.
    const ConvertCase cases[] = {
        {Value::Null(), 3, Value::Null()},
        {Value::Null(), 200, Value::Null()},
        // integers
        {Value::Int32(5), 2, Value::Int16(5)},
        {Value::Int64(5), 3, Value::Int32(5)},
        {Value::Int64(5000000000), 3, Value::Int64(5000000000)},  // kept as SQLite holds it
        {Value::Int32(7), 20, Value::Int64(7)},
        {Value::Int16(200), 17, Value::Byte(200)},
        {Value::Int32(-100), 16, Value::Int16(-100)},
        {Value::Double(3.0), 3, Value::Int32(3)},
        {Value::Single(-4.0f), 2, Value::Int16(-4)},
        {Cur(30000), 3, Value::Int32(3)},
        {Dec("42"), 3, Value::Int32(42)},
        {Value::Boolean(true), 3, Value::Int32(-1)},
        {Value::Boolean(false), 17, Value::Byte(0)},
        {Value::Text("1,0"), 2, Value::Int16(1)},
        // Yes/No
        {Value::Int32(0), 11, Value::Boolean(false)},
        {Value::Int64(2), 11, Value::Boolean(true)},
        {Value::Double(0.5), 11, Value::Boolean(true)},
        {Cur(0), 11, Value::Boolean(false)},
        {Dec("0.1"), 11, Value::Boolean(true)},
        {Value::Text("wahr"), 11, Value::Boolean(true)},
        // floating numbers
        {Value::Double(1.5), 4, Value::Single(1.5f)},
        {Value::Int32(3), 4, Value::Single(3.0f)},
        {Dec("0.1"), 4, Value::Single(0.1f)},
        {Value::Int64(-7), 5, Value::Double(-7.0)},
        {Value::Single(0.5f), 5, Value::Double(0.5)},
        {Cur(125000), 5, Value::Double(12.5)},
        {Cur(1000), 5, Value::Double(0.1)},
        {Dec("0.1"), 5, Value::Double(0.1)},
        {When(36526.5), 5, Value::Double(36526.5)},
        {Value::Boolean(true), 5, Value::Double(-1.0)},
        {Value::Text("1,5"), 5, Value::Double(1.5)},
        // currency
        {Value::Double(0.1 + 0.2), 6, Cur(3000)},
        {Value::Double(1.23456), 6, Cur(12346)},
        {Value::Double(-2.5), 6, Cur(-25000)},
        {Value::Int32(3), 6, Cur(30000)},
        {Dec("1.23455"), 6, Cur(12346)},
        {Dec("1.23465"), 6, Cur(12346)},
        {Value::Text("12,5"), 6, Cur(125000)},
        // decimals
        {Value::Double(0.1), 131, Dec("0.1")},
        {Value::Single(0.1f), 131, Dec("0.1")},
        {Value::Double(1e20), 131, Dec("100000000000000000000")},
        {Cur(125000), 131, Dec("12.5")},
        {Value::Int64(-7), 131, Dec("-7")},
        {Value::Text("1,50"), 131, Dec("1.5")},
        // dates
        {Value::Double(36526.5), 135, When(36526.5)},
        {Value::Text("06.05.2024 12:34:56"), 135, At({2024, 5, 6, 12, 34, 56})},
        {Value::Text("2024-05-06 12:34:56"), 135, At({2024, 5, 6, 12, 34, 56})},
        {Value::Text("2024-05-06T12:34"), 135, At({2024, 5, 6, 12, 34, 0})},
        // GUIDs
        {Id(kGuidText), 72, Id(kGuidText)},
        {Value::Text("0f8fad5b-d9cb-469f-a165-70867728950e"), 72, Id(kGuidText)},
        // any value into a text type reads as its text
        {Value::Int32(4711), 200, Value::Text("4711")},
        {Value::Boolean(false), 202, Value::Text("Falsch")},
        {When(36526.5), 201, Value::Text("01.01.2000 12:00:00")},
        {Value::Double(1.5), 129, Value::Text("1,5")},
        {Id(kGuidText), 130, Value::Text(kGuidText)},
        {Value::Text("x"), 203, Value::Text("x")},
        // bytes
        {Blob({1, 2}), 205, Blob({1, 2})},
        {Blob({}), 204, Blob({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << testing::PrintToString(c.value) << " to type " << c.type);
        // Dates show a difference from FromText: a text value in the form "2024-05-06 12:34:56"
        // converts here, whereas FromText refuses a date in year-month-day order.
        EXPECT_EQ(ConvertTo(c.value, c.type), c.expected);
    }
}

TEST(ValueParseTest, ConvertToRefusesLossWith3421) {
    // The refusals follow from range or kind. True is -1 and does not fit a Byte, 1.5 has a
    // fraction no integer can hold, and the largest Int64 overflows once currency scales it by
    // 10000. Day 1e7 lies beyond 2958465, the last day of the year 9999. Int32 5 is refused as a
    // date although a Double is accepted.
    const struct {
        Value value;
        int type;
    } cases[] = {
        {Value::Double(1.5), 3},
        {Value::Double(1.5), 2},
        {Value::Int32(300), 17},
        {Value::Int32(-1), 17},
        {Value::Boolean(true), 17},
        {Value::Int32(40000), 2},
        {Value::Int32(200), 16},
        {Value::Double(5e9), 3},
        {Value::Double(1e300), 20},
        {Value::Double(kNaN), 3},
        {Cur(15000), 3},
        {Dec("1.5"), 3},
        {When(1), 3},
        {Id(kGuidText), 3},
        {Blob({1}), 3},
        {Value::Text("1,5"), 3},
        {Value::Text(""), 3},
        {Value::Double(1e300), 4},
        {Value::Double(1e300), 6},
        {Value::Double(kNaN), 6},
        {Value::Int64(kInt64Max), 6},
        {When(1), 6},
        {When(1), 4},
        {Id(kGuidText), 5},
        {Blob({1}), 5},
        {Value::Double(kNaN), 131},
        {Value::Double(HUGE_VAL), 131},
        {When(1), 131},
        {Value::Double(1e7), 135},
        {Value::Double(kNaN), 135},
        {Value::Int32(5), 135},
        {Value::Text("heute"), 135},
        {Value::Text("2024-02-30"), 135},
        {Value::Text("0099-01-01"), 135},
        {Value::Text("x"), 72},
        {Value::Int32(1), 72},
        {Blob({1, 2}), 200},  // the placeholder text would replace the data
        {Value::Text("abc"), 205},
        {Value::Int32(1), 204},
        {When(1), 11},
        {Id(kGuidText), 11},
        {Value::Text("ja"), 11},
        {Value::Double(kNaN), 11},
        {Value::Int32(1), 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << testing::PrintToString(c.value) << " to type " << c.type);
        // The conversion runs inside the lambda so that the helper can catch what it throws;
        // called outside, the exception would end the whole test at the first row.
        ExpectConversionError([&] { ConvertTo(c.value, c.type); },
                              "type " + std::to_string(c.type));
    }
}

TEST(ValueParseTest, MakeDecimalCanonicalises) {
    // The canonical form has no plus sign, no spare zeros at either end, a digit before the point,
    // and no minus on zero: "-0,001" becomes "-0.001" and "000.000" becomes "0". Comma and point
    // are both read as the decimal sign, but not together.
    const struct {
        const char* text;
        const char* canonical;  // nullptr: refused
    } cases[] = {
        {"0", "0"},      {"-0", "0"},        {"+1.50", "1.5"},     {"0001", "1"},
        {".5", "0.5"},   {"5.", "5"},        {"-0,001", "-0.001"}, {"000.000", "0"},
        {"-10", "-10"},  {"", nullptr},      {"1e5", nullptr},     {" 1", nullptr},
        {"1 ", nullptr}, {"1,2.3", nullptr}, {"+-1", nullptr},     {"abc", nullptr},
        {".", nullptr},  {"-", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = MakeDecimal(c.text);
        if (c.canonical == nullptr) {
            EXPECT_FALSE(d.has_value());
        } else {
            // Ends the test on an empty result, because the next line dereferences it.
            ASSERT_TRUE(d.has_value());
            EXPECT_EQ(d->text, c.canonical);
        }
    }
}

TEST(ValueParseTest, CurrencyFromDoubleRoundsTheDecimalValue) {
    // What gets rounded is the shortest decimal text of the double, not its binary value. 0.00015
    // is read as 1.5 units and goes to 2, and 0.00025 as 2.5 units and also goes to 2.
    const struct {
        double value;
        std::int64_t scaled;
    } cases[] = {
        {0.1 + 0.2, 3000},  // 0.30000000000000004
        {1.5, 15000},
        {2.675, 26750},
        {-0.0001, -1},
        {0.00015, 2},  // half to even
        {0.00025, 2},
        {-0.00015, -2},
        {1.00005, 10000},  // binary 1.0000499999..., still the decimal tie
        {922337203685477.0, 9223372036854770000},
        {0.0, 0},
        // Shortest texts with an exponent: residues of sums, tiny and round large values.
        {0.1 + 0.2 - 0.3, 0},  // 5.551115123125783e-17
        {6e-05, 1},
        {-6e-05, -1},
        {5e-05, 0},  // half to even
        {1.5e-05, 0},
        {1e12, 10000000000000000},
        {-2.5e13, -250000000000000000},
        {9e14, 9000000000000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CurrencyFromDouble(c.value).scaled, c.scaled);
    }
    // 1e15 scales to 1e19, more than the 9.22e18 an int64 holds, whereas 9e14 in the table above
    // scales to 9e18 and still fits.
    for (double bad : {1e15, -1e15, kNaN, HUGE_VAL}) {
        ExpectConversionError([bad] { CurrencyFromDouble(bad); }, "type 6");
    }
}

// The definition itself: the shortest decimal text (written without an
// exponent), rounded half to even.
std::optional<std::int64_t> CurrencyByText(double d) {
    // NaN and infinity have no decimal digits, so they count as refused before any text is made.
    if (!std::isfinite(d)) return std::nullopt;
    // Without an exponent a double can need 309 digits before the point, or more than 320 places
    // after it for the tiniest values; 512 characters hold both.
    char buffer[512];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
    if (error != std::errc()) return std::nullopt;
    const auto parts = numtext::ParseDecimal(std::string_view(buffer, end - buffer));
    // Four is the number of decimal places in a currency. An empty result stands for a text that
    // is no decimal number or for a scaled value outside int64.
    return parts ? numtext::ScaledInteger(*parts, 4) : std::nullopt;
}

// Turns a refusal into an empty optional, so that both routes can be compared with one "==".
// Exceptions other than DataError pass through and fail the test.
std::optional<std::int64_t> CurrencyOrRefusal(double d) {
    try {
        return CurrencyFromDouble(d).scaled;
    } catch (const DataError&) {
        return std::nullopt;
    }
}

// Collects the values that convert differently from the text route, so that
// a failure shows a few of them instead of a million lines.
class CurrencyRouteCheck {
  public:
    void Check(double d) {
        ++checked_;
        // Two empty optionals are equal, so a value refused by both routes counts as agreement,
        // and a value refused by just one counts as a mismatch.
        if (CurrencyOrRefusal(d) == CurrencyByText(d)) return;
        // Keeps the first ten as examples; the count below goes on, so the total stays right.
        if (mismatches_.size() < 10) mismatches_.push_back(d);
        ++mismatchCount_;
    }
    // d and its two neighbours.
    void CheckAround(double d) {
        // Rounding errors show at the edge between two results, so the doubles directly above and
        // below are tried as well.
        Check(d);
        Check(std::nextafter(d, HUGE_VAL));
        Check(std::nextafter(d, -HUGE_VAL));
    }
    // Reports the outcome and has to be called after the last check; Check itself records
    // mismatches without failing the test.
    void Expect() const {
        std::string shown;
        // The shortest text that reads back as the same double keeps neighbouring values apart in
        // the message, where a fixed small number of digits could print them alike.
        for (double d : mismatches_) shown += numtext::FormatShortest(d) + " ";
        EXPECT_EQ(mismatchCount_, 0) << "of " << checked_ << ", e.g. " << shown;
    }

  private:
    std::vector<double> mismatches_;
    long mismatchCount_ = 0;
    long checked_ = 0;
};

TEST(ValueParseTest, CurrencyFromDoubleAtTheBoundsOfItsExactArithmetic) {
    // Just below this limit doubles are 2^-14 apart, about 0.00006, which is finer than a currency
    // step of 0.0001. From the limit on the gap is about 0.00012, so two neighbouring amounts can
    // fall on the same double, as .0013 and .0014 do in the table.
    const double limit = 549755813888.0;  // 2^39: above it doubles lie 2^-13 apart
    const struct {
        double value;
        std::optional<std::int64_t> scaled;
    } cases[] = {
        {std::nextafter(limit, 0.0), 5497558138879999},  // 549755813887.99993896484375
        {-std::nextafter(limit, 0.0), -5497558138879999},
        {limit, 5497558138880000},
        {549755813887.9999, 5497558138879999},
        {549755813888.0001, 5497558138880001},  // the double is ...8.0001220703125
        {549755813888.0002, 5497558138880002},
        {std::nextafter(limit, HUGE_VAL), 5497558138880001},
        {549755813888.0013, 5497558138880013},    // ...8.00134: .0014 reads back as the same double
        {1099511627775.9999, 10995116277759999},  // 2^-13 apart up to 2^40
        {0.00005, 0},                             // a tie, to even
        {0.00015000000000000001, 2},
        {std::nextafter(0.0001, 1.0), 1},
        {std::nextafter(0.0001, 0.0), 1},
        {1e-30, 0},
        {-0.0, 0},
        {123456789.12345, 1234567891234},  // 123456789.12345000505: the shortest text is a tie
        {922337203685477.5, 9223372036854775000},
        {922337203685477.6, std::nullopt},  // beyond int64 after scaling
        {-922337203685477.6, std::nullopt},
        {1e300, std::nullopt},  // written with an exponent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(numtext::FormatShortest(c.value));
        EXPECT_EQ(CurrencyOrRefusal(c.value), c.scaled);
        // Holds the text route to the same table, so the yardstick of the next test is itself
        // checked at these bounds.
        EXPECT_EQ(CurrencyOrRefusal(c.value), CurrencyByText(c.value));
    }
}

TEST(ValueParseTest, CurrencyFromDoubleAgreesWithTheDecimalTextEverywhere) {
    // One collector gathers all three groups below, 288010 checks in total, and is asked for its
    // verdict once at the end.
    CurrencyRouteCheck check;
    // Every multiple of 0.0001 up to 2.5 in both signs, their neighbours and the ties between.
    for (std::int64_t k = -25000; k <= 25000; ++k) {
        // The quotient is the double nearest to the decimal amount, the same one that its literal
        // would give: k = 1 yields 0.0001.
        check.CheckAround(static_cast<double>(k) / 10000.0);
        // Halfway between two amounts: k = 1 gives 0.00015, a tie that must go to the even 2.
        check.Check((static_cast<double>(k) + 0.5) / 10000.0);
    }
    // The same near the limit of the exact arithmetic, 2^39.
    for (std::int64_t k = -2000; k <= 2000; ++k) {
        // The base is 2^39 * 10000 and lies below 2^53, so adding k is exact. The 2000 steps each
        // way cover 0.2 on both sides of the limit.
        for (double base : {5497558138880000.0, -5497558138880000.0}) {
            check.CheckAround((base + static_cast<double>(k)) / 10000.0);
        }
    }
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // may draw differently in another one.
    std::mt19937_64 random(20240611);
    // Reaches three times the limit in both signs, so the amounts fall on both sides of it. Above
    // 2^53 the cast to double may round k, which does no harm, since both routes are given the
    // same double.
    std::uniform_int_distribution<std::int64_t> anyScaled(-5497558138880000 * 3,
                                                          5497558138880000 * 3);
    std::uniform_int_distribution<int> digits(0, 15);
    // Without arguments the distribution covers the whole range of uint64, so any bit pattern can
    // come up, NaN and infinity included.
    std::uniform_int_distribution<std::uint64_t> anyBits;
    for (int i = 0; i < 8000; ++i) {
        // A multiple of 0.0001 of any size, and one with only a few digits.
        const std::int64_t k = anyScaled(random);
        check.CheckAround(static_cast<double>(k) / 10000.0);
        std::int64_t shortK = k;
        // Drops up to 15 digits from the end, rounding towards zero. After 15 cuts at most 16 is
        // left, an amount of 0.0016, so small amounts get their share of the random values.
        for (int cut = digits(random); cut > 0; --cut) shortK /= 10;
        check.CheckAround(static_cast<double>(shortK) / 10000.0);
        // The tie above the shortened amount, again to be rounded to the even neighbour.
        check.Check((static_cast<double>(shortK) + 0.5) / 10000.0);
        // Any double at all, most of them far out of range or tiny.
        check.Check(std::bit_cast<double>(anyBits(random)));
    }
    // Without this call the test would pass whatever the checks had found.
    check.Expect();
}

TEST(ValueParseTest, CurrencyToDoubleIsTheNearestDouble) {
    // The comparison is exact, with no tolerance: the result must be the very double the compiler
    // picks for the literal. Multiplying by 0.0001, itself inexact, could miss it by the last bit.
    EXPECT_EQ(CurrencyToDouble(Currency{1000}), 0.1);
    EXPECT_EQ(CurrencyToDouble(Currency{125000}), 12.5);
    EXPECT_EQ(CurrencyToDouble(Currency{-1}), -0.0001);
    // The smallest scaled value is included because its magnitude has no positive counterpart in
    // int64, so it cannot be negated first.
    EXPECT_EQ(CurrencyToDouble(Currency{kInt64Min}), -922337203685477.5808);
}

TEST(ValueParseTest, MakeGuidCanonicalises) {
    // Braces may be left out, but one alone is refused. In the row with "469fa-165" the number of
    // characters is right and a hyphen is one place too late, so the positions count too.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"{0F8FAD5B-D9CB-469F-A165-70867728950E}", true},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950e}", false},
        {"0f8fad5bd9cb469fa16570867728950e", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950g", false},
        {"0f8fad5b-d9cb-469fa-165-70867728950e", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto g = MakeGuid(c.text);
        ASSERT_EQ(g.has_value(), c.valid);
        // Refused texts have nothing left to compare. The accepted rows are spellings of one GUID,
        // so a single text with braces and capitals serves for all of them.
        if (g) {
            EXPECT_EQ(g->text, kGuidText);
        }
    }
}

}  // namespace
}  // namespace feldwerk::data
