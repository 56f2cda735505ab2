// Decoding of stored Access values from their bytes: decimals, calculated
// results, extended dates and Jet 3 texts, on byte fixtures laid out as
// Access stores them.
#include "data/jet/JetStoredValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/values/DateTime.h"

namespace feldwerk::data {
namespace {

using Stored = std::vector<std::uint8_t>;

// --- decimals ------------------------------------------------------------------

// A decimal column's bytes: sign, then the words most significant first.
Stored DecimalBytes(bool negative, std::array<std::uint32_t, 4> words) {
    // The result is 17 bytes long: this sign byte, 0x80 for a negative number, then four words of
    // 4 bytes.
    Stored b{static_cast<std::uint8_t>(negative ? 0x80 : 0x00)};
    for (auto w : words) {
        // The words run from high to low, but the bytes inside a word run from low to high. 12345
        // is 0x3039, so {0, 0, 0, 12345} ends in 39 30 00 00 at indexes 13 to 16.
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    }
    return b;
}

struct DecimalCase {
    const char* name;
    Stored stored;
    int scale;
    std::optional<std::string> expected;
};

class StoredDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(StoredDecimalTest, ReadsTheWholeNumberExactly) {
    const auto& c = GetParam();
    const auto d = StoredDecimal(c.stored, c.scale);
    // Stops the test when one side has a value and the other has none; otherwise the comparison
    // below could read an empty `expected`.
    ASSERT_EQ(d.has_value(), c.expected.has_value());
    if (d) {
        EXPECT_EQ(d->text, *c.expected);
    }
}

// The scale is the number of digits after the point: 12345 at scale 2 is 123.45, and 5 at scale 4
// is 0.0005. Zeros at the end of the fraction are dropped, so 50325000 at scale 6 gives 50.325,
// and a zero shows neither sign nor fraction. {1, 0, 0, 0} is 2^96, which fixes the order of the
// words. Two cases must give no value: scale 29, and 16 bytes where 17 are needed.
INSTANTIATE_TEST_SUITE_P(
    Bytes, StoredDecimalTest,
    ::testing::Values(
        DecimalCase{"Plain", DecimalBytes(false, {0, 0, 0, 12345}), 2, "123.45"},
        DecimalCase{"Negative", DecimalBytes(true, {0, 0, 0, 12345}), 2, "-123.45"},
        DecimalCase{"OnlyFraction", DecimalBytes(false, {0, 0, 0, 5}), 4, "0.0005"},
        DecimalCase{"TrailingZeros", DecimalBytes(false, {0, 0, 0, 50325000}), 6, "50.325"},
        DecimalCase{"Zero", DecimalBytes(false, {0, 0, 0, 0}), 6, "0"},
        DecimalCase{"NegativeZero", DecimalBytes(true, {0, 0, 0, 0}), 0, "0"},
        // 28 nines: 10^28 - 1 spans three words.
        DecimalCase{"TwentyEightDigits",
                    DecimalBytes(false, {0, 0x204FCE5E, 0x3E250261, 0x0FFFFFFF}), 10,
                    "999999999999999999.9999999999"},
        DecimalCase{"AllBits", DecimalBytes(false, {~0u, ~0u, ~0u, ~0u}), 0,
                    "340282366920938463463374607431768211455"},
        DecimalCase{"MostSignificantWordFirst", DecimalBytes(false, {1, 0, 0, 0}), 0,
                    "79228162514264337593543950336"},
        DecimalCase{"ScaleBeyond28", DecimalBytes(false, {0, 0, 0, 1}), 29, std::nullopt},
        DecimalCase{"TooShort", Stored(16, 0), 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// --- calculated results ---------------------------------------------------------

// A result wrapped as Access stores it: 16 bytes, the length, the result, 3 bytes.
Stored Wrapped(const Stored& result, std::optional<std::uint32_t> length = std::nullopt) {
    // `length` overrides the length field without touching the result, so a test can build a
    // wrapping that contradicts itself. A result of 4 bytes makes 16 + 4 + 4 + 3 = 27 bytes.
    Stored b(16, 0);
    const std::uint32_t n = length.value_or(static_cast<std::uint32_t>(result.size()));
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
    b.insert(b.end(), result.begin(), result.end());
    b.insert(b.end(), 3, 0);
    return b;
}

TEST(CalculatedResultTest, UnwrapsTheResultAndRefusesAWrappingThatDoesNotFit) {
    const Stored result{0xDE, 0xAD, 0xBE, 0xEF};
    const Stored stored = Wrapped(result);
    const auto unwrapped = CalculatedResult(stored);
    ASSERT_TRUE(unwrapped);
    EXPECT_EQ(Stored(unwrapped->begin(), unwrapped->end()), result);
    const Stored empty = Wrapped({});
    // A result of length 0 is still a result: the optional holds an empty range, which is not the
    // same as the refusals below.
    ASSERT_TRUE(CalculatedResult(empty));
    EXPECT_TRUE(CalculatedResult(empty)->empty());
    // The length field says 8 where 4 bytes of result follow. 20 + 8 = 28 exceeds the 27 bytes
    // present, so it does not fit even with the 3 closing bytes counted in.
    EXPECT_FALSE(CalculatedResult(Wrapped(result, 8)));
    // 19 bytes end one short of the 20 that the leading bytes and the length field take up, so the
    // length cannot be read whole.
    EXPECT_FALSE(CalculatedResult(Stored(19, 0)));
}

struct CalculatedDecimalCase {
    const char* name;
    Stored result;
    std::optional<std::string> expected;
};

class CalculatedDecimalTest : public ::testing::TestWithParam<CalculatedDecimalCase> {};

TEST_P(CalculatedDecimalTest, ReadsAccesssOrderOfBytes) {
    const auto& c = GetParam();
    const auto d = CalculatedDecimal(c.result);
    ASSERT_EQ(d.has_value(), c.expected.has_value());
    if (d) {
        EXPECT_EQ(d->text, *c.expected);
    }
}

// 50325 (0xC495) in 16 bytes: two 8-byte runs, each reversed.
const Stored kSixteen = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x95, 0xC4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// 2^64 + 50325 in 12 bytes: the leading 4-byte group reversed on its own.
const Stored kTwelve = {0x01, 0x00, 0x00, 0x00, 0x95, 0xC4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// `declared` is stored low byte first and counts what follows it: scale, sign and number. 16 bytes
// of number are therefore declared as 18, and 12 bytes as 14. It is a parameter of its own so that
// a case can declare 0 or too little.
Stored CalcNumber(std::uint16_t declared, std::uint8_t scale, std::uint8_t sign,
                  const Stored& number) {
    Stored b(4 + number.size());
    b[0] = static_cast<std::uint8_t>(declared);
    b[1] = static_cast<std::uint8_t>(declared >> 8);
    b[2] = scale;
    b[3] = sign;
    std::copy(number.begin(), number.end(), b.begin() + 4);
    return b;
}

// At scale 3 the 50325 of kSixteen reads 50.325. kTwelve is 18446744073709551616 + 50325, which
// comes out right only if its 4-byte group is taken as the high part. TooShort ends after the
// scale, before the sign byte. DeclaredTooShort declares 1 byte, which does not even cover scale
// and sign.
INSTANTIATE_TEST_SUITE_P(
    Bytes, CalculatedDecimalTest,
    ::testing::Values(
        CalculatedDecimalCase{"Sixteen", CalcNumber(18, 3, 0, kSixteen), "50.325"},
        CalculatedDecimalCase{"Negative", CalcNumber(18, 3, 0x80, kSixteen), "-50.325"},
        CalculatedDecimalCase{"Twelve", CalcNumber(14, 0, 0, kTwelve), "18446744073709601941"},
        // Without a declared length the bytes present count.
        CalculatedDecimalCase{"Undeclared", CalcNumber(0, 3, 0, kSixteen), "50.325"},
        CalculatedDecimalCase{"TooShort", Stored{0x12, 0x00, 0x03}, std::nullopt},
        CalculatedDecimalCase{"DeclaredTooShort", CalcNumber(1, 0, 0, kSixteen), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// --- extended dates -------------------------------------------------------------

Stored ExtDate(const std::string& text) {
    Stored b(text.begin(), text.end());
    b.push_back(0);
    return b;
}

// The stored text is 19 digits of days, a colon, 19 digits of ticks of 100 ns, and ":7", which
// makes 41 characters; ExtDate adds the closing 0 byte as the 42nd.
struct ExtDateCase {
    const char* name;
    std::string stored;  // the 41 characters before the closing 0 byte
    std::optional<Date> expected;
};

class StoredExtendedDateTest : public ::testing::TestWithParam<ExtDateCase> {};

TEST_P(StoredExtendedDateTest, ReadsDaysAndTicksToTheMillisecond) {
    const auto& c = GetParam();
    EXPECT_EQ(StoredExtendedDate(ExtDate(c.stored)), c.expected);
}

// Days count from 1 January of year 1, and day 693593 is 0 in a Date, so 737592 becomes 43999.
// 459000000000 ticks are 45900 seconds, or 12:45:00. A full day has 864000000000 ticks, and that
// number is refused; one tick less is accepted and rounds up to the next midnight. Day 3652059
// would be the first of year 10000.
INSTANTIATE_TEST_SUITE_P(
    Bytes, StoredExtendedDateTest,
    ::testing::Values(
        ExtDateCase{"Midnight", "0000000000000737592:0000000000000000000:7", Date{43999}},
        ExtDateCase{"WholeSecondsAsADate", "0000000000000737954:0000000459000000000:7",
                    DateFromCivil({2021, 6, 14, 12, 45, 0})},
        // 22:45:12.3456789 keeps its milliseconds, rounded.
        ExtDateCase{"Fraction", "0000000000000737954:0000000819123456789:7",
                    DateFromCivil({2021, 6, 14, 22, 45, 12, 346})},
        ExtDateCase{"RoundsIntoTheNextDay", "0000000000000737954:0000000863999999999:7",
                    DateFromCivil({2021, 6, 15, 0, 0, 0})},
        ExtDateCase{"Before1900", "0000000000000461831:0000000459000000000:7",
                    DateFromCivil({1265, 6, 14, 12, 45, 0})},
        ExtDateCase{"FirstDay", "0000000000000000000:0000000000000000000:7", Date{-693593.0}},
        ExtDateCase{"PastTheLastDay", "0000000000003652059:0000000000000000000:7", std::nullopt},
        ExtDateCase{"TimePastTheDay", "0000000000000737592:0000000864000000000:7", std::nullopt},
        ExtDateCase{"NotADigit", "000000000000073759x:0000000000000000000:7", std::nullopt},
        ExtDateCase{"NoSeparator", "0000000000000737592 0000000000000000000:7", std::nullopt},
        ExtDateCase{"TooShort", "0000000000000737592:0000000000000000000", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Jet 3 texts ----------------------------------------------------------------

TEST(Windows1252TextTest, KeepsEveryByteAsItsOwnCharacter) {
    // 0x80 and 0x9F have characters of their own in Windows-1252, U+20AC and U+0178. The five
    // bytes the code page leaves undefined become the control characters of the same number, so
    // different bytes stay different. From 0xA0 on, byte and code point agree.
    const Stored bytes{0x41, 0x80, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x9F, 0xA0, 0xE4, 0xFF};
    EXPECT_EQ(Windows1252Text(bytes),
              "A\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00A0\u00E4\u00FF");
    EXPECT_EQ(Windows1252Text({}), "");
}

}  // namespace
}  // namespace feldwerk::data
