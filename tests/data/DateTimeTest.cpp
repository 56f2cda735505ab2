/*
 * Checks the conversions between a day count held in a double, calendar fields and date texts.
 * Tables pair a raw count or a text with the expected fields, and CivilFromDate is the common
 * yardstick for parsed dates, since it rounds away tiny differences between doubles. Other tests
 * compare two routes to one result, such as a date written out and read back, or the stored text
 * form against its "T" spelling.
 */
#include "data/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace feldwerk::data {
namespace {

// 1/86400 has no exact binary form, so counts built from it are compared with a tolerance or after
// rounding to fields.
constexpr double kSecond = 1.0 / 86400.0;

// One moment in both forms. The whole part of days picks the day, counted from 30.12.1899, and the
// size of the fraction gives the time, also below zero: -1.25 is day -1 plus a quarter day, so
// 29.12.1899 06:00.
struct CivilCase {
    double days;
    CivilTime civil;
};

// Dates whose civil time is exact, so both directions must give these values.
const CivilCase kExactDates[] = {
    {0.0, {1899, 12, 30, 0, 0, 0}},
    {1.0, {1899, 12, 31, 0, 0, 0}},
    {2.0, {1900, 1, 1, 0, 0, 0}},
    {60.0, {1900, 2, 28, 0, 0, 0}},
    {61.0, {1900, 3, 1, 0, 0, 0}},  // no 29.02.1900 on the OLE calendar
    {36526.5, {2000, 1, 1, 12, 0, 0}},
    {45351.75, {2024, 2, 29, 18, 0, 0}},
    {0.25, {1899, 12, 30, 6, 0, 0}},
    {-1.0, {1899, 12, 29, 0, 0, 0}},
    {-1.25, {1899, 12, 29, 6, 0, 0}},  // the fraction counts forward from midnight
    {-1.75, {1899, 12, 29, 18, 0, 0}},
    {-115869.5, {1582, 10, 4, 12, 0, 0}},  // proleptic: no Julian calendar switch
    {-657434.0, {100, 1, 1, 0, 0, 0}},
    {2958465.0 + 86399.0 * kSecond, {9999, 12, 31, 23, 59, 59}},
};

TEST(DateTimeTest, CivilAndOleDatesConvertBothWays) {
    for (const auto& c : kExactDates) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(CivilFromDate(Date{c.days}), c.civil);
        const auto date = DateFromCivil(c.civil);
        ASSERT_TRUE(date.has_value());
        // 1e-9 of a day is about 86 microseconds. Near the year 9999 neighbouring doubles are
        // already about 4.7e-10 apart, so a much tighter bound could fail there.
        EXPECT_NEAR(date->days, c.days, 1e-9);
        EXPECT_EQ(CivilFromDate(*date), c.civil);
    }
}

TEST(DateTimeTest, CivilTimeRoundsToTheNearestSecond) {
    const CivilCase cases[] = {
        {0.4 * kSecond, {1899, 12, 30, 0, 0, 0}},
        {0.6 * kSecond, {1899, 12, 30, 0, 0, 1}},
        {1.0 - 0.4 * kSecond, {1899, 12, 31, 0, 0, 0}},           // carries into the next day
        {-1.0 - (1.0 - 0.4 * kSecond), {1899, 12, 30, 0, 0, 0}},  // and from a negative day
        {-(1.0 - 0.4 * kSecond), {1899, 12, 31, 0, 0, 0}},
        {2958465.0 + 1.0 - 0.1 * kSecond, {9999, 12, 31, 23, 59, 59}},  // never past 9999
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(CivilFromDate(Date{c.days}), c.civil);
    }
}

