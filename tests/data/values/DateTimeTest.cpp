/*
 * Checks the conversion of OLE dates, doubles that count days from 1899-12-30, to and from civil
 * fields, ISO text, German text and Julian days. Hand-written tables fix the results at rounding
 * edges, on negative days and at both ends of the range. For sweeps too large to tabulate, a
 * second, plainer implementation in namespace reference answers the same input, and SameDate and
 * ReadsAsTheReference compare the two bit by bit. Where agreement alone could hide a shared
 * mistake, a count of accepted texts or an explicit validity flag is checked as well. The tests
 * share constants and pure helpers but no changing state, so their order does not matter.
 */
#include "data/values/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace feldwerk::data {
namespace {

// One second as a fraction of a day. It has no exact binary form, so values built from it are
// compared within a tolerance, or after rounding to the second or millisecond.
constexpr double kSecond = 1.0 / 86400.0;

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

// Each row is checked in both directions and then once more through the converted value. The day
// number is compared within 1e-9 days, about 0.09 milliseconds, because 86399.0 * kSecond and the
// converter's own arithmetic may differ in the last bits.
TEST(DateTimeTest, CivilAndOleDatesConvertBothWays) {
    for (const auto& c : kExactDates) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(CivilFromDate(Date{c.days}), c.civil);
        const auto date = DateFromCivil(c.civil);
        // Ends the test on an empty result, since the lines below dereference it.
        ASSERT_TRUE(date.has_value());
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

// Conversion and validation treat a date outside the range differently: CivilFromDate moves it to
// the nearest end, while IsValidOleDate reports it. A caller that must tell a real year-100 date
// from a clamped one has to ask IsValidOleDate.
TEST(DateTimeTest, DatesOutsideTheRangeAreClampedAndFlagged) {
    EXPECT_EQ(CivilFromDate(Date{-1e12}), (CivilTime{100, 1, 1, 0, 0, 0}));
    EXPECT_EQ(CivilFromDate(Date{1e12}), (CivilTime{9999, 12, 31, 23, 59, 59}));
    // NaN lies beyond neither end, so it is not clamped to one but gives the default civil time.
    EXPECT_EQ(CivilFromDate(Date{std::nan("")}), CivilTime{});

    // The valid values form an open interval. -657434.99 is still the first day, 0100-01-01, late
    // in the evening, because the fraction is a time of day; -657435.0 would be the day before. In
    // the same way 2958465.99 is late on 9999-12-31 and 2958466.0 is one day too far.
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

// Every row breaks one field only and leaves the others valid, so a range check that goes missing
// lets its own row through. 1900 is divisible by 100 but not by 400 and therefore has no 29
// February.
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
    // 2000 is divisible by 400 and is a leap year, which also shows that the function does not
    // simply refuse every 29 February of a century year.
    EXPECT_TRUE(DateFromCivil({2000, 2, 29, 0, 0, 0}).has_value());
}

// All these dates fall on whole seconds, so no fraction is written. Years below 1000 are padded to
// four digits, as ParseIsoDate expects them.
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

// A fraction of a second is stored to the millisecond and read back as the
// same date, on both sides of 1899 and at the ends of the range; the time
// shown and compared stays the nearest second.
TEST(DateTimeTest, MillisecondsAreStoredAndReadBackExactly) {
    const struct {
        CivilTime civil;
        const char* text;
        // What CivilFromDate gives for the same date. 10:00:00.500 rounds up to 10:00:01 and
        // 10:00:00.499 down to 10:00:00; 23:59:59.999 becomes midnight of the next day, except on
        // 9999-12-31, which has no next day in the range.
        CivilTime shown;
    } cases[] = {
        {{2020, 1, 1, 10, 0, 0, 500}, "2020-01-01 10:00:00.500", {2020, 1, 1, 10, 0, 1}},
        {{2020, 1, 1, 10, 0, 0, 499}, "2020-01-01 10:00:00.499", {2020, 1, 1, 10, 0, 0}},
        {{2020, 1, 1, 10, 0, 0, 1}, "2020-01-01 10:00:00.001", {2020, 1, 1, 10, 0, 0}},
        {{2020, 1, 1, 23, 59, 59, 999}, "2020-01-01 23:59:59.999", {2020, 1, 2, 0, 0, 0}},
        {{2020, 1, 1, 10, 0, 0, 0}, "2020-01-01 10:00:00", {2020, 1, 1, 10, 0, 0}},
        {{1899, 12, 29, 6, 0, 0, 250}, "1899-12-29 06:00:00.250", {1899, 12, 29, 6, 0, 0}},
        {{1899, 12, 29, 23, 59, 59, 500}, "1899-12-29 23:59:59.500", {1899, 12, 30, 0, 0, 0}},
        {{100, 1, 1, 0, 0, 0, 1}, "0100-01-01 00:00:00.001", {100, 1, 1, 0, 0, 0}},
        {{9999, 12, 31, 23, 59, 59, 999}, "9999-12-31 23:59:59.999", {9999, 12, 31, 23, 59, 59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = DateFromCivil(c.civil);
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(FormatIsoDate(*date), c.text);
        EXPECT_EQ(CivilFromDateInMilliseconds(*date), c.civil);
        EXPECT_EQ(CivilFromDate(*date), c.shown);
        const auto read = ParseIsoDate(c.text);
        ASSERT_TRUE(read.has_value());
        // Compares the bit patterns, as == would accept 0.0 and -0.0 as the same date and a
        // tolerance would hide a last-bit difference between the two ways of making the date.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read->days),
                  std::bit_cast<std::uint64_t>(date->days));
    }
    // Every millisecond of a second, both sides of 1899.
    for (int year : {1850, 2020}) {
        for (int ms = 0; ms < 1000; ++ms) {
            const auto date = DateFromCivil({year, 6, 15, 12, 30, 45, ms});
            ASSERT_TRUE(date.has_value());
            // Goes through the text, so the writer and the reader must both keep the millisecond.
            // The comparison is exact: a date that passes once through its text is unchanged.
            const auto read = ParseIsoDate(FormatIsoDate(*date));
            ASSERT_TRUE(read.has_value()) << FormatIsoDate(*date);
            ASSERT_EQ(read->days, date->days) << FormatIsoDate(*date);
        }
    }
    // Fractions of other lengths are kept to the nearest millisecond.
    const struct {
        const char* text;
        const char* stored;
    } fractions[] = {
        {"2020-01-01 10:00:00.5", "2020-01-01 10:00:00.500"},
        {"2020-01-01T10:00:00.25Z", "2020-01-01 10:00:00.250"},
        {"2020-01-01 10:00:00.1234", "2020-01-01 10:00:00.123"},
        {"2020-01-01 10:00:00.1235", "2020-01-01 10:00:00.124"},
        {"2020-01-01 10:00:00.000", "2020-01-01 10:00:00"},
        {"2020-01-01 23:59:59.9996", "2020-01-02 00:00:00"},
        {"9999-12-31 23:59:59.9999", "9999-12-31 23:59:59.999"},
    };
    // The fourth decimal decides the rounding: .1234 stays at 123 milliseconds and .1235 goes to
    // 124. Rounding .9996 gives a full second, which carries through 23:59:59 into the next day.
    // On 9999-12-31 there is nowhere to carry to, so .9999 stays at .999.
    for (const auto& f : fractions) {
        const auto read = ParseIsoDate(f.text);
        ASSERT_TRUE(read.has_value()) << f.text;
        EXPECT_EQ(FormatIsoDate(*read), f.stored) << f.text;
    }
    // Out-of-range milliseconds are refused like any other field; 1000 is not carried into the
    // seconds.
    EXPECT_FALSE(DateFromCivil({2020, 1, 1, 10, 0, 0, 1000}).has_value());
    EXPECT_FALSE(DateFromCivil({2020, 1, 1, 10, 0, 0, -1}).has_value());
}

TEST(DateTimeTest, AddSecondsMovesAlongTheTimeLine) {
    // Dereferences the result unchecked, so it may be called only with valid civil times, as
    // below.
    const auto at = [](CivilTime t) { return *DateFromCivil(t); };
    EXPECT_EQ(CivilFromDateInMilliseconds(AddSeconds(at({2020, 1, 1, 10, 0, 0, 500}), 1)),
              (CivilTime{2020, 1, 1, 10, 0, 1, 500}));
    EXPECT_EQ(CivilFromDateInMilliseconds(AddSeconds(at({2020, 1, 1, 0, 0, 0, 500}), -1)),
              (CivilTime{2019, 12, 31, 23, 59, 59, 500}));
    // Before 1899 the fraction counts forward, and so does the shift.
    EXPECT_EQ(CivilFromDateInMilliseconds(AddSeconds(at({1899, 12, 29, 6, 0, 0}), 1)),
              (CivilTime{1899, 12, 29, 6, 0, 1}));
    // 1899-12-30 00:00:00 is 0.0, but one second earlier is not -1/86400: that value would read as
    // 00:00:01 of the same day. The right result is day -1 with the fraction 86399/86400, about
    // -1.99998843.
    EXPECT_EQ(CivilFromDateInMilliseconds(AddSeconds(at({1899, 12, 30, 0, 0, 0}), -1)),
              (CivilTime{1899, 12, 29, 23, 59, 59}));
    // A shift beyond the range stops at its end. At the top that is the last millisecond,
    // 23:59:59.999, and not the last whole second; at the bottom it is the first instant of the
    // year 100.
    EXPECT_EQ(CivilFromDateInMilliseconds(AddSeconds(at({9999, 12, 31, 23, 59, 59}), 5)),
              (CivilTime{9999, 12, 31, 23, 59, 59, 999}));
    EXPECT_EQ(CivilFromDateInMilliseconds(AddSeconds(at({100, 1, 1, 0, 0, 0}), -5)),
              (CivilTime{100, 1, 1, 0, 0, 0}));
}

// The expected values are compared through CivilFromDate and so are rounded to the second:
// 12:34:56.500 shows as 12:34:57 although the parsed date keeps the half second. Seconds, fraction
// and "Z" may each be left out.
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
    // Exact equality holds here because 06:00 is a quarter of a day, which a double stores without
    // rounding. The day is -1 and the quarter is subtracted from it.
    EXPECT_EQ(ParseIsoDate("1899-12-29 06:00:00")->days, -1.25);
}

// The form has fixed widths: no missing leading zeros, no blanks at either end, no hour without
// minutes, no point without digits, and no zone but a single "Z". "2024-02-30" and "0099-12-31"
// have the right shape and fail on their fields.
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

// The ISO reader as it was before the stored forms were read eight characters
// at a time, keeping fractions to the millisecond: every result of the
// current one must be bit for bit the same.
namespace reference {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kMillisPerDay = kSecondsPerDay * 1000;

// Counts the days since 1970-01-01 in the proleptic Gregorian calendar. Years start in March,
// which puts the leap day last and keeps it out of the month arithmetic. For 1970-01-01 the year
// becomes 1969: era 4, year of era 369, day of year 306, day of era 369 * 365 + 92 - 3 + 306 =
// 135080, and 4 * 146097 + 135080 - 719468 = 0.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are shifted first to round down: -1 gives
    // era -1 and then year 399 of that era, never a negative remainder, which the unsigned cast
    // below could not hold.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // The months from March on repeat the lengths 31, 30, 31, 30, 31, together 153 days in five
    // months. The formula gives the days before each one: 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Subtracted from a count since 1970 to get an OLE day number.
constexpr std::int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);
// The last millisecond of 9999-12-31 on the linear scale, the highest value that rounding up may
// reach.
constexpr std::int64_t kLastMilli =
    (DaysFromCivil(9999, 12, 31) - kOleEpoch + 1) * kMillisPerDay - 1;

// Rounds down where C++ would truncate. One millisecond before the epoch must belong to day -1
// with 86399999 milliseconds gone, not to day 0 with a negative time.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Turns linear time into the OLE form, in which the fraction is a time of day on both sides of
// zero. For -64800000 milliseconds, three quarters of a day before the epoch, the day is -1 and
// the time 21600000 milliseconds or 0.25, which gives -1.25 and not -0.75.
Date DateFromLinearMillis(std::int64_t ms) {
    const std::int64_t day = FloorDiv(ms, kMillisPerDay);
    // The quotient is rounded once and the sum below once. Adding up hours, minutes and seconds as
    // fractions instead could change the last bit, which the comparisons here would report.
    const double time =
        static_cast<double>(ms - day * kMillisPerDay) / static_cast<double>(kMillisPerDay);
    const auto whole = static_cast<double>(day);
    return Date{day >= 0 ? whole + time : whole - time};
}

// Only for dates DateFromCivil made: within the range, whole milliseconds.
std::int64_t LinearMillis(Date d) {
    // The inverse of DateFromLinearMillis. Truncation, not rounding down, separates the parts:
    // -1.25 gives day -1 and time 0.25, hence -86400000 + 21600000 = -64800000. llround then
    // removes the small error left in the stored fraction.
    const double whole = std::trunc(d.days);
    const double time = std::fabs(d.days - whole);
    return static_cast<std::int64_t>(whole) * kMillisPerDay +
           std::llround(time * static_cast<double>(kMillisPerDay));
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

std::optional<Date> DateFromCivil(const CivilTime& t) {
    // The month must be checked before the day, because DaysInMonth uses it as an array index and
    // relies on a value from 1 to 12.
    if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59 || t.millisecond < 0 ||
        t.millisecond > 999) {
        return std::nullopt;
    }
    const std::int64_t day =
        DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) -
        kOleEpoch;
    // The time of day is computed in int and is at most 86399000 before the milliseconds are
    // added, so it fits; the day count is already 64 bits wide.
    return DateFromLinearMillis(day * kMillisPerDay +
                                (t.hour * 3600 + t.minute * 60 + t.second) * 1000 + t.millisecond);
}

// Reads exactly count digits and moves pos only on success; on failure, value may hold a partial
// number. pos must not exceed the size, or the unsigned subtraction would wrap and pass the length
// check.
bool ReadDigits(std::string_view s, std::size_t& pos, int count, int& value) {
    if (s.size() - pos < static_cast<std::size_t>(count)) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

// Steps over c if it comes next. On failure pos stays where it is, so the same call serves for
// required characters, alternatives and optional parts.
bool Expect(std::string_view s, std::size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// Reads the date, then optionally hours and minutes, seconds, a fraction and "Z". Only the shape
// is checked on the way; whether the fields make a date is left to DateFromCivil at the end.
std::optional<Date> ParseIsoDate(std::string_view text) {
    CivilTime t{};
    std::size_t pos = 0;
    if (!ReadDigits(text, pos, 4, t.year) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, t.month) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, t.day)) {
        return std::nullopt;
    }
    bool roundUp = false;
    // A bare date is complete here and means midnight. Anything after it must start a time, so
    // "2004-02-01Z" is refused.
    if (pos < text.size()) {
        if (!Expect(text, pos, ' ') && !Expect(text, pos, 'T')) return std::nullopt;
        if (!ReadDigits(text, pos, 2, t.hour) || !Expect(text, pos, ':') ||
            !ReadDigits(text, pos, 2, t.minute)) {
            return std::nullopt;
        }
        if (Expect(text, pos, ':')) {
            if (!ReadDigits(text, pos, 2, t.second)) return std::nullopt;
            if (Expect(text, pos, '.')) {
                // The fraction's digits, padded to four: three are kept, the fourth rounds.
                std::string digits;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
                    digits += text[pos++];
                if (digits.empty()) return std::nullopt;
                // ".5" becomes "5000", which is 500 milliseconds without rounding; ".1235" gives
                // 123 and rounds up. Digits beyond the fourth have no effect, and stoi sees only
                // three, so a fraction of any length cannot overflow it.
                digits.resize(std::max<std::size_t>(digits.size(), 4), '0');
                t.millisecond = std::stoi(digits.substr(0, 3));
                roundUp = digits[3] >= '5';
            }
        }
        // The result is not needed, as "Z" is optional; whatever is still left is refused by the
        // next line.
        Expect(text, pos, 'Z');
        if (pos != text.size()) return std::nullopt;
    }
    // Qualified because argument-dependent lookup through CivilTime can also find the
    // DateFromCivil under test, which would make a plain call ambiguous.
    const std::optional<Date> date = reference::DateFromCivil(t);
    if (!date || !roundUp) return date;
    // Rounding up on the linear scale carries through seconds, days and the epoch alike:
    // 1899-12-29 23:59:59.9999 is millisecond -1 and becomes 0. The last millisecond of the range
    // stays as it is.
    const std::int64_t ms = LinearMillis(*date);
    return DateFromLinearMillis(ms < kLastMilli ? ms + 1 : ms);
}

}  // namespace reference

