/*
 * Checks how doubles are written as text and how decimal text is split into its parts.
 * FormatGeneral is held to printf's %G, first on chosen values and then on many pseudo-random
 * ones; the other two functions are held to tables. FormatShortestFixed must in addition give text
 * that reads back to the same double, down to the smallest one.
 */
#include "data/values/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace feldwerk::data::numtext {
namespace {

// What the contract names: printf's %G in the C locale (the tests run in it).
std::string PrintfGeneral(double value, int precision) {
    // With at most 17 digits, as used here, %G needs a sign, a point and a short exponent besides,
    // so the buffer cannot truncate the text.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", precision, value);
    return buffer;
}

// The exponent form begins when the decimal exponent reaches the precision: at 15 digits
// 999999999999999 is still written out, while 1e15 has exponent 15 and becomes "1E+15".
TEST(NumberTextTest, FormatGeneralWritesAsPrintfDoes) {
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {12345.0, 15, "12345"},
        {-12345.0, 15, "-12345"},
        {999999999999999.0, 15, "999999999999999"},
        {1e15, 15, "1E+15"},
        {-1e15, 15, "-1E+15"},
        {1234567.0, 7, "1234567"},
        {12345678.0, 7, "1.234568E+07"},
        {0.5, 15, "0.5"},
        {12.5, 15, "12.5"},
        {1e-5, 15, "1E-05"},
        {-0.0, 15, "0"},
        {0.1 + 0.2, 15, "0.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatGeneral(c.value, c.precision, '.'), c.text);
        if (c.value != 0.0) {  // printf writes -0 as "-0"
            EXPECT_EQ(PrintfGeneral(c.value, c.precision), c.text);
        }
    }
    EXPECT_EQ(FormatGeneral(12.5, 15, ','), "12,5");
}

TEST(NumberTextTest, FormatGeneralAgreesWithPrintfForWholeNumbersAndOthers) {
    // The fixed seed repeats the same values on every run with the same library, so a failure can
    // be reproduced.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> exponent(0, 17);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int mismatches = 0;
    for (int i = 0; i < 20000; ++i) {
        const double scale = std::pow(10.0, exponent(random));
        const double whole = std::trunc(unit(random) * scale);
        // Takes a whole number, the half beside it and the next double towards zero, which often
        // has to round back to the whole number.
        for (double value : {whole, whole + 0.5, std::nextafter(whole, 0.0)}) {
            // Zero is left out because printf keeps its sign and FormatGeneral does not.
            if (value == 0.0) continue;
            for (int precision : {7, 15}) {
                // The counter rises only on a mismatch, and only the first five are printed, so a
                // broad failure does not flood the output.
                if (FormatGeneral(value, precision, '.') != PrintfGeneral(value, precision) &&
                    ++mismatches <= 5) {
                    ADD_FAILURE() << PrintfGeneral(value, 17) << " at precision " << precision;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Comma and point both separate the fraction, and one side of it may be empty but not both. Zeros
// are kept, as in "0100", and the digits stay text, so their number is not limited by an integer
// type.
TEST(NumberTextTest, ParseDecimalSplitsSignDigitsAndFraction) {
    const struct {
        const char* text;
        std::optional<DecimalParts> parts;
    } cases[] = {
        {"12,5", DecimalParts{false, "12", "5"}},
        {"-0.0100", DecimalParts{true, "0", "0100"}},
        {"+7", DecimalParts{false, "7", ""}},
        {".5", DecimalParts{false, "", "5"}},
        {"5.", DecimalParts{false, "5", ""}},
        {"123456789012345678901234567890",
         DecimalParts{false, "123456789012345678901234567890", ""}},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e5", std::nullopt},
        {" 1", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parts = ParseDecimal(c.text);
        ASSERT_EQ(parts.has_value(), c.parts.has_value());
        if (!parts) continue;
        EXPECT_EQ(parts->negative, c.parts->negative);
        EXPECT_EQ(parts->intDigits, c.parts->intDigits);
        EXPECT_EQ(parts->fracDigits, c.parts->fracDigits);
    }
}

TEST(NumberTextTest, FormatShortestFixedNeverUsesAnExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1 + 0.2 - 0.3, "0.00000000000000005551115123125783"},
        {1e20, "100000000000000000000"},
        {-2.5, "-2.5"},
        {0.0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatShortestFixed(c.value), c.text) << c.value;
    // The smallest double still reads back: 323 zeros after the point, then its digit.
    const std::string tiny = FormatShortestFixed(5e-324);
    // The leading "0.", 323 zeros and the digit 5.
    EXPECT_EQ(tiny.size(), 2u + 323u + 1u);
    double back = 0;
    // The result code is not needed: if nothing can be read, back stays 0 and the comparison
    // fails.
    std::from_chars(tiny.data(), tiny.data() + tiny.size(), back);
    EXPECT_EQ(back, 5e-324);
}

}  // namespace
}  // namespace feldwerk::data::numtext