// Counts out of range take the nearer limit, while NaN gives a default CivilTime. The fields alone
// cannot show that a date was clamped; IsValidOleDate tells.
TEST(DateTimeTest, DatesOutsideTheRangeAreClampedAndFlagged) {
    EXPECT_EQ(CivilFromDate(Date{-1e12}), (CivilTime{100, 1, 1, 0, 0, 0}));
    EXPECT_EQ(CivilFromDate(Date{1e12}), (CivilTime{9999, 12, 31, 23, 59, 59}));
    EXPECT_EQ(CivilFromDate(Date{std::nan("")}), CivilTime{});

    // The first and last day count in full: -657434.99 is still 01.01.0100, late in the evening,
    // while -657435.0 is the day before.
    const struct {
        double days;
        bool valid;
    } cases[] = {
        {0.0, true},        {-657434.99, true},    {-657435.0, false}, {2958465.99, true},
        {2958466.0, false}, {std::nan(""), false}, {HUGE_VAL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(IsValidOleDate(Date{c.days}), c.valid);
    }
}

// DateFromCivil neither carries nor clamps: month 13 or second 60 gives no date instead of moving
// on to the next year or minute.
TEST(DateTimeTest, InvalidCivilFieldsAreRefused) {
    const CivilTime cases[] = {
        {1900, 2, 29, 0, 0, 0}, {2023, 2, 29, 0, 0, 0}, {2024, 4, 31, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},  {2024, 1, 0, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, 60},
        {2024, 1, 1, -1, 0, 0}, {99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour
                                        << ":" << c.minute << ":" << c.second);
        EXPECT_FALSE(DateFromCivil(c).has_value());
    }
    // 2000 is divisible by 400 and so a leap year, unlike 1900 in the first case.
    EXPECT_TRUE(DateFromCivil({2000, 2, 29, 0, 0, 0}).has_value());
}

// The year is padded to four digits, the width that ParseIsoDate demands.
TEST(DateTimeTest, FormatsIsoText) {
    const struct {
        double days;
        const char* text;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {36526.5, "2000-01-01 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {-657434.0, "0100-01-01 00:00:00"},
        {2958465.0 + 86399.0 * kSecond, "9999-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatIsoDate(Date{c.days}), c.text);
    }
}

// Fractions of a second show up as rounding: 56.4 stays 56, 56.500 becomes 57, and 59.9 at the end
// of 2024 carries into 2025. At the end of 9999 the result stays at 23:59:59.
TEST(DateTimeTest, ParsesIsoText) {
    const struct {
        const char* text;
        CivilTime civil;
    } cases[] = {
        {"2024-05-06", {2024, 5, 6, 0, 0, 0}},
        {"2024-05-06 12:34", {2024, 5, 6, 12, 34, 0}},
        {"2024-05-06T12:34:56", {2024, 5, 6, 12, 34, 56}},
        {"2024-05-06 12:34:56.4", {2024, 5, 6, 12, 34, 56}},
        {"2024-05-06 12:34:56.500", {2024, 5, 6, 12, 34, 57}},
        {"2024-12-31T23:59:59.9Z", {2025, 1, 1, 0, 0, 0}},
        {"2024-05-06T12:34Z", {2024, 5, 6, 12, 34, 0}},
        {"1899-12-29 06:00:00", {1899, 12, 29, 6, 0, 0}},
        {"0100-01-01 00:00:00", {100, 1, 1, 0, 0, 0}},
        {"9999-12-31 23:59:59.9", {9999, 12, 31, 23, 59, 59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = ParseIsoDate(c.text);
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(CivilFromDate(*date), c.civil);
    }
    // -1.25 is exact in binary, so no tolerance is needed.
    EXPECT_EQ(ParseIsoDate("1899-12-29 06:00:00")->days, -1.25);
}

// Fields have fixed widths, an hour needs its minutes, and blanks at either end are not trimmed.
// "Z" is accepted elsewhere, but an offset such as +01:00 is refused.
TEST(DateTimeTest, RefusesOtherTexts) {
    const char* cases[] = {
        "",
        "2024-5-6",
        "24-05-06",
        "06.05.2024",
        "2024-05-06 ",
        "2024-05-06 1:00",
        "2024-05-06 12",
        "2024-05-06 12:34:5",
        "2024-05-06 12:34:56.",
        "2024-05-06 12:34:56+01:00",
        "2024-05-06x12:34",
        "2024-02-30",
        "2024-05-06 24:00",
        "0099-12-31",
        " 2024-05-06",
        "2024-05-06 12:34:56ZZ",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseIsoDate(text).has_value());
    }
}

// The stored form "YYYY-MM-DD HH:MM:SS" is read on a shorter way; written
// with "T" it takes the general one, which must give the same.
std::optional<Date> ReadTheGeneralWay(std::string text) {
    // The size is tested first, so text[10] exists when it is read. Other texts pass unchanged.
    if (text.size() == 19 && text[10] == ' ') text[10] = 'T';
    return ParseIsoDate(text);
}

TEST(DateTimeTest, TheStoredFormReadsAsEveryOtherForm) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"2004-02-01 13:45:10", true},  {"1899-12-30 00:00:00", true},
        {"1899-12-29 06:00:00", true},  {"0100-01-01 00:00:00", true},
        {"9999-12-31 23:59:59", true},  {"2024-02-29 12:00:00", true},
        {"2023-02-29 12:00:00", false}, {"2004-00-01 13:45:10", false},
        {"2004-13-01 13:45:10", false}, {"2004-02-00 13:45:10", false},
        {"2004-04-31 13:45:10", false}, {"2004-02-01 24:00:00", false},
        {"2004-02-01 13:60:10", false}, {"2004-02-01 13:45:60", false},
        {"0099-12-31 23:59:59", false}, {"2004-02-01 13:45:1x", false},
        {"2004/02/01 13:45:10", false}, {"2004-02-01 13-45-10", false},
        {"+004-02-01 13:45:10", false}, {"2004-02-01 13:45:10Z", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIsoDate(c.text).has_value(), c.valid);
        // Comparing the optionals covers refusals too: two empty ones are equal, an empty one and
        // a date are not.
        EXPECT_EQ(ParseIsoDate(c.text), ReadTheGeneralWay(c.text));
    }
    // Every place of a stored date text replaced by characters around the digits.
    const std::string base = "2004-02-01 13:45:10";
    for (std::size_t at = 0; at < base.size(); ++at) {
        // '/' and ':' are the direct neighbours of '0' and '9' in ASCII and catch digit checks
        // that are off by one; \xFF is negative where char is signed.
        for (char replacement : std::string("/0123456789:;- Ta\x7F\xFF")) {
            std::string text = base;
            text[at] = replacement;
            SCOPED_TRACE(text);
            EXPECT_EQ(ParseIsoDate(text), ReadTheGeneralWay(text));
        }
    }
}

TEST(DateTimeTest, TextFormsReadBackAcrossTheWholeRange) {
    // Whole seconds on days spread over 0100..9999, on both sides of 1899.
    int checked = 0;
    for (std::int64_t day = -657434; day <= 2958465; day += 9973) {
        const std::int64_t second = (day * 7919) % 86400;
        const double days = day >= 0 ? day + second * kSecond : day - second * kSecond;
        const Date d{days};
        SCOPED_TRACE(FormatIsoDate(d));
        const auto german = ParseGermanDate(FormatGermanDate(d));
        const auto iso = ParseIsoDate(FormatIsoDate(d));
        ASSERT_TRUE(german.has_value());
        ASSERT_TRUE(iso.has_value());
        EXPECT_EQ(CivilFromDate(*german), CivilFromDate(d));
        EXPECT_NEAR(iso->days, days, 1e-9);
        ++checked;
    }
    // The loop makes 363 passes. The bound catches a changed range or step that would leave little
    // tested.
    EXPECT_GT(checked, 300);
}

TEST(DateTimeTest, JulianDaysBecomeOleDates) {
    const struct {
        double julianDay;
        double days;
    } cases[] = {
        {2415018.5, 0.0},    {2451544.5, 36526.0},
        {2415017.75, -1.25},  // 29.12.1899 06:00: linear time re-encoded
        {2415018.0, -1.5},   {2460437.0242592595, 45418.0 + (12 * 3600 + 34 * 60 + 56) * kSecond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.julianDay);
        EXPECT_NEAR(DateFromJulianDay(c.julianDay).days, c.days, 1e-9);
    }
    EXPECT_EQ(FormatIsoDate(DateFromJulianDay(2460437.0242592595)), "2024-05-06 12:34:56");
    // A value far out of range still converts; the caller has to ask IsValidOleDate.
    EXPECT_FALSE(IsValidOleDate(DateFromJulianDay(1e300)));
}

}  // namespace
}  // namespace feldwerk::data