// Both refuse, or both give the very same double.
::testing::AssertionResult SameDate(const std::optional<Date>& actual,
                                    const std::optional<Date>& expected) {
    // Acceptance is compared first, so that below either both dates exist or neither does.
    if (actual.has_value() != expected.has_value()) {
        return ::testing::AssertionFailure()
               << (actual ? "accepted" : "refused") << ", the reference "
               << (expected ? "accepts" : "refuses");
    }
    if (actual && std::bit_cast<std::uint64_t>(actual->days) !=
                      std::bit_cast<std::uint64_t>(expected->days)) {
        return ::testing::AssertionFailure() << actual->days << " instead of " << expected->days;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadsAsTheReference(std::string_view text) {
    auto result = SameDate(ParseIsoDate(text), reference::ParseIsoDate(text));
    if (!result) result << " for \"" << std::string(text) << "\"";
    return result;
}

// "YYYY-MM-DD HH:MM:SS" of any fields, two digits each but the year's four.
struct IsoText {
    // Exactly the characters of the full form with no terminating NUL, so the text must be passed
    // on with a length and not as a C string.
    char text[19];
    IsoText(int y, int m, int d, int h, int mi, int s, char between = ' ') {
        auto put = [this](int at, int value, int width) {
            // Writes from the right, so short values get leading zeros: 7 in two places becomes
            // "07". Values must not be negative, and a value too long for its width would lose its
            // leading digits.
            for (int i = width - 1; i >= 0; --i, value /= 10) text[at + i] = char('0' + value % 10);
        };
        put(0, y, 4);
        text[4] = '-';
        put(5, m, 2);
        text[7] = '-';
        put(8, d, 2);
        text[10] = between;
        put(11, h, 2);
        text[13] = ':';
        put(14, mi, 2);
        text[16] = ':';
        put(17, s, 2);
    }
    // Both views point into this object and must not outlive it.
    std::string_view Full() const { return {text, 19}; }
    std::string_view DateOnly() const { return {text, 10}; }
};

TEST(DateTimeTest, EveryDayReadsAsTheReferenceDoes) {
    // Times at the edges of a day and of its halves, taken in turn.
    const int times[][3] = {{0, 0, 0},    {23, 59, 59}, {0, 0, 1},  {12, 0, 0},
                            {11, 59, 59}, {1, 1, 0},    {23, 0, 59}};
    // Comparing with the reference would miss a mistake that both readers share, so the accepted
    // texts are counted too. Days -657434 to 2958465, zero included, make 3615900.
    int accepted = 0;
    int turn = 0;
    // The loops run past every limit, with years below 100, months 0 and 13 and days 0 and 32, so
    // refusals are compared as well as dates.
    for (int y = 0; y <= 9999; ++y) {
        for (int m = 0; m <= 13; ++m) {
            for (int d = 0; d <= 32; ++d, ++turn) {
                // The divisors 7, 2 and 3 have no common factor, so within 42 turns every time
                // meets both separators, in date-only and in full texts.
                const int* t = times[turn % 7];
                const IsoText iso(y, m, d, t[0], t[1], t[2], turn % 2 == 0 ? ' ' : 'T');
                const std::string_view text = turn % 3 == 0 ? iso.DateOnly() : iso.Full();
                const std::optional<Date> date = ParseIsoDate(text);
                ASSERT_TRUE(SameDate(date, reference::ParseIsoDate(text))) << text;
                accepted += date.has_value() ? 1 : 0;
            }
        }
    }
    // Every day of the years 100 to 9999 and not one more.
    EXPECT_EQ(accepted, 2958465 + 657434 + 1);
}

TEST(DateTimeTest, EveryTimeOfDayReadsAsTheReferenceDoes) {
    // The epoch and the day before it, where the sign of the day number changes, both ends of the
    // range, a leap day, and an ordinary early date.
    const int dates[][3] = {{1899, 12, 30}, {1899, 12, 29}, {100, 1, 1},
                            {9999, 12, 31}, {2024, 2, 29},  {1900, 1, 1}};
    int accepted = 0;
    for (const auto& date : dates) {
        for (int h = 0; h <= 25; ++h) {
            for (int mi = 0; mi <= 61; ++mi) {
                for (int s : {0, 1, 9, 10, 30, 58, 59, 60, 61, 69, 90, 99}) {
                    for (char between : {' ', 'T'}) {
                        const IsoText iso(date[0], date[1], date[2], h, mi, s, between);
                        ASSERT_TRUE(ReadsAsTheReference(iso.Full()));
                        accepted += ParseIsoDate(iso.Full()).has_value() ? 1 : 0;
                    }
                }
            }
        }
    }
    EXPECT_EQ(accepted, 6 * 24 * 60 * 7 * 2);  // seven of the seconds above are valid
}

TEST(DateTimeTest, DamagedTextsAreRefusedAsByTheReference) {
    const std::string bases[] = {"2004-02-01 13:45:10", "2004-02-01T13:45:10", "2004-02-01",
                                 "0100-01-01 00:00:00", "9999-12-31 23:59:59"};
    for (const std::string& base : bases) {
        // Every place replaced by every byte.
        for (std::size_t at = 0; at < base.size(); ++at) {
            for (int c = 0; c < 256; ++c) {
                std::string text = base;
                // Where char is signed, values from 128 on become negative here, and the readers
                // must refuse them all the same.
                text[at] = static_cast<char>(c);
                ASSERT_TRUE(ReadsAsTheReference(text));
            }
        }
        // Cut short, and lengthened by a character that may or may not belong.
        for (std::size_t n = 0; n < base.size(); ++n) {
            // Some cuts leave a valid text: ten characters are a bare date and sixteen a time
            // without seconds. The test therefore asks for agreement and not for refusal.
            ASSERT_TRUE(ReadsAsTheReference(std::string_view(base).substr(0, n)));
        }
        // The length is given because the characters include NUL, at which a view made from the
        // bare literal would end.
        for (char c : std::string_view("0 Z.:-T\0", 9)) {
            ASSERT_TRUE(ReadsAsTheReference(base + c));
            ASSERT_TRUE(ReadsAsTheReference(c + base));
        }
    }
    // The separators swapped for one another.
    const char* swapped[] = {"2004-02-01:13:45:10", "2004:02-01 13:45:10", "2004-02-01 13-45:10",
                             "2004-02 01 13:45:10", "2004-02-01 13:45 10", "2004-02-01t13:45:10",
                             "2004-02-0113:45:10 ", "20040-2-01 13:45:10", "2004-02-01  3:45:10"};
    // Agreement is not enough here: all of these texts must be refused.
    for (const char* text : swapped) {
        EXPECT_TRUE(ReadsAsTheReference(text));
        EXPECT_FALSE(ParseIsoDate(text).has_value()) << text;
    }
}

TEST(DateTimeTest, TheOtherIsoFormsReadAsTheReferenceDoes) {
    // Minutes only, with "Z", with fractions that round up or down, across
    // the range and over the day's last second into the next day.
    const char* tails[] = {"",        "Z",     ".4",        ".5",    ".9Z",     ".49999",
                           ".50000Z", "Z.",    ".123",      ".9996", ".99949Z", ".0005",
                           ".999",    ".1234", ".99999999", ".",     ".12x",    ".250Z"};
    int turn = 0;
    // Starts at 99, one year below the range. The months are 1, 6 and 11, so day 31 is valid in
    // January only and the other two must refuse it.
    for (int y = 99; y <= 9999; y += 7) {
        for (int m = 1; m <= 12; m += 5) {
            for (int d : {1, 28, 29, 31}) {
                const bool lastSecond = turn % 2 == 0;
                const IsoText iso(y, m, d, lastSecond ? 23 : 9, lastSecond ? 59 : 8,
                                  lastSecond ? 59 : 7, turn % 3 == 0 ? 'T' : ' ');
                // The first sixteen characters, "YYYY-MM-DD HH:MM".
                const std::string minutes(iso.text, 16);
                ASSERT_TRUE(ReadsAsTheReference(minutes));
                ASSERT_TRUE(ReadsAsTheReference(minutes + "Z"));
                ASSERT_TRUE(
                    ReadsAsTheReference(std::string(iso.Full()) + tails[turn % std::size(tails)]));
                ++turn;
            }
        }
    }
}

TEST(DateTimeTest, CivilFieldsConvertAsTheReferenceDoes) {
    // The first two times are valid; each of the others puts one field just outside its range.
    const int times[][3] = {{0, 0, 0},  {23, 59, 59}, {-1, 0, 0}, {0, -1, 0},
                            {0, 0, -1}, {24, 0, 0},   {0, 60, 0}, {0, 0, 60}};
    // Calls the converter directly, as negative fields cannot be written in the ISO text.
    for (int y : {-400, -1, 0, 1, 99, 100, 101, 1600, 1899, 1900, 2000, 2024, 9999, 10000}) {
        for (int m = -1; m <= 14; ++m) {
            for (int d = -1; d <= 33; ++d) {
                for (const auto& t : times) {
                    const CivilTime c{y, m, d, t[0], t[1], t[2]};
                    ASSERT_TRUE(SameDate(DateFromCivil(c), reference::DateFromCivil(c)))
                        << y << "-" << m << "-" << d << " " << t[0] << ":" << t[1] << ":" << t[2];
                }
            }
        }
    }
}

// The stored form "YYYY-MM-DD HH:MM:SS" is read on a shorter way; written
// with "T" it takes the general one, which must give the same.
std::optional<Date> ReadTheGeneralWay(std::string text) {
    // Changes only a text of the stored length with a space in the separator's place. The two
    // separators mean the same, so the expected date stays the same; any other text is passed on
    // as it is.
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
        // Two ways that fail alike would still agree, so the table says which texts are valid.
        EXPECT_EQ(ParseIsoDate(c.text).has_value(), c.valid);
        EXPECT_EQ(ParseIsoDate(c.text), ReadTheGeneralWay(c.text));
    }
    // Every place of a stored date text replaced by characters around the digits.
    const std::string base = "2004-02-01 13:45:10";
    for (std::size_t at = 0; at < base.size(); ++at) {
        // "/" and ":" are the characters just before "0" and just after "9", where a digit check
        // that is off by one would let them in.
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
        // Spreads the times of day over the sampled days. The product reaches about 2.3e10, which
        // needs 64 bits.
        const std::int64_t second = (day * 7919) % 86400;
        const double days = day >= 0 ? day + second * kSecond : day - second * kSecond;
        const Date d{days};
        SCOPED_TRACE(FormatIsoDate(d));
        const auto german = ParseGermanDate(FormatGermanDate(d));
        const auto iso = ParseIsoDate(FormatIsoDate(d));
        ASSERT_TRUE(german.has_value());
        ASSERT_TRUE(iso.has_value());
        // The German text is compared by its civil time to the second, the ISO text by day number
        // within 1e-9 days.
        EXPECT_EQ(CivilFromDate(*german), CivilFromDate(d));
        EXPECT_NEAR(iso->days, days, 1e-9);
        ++checked;
    }
    // The step of 9973 days gives 363 samples; the bound fails if the loop ever runs empty or
    // nearly so.
    EXPECT_GT(checked, 300);
}

TEST(DateTimeTest, JulianDaysBecomeOleDates) {
    const struct {
        // Julian days begin at noon, so the OLE epoch, a midnight, is 2415018.5. For 2415017.75
        // the linear difference is -0.75, which is 06:00 on day -1 and is therefore stored as
        // -1.25.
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
    // Doubles of this size lie about 4.7e-10 days or 40 microseconds apart, so rounding to the
    // millisecond gives the whole second and no fraction is written.
    EXPECT_EQ(FormatIsoDate(DateFromJulianDay(2460437.0242592595)), "2024-05-06 12:34:56");
    // A Julian day far out of range is not pulled to a valid date; it stays recognisable as
    // invalid.
    EXPECT_FALSE(IsValidOleDate(DateFromJulianDay(1e300)));
}

}  // namespace
}  // namespace feldwerk::data
