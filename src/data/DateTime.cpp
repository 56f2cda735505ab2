/*
 * Converts dates between OLE day numbers, civil fields, Julian days and ISO or German text.
 * Conversions meet on a line of whole seconds since 30.12.1899, because an OLE number before that
 * day carries its time as a fraction pointing away from zero and cannot be added to directly. The
 * parsers only collect fields and leave range checks to DateFromCivil; the formatters take their
 * fields from CivilFromDate, which clamps instead of failing.
 */
#include "data/DateTime.h"

#include <cmath>
#include <cstdint>

namespace feldwerk::data {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

// Days since 01.01.1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day comes last; January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    // Taking off 399 makes the truncating division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year from 1 March = 0; 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct YearMonthDay {
    int year;
    int month;
    int day;
};

constexpr YearMonthDay CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day count first, so that dividing by 365 gives the right year
    // even on the last day of a leap year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const auto d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const auto m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the March start: January and February go back to the following civil year.
    return {static_cast<int>(y + (m <= 2 ? 1 : 0)), m, d};
}

constexpr std::int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);
static_assert(kOleEpoch == -25569);
constexpr std::int64_t kFirstDay = DaysFromCivil(kMinYear, 1, 1) - kOleEpoch;
constexpr std::int64_t kLastDay = DaysFromCivil(kMaxYear, 12, 31) - kOleEpoch;
static_assert(kFirstDay == -657434 && kLastDay == 2958465);

// Seconds since 30.12.1899 00:00:00 on a linear time line.
constexpr std::int64_t kFirstSecond = kFirstDay * kSecondsPerDay;
constexpr std::int64_t kLastSecond = (kLastDay + 1) * kSecondsPerDay - 1;

// Division rounding down, where C++ rounds towards zero: second -1 belongs to day -1, not day 0,
// so the time left over is not negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// An OLE date on the linear time line. The whole-day part counts days; the
// fraction is the time of that day even when the day part is negative.
std::int64_t LinearSeconds(Date d) {
    const double days = d.days;
    // NaN becomes 30.12.1899 00:00:00; it must be caught here because converting it to an integer
    // is undefined.
    if (std::isnan(days)) return 0;
    // Only a whole day beyond the limit is outside: -657434.5 is still noon on the first day.
    // Clamping here also keeps the integer conversion below in range.
    if (days <= static_cast<double>(kFirstDay - 1)) return kFirstSecond;
    if (days >= static_cast<double>(kLastDay + 1)) return kLastSecond;
    const double whole = std::trunc(days);
    const double time = std::fabs(days - whole);
    // -1.25 gives -86400 + 21600 = -64800, which is 29.12.1899 06:00:00.
    const std::int64_t s = static_cast<std::int64_t>(whole) * kSecondsPerDay +
                           std::llround(time * static_cast<double>(kSecondsPerDay));
    // Rounding can carry the last day's final half second into the next day, hence the second
    // clamp.
    return s < kFirstSecond ? kFirstSecond : (s > kLastSecond ? kLastSecond : s);
}

Date DateFromLinearSeconds(std::int64_t s) {
    const std::int64_t day = FloorDiv(s, kSecondsPerDay);
    const double time =
        static_cast<double>(s - day * kSecondsPerDay) / static_cast<double>(kSecondsPerDay);
    const auto whole = static_cast<double>(day);
    // Subtracts the time for negative days, the reverse of LinearSeconds: -64800 is day -1 with
    // time 0.25 and becomes -1.25.
    return Date{day >= 0 ? whole + time : whole - time};
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, as it indexes the table.
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

void AppendPadded(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

// "HH:MM:SS" of a civil time.
void AppendClock(std::string& out, const CivilTime& c) {
    AppendPadded(out, c.hour, 2);
    out += ':';
    AppendPadded(out, c.minute, 2);
    out += ':';
    AppendPadded(out, c.second, 2);
}

// Reads exactly `count` digits at pos.
bool ReadDigits(std::string_view s, std::size_t& pos, int count, int& value) {
    // Needs pos <= s.size(), or the unsigned subtraction wraps.
    if (s.size() - pos < static_cast<std::size_t>(count)) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // pos moves only on success, while value may already be overwritten on failure.
    pos += count;
    return true;
}

// Leaves pos alone on a mismatch, so that callers can try another character at the same place or
// treat one as optional.
bool Expect(std::string_view s, std::size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// Reads 1 to maxCount digits at pos; returns how many were read (0: none).
int ReadNumber(std::string_view s, std::size_t& pos, int maxCount, int& value) {
    int count = 0;
    value = 0;
    while (count < maxCount && pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos++] - '0');
        ++count;
    }
    return count;
}

// "h:mm" or "h:mm:ss" from pos to the end of s.
bool ReadTime(std::string_view s, std::size_t pos, CivilTime& t) {
    if (ReadNumber(s, pos, 2, t.hour) == 0 || !Expect(s, pos, ':') ||
        ReadNumber(s, pos, 2, t.minute) != 2) {
        return false;
    }
    // Without a second colon t.second keeps the caller's value, so t must come in with its seconds
    // cleared.
    if (Expect(s, pos, ':') && ReadNumber(s, pos, 2, t.second) != 2) return false;
    return pos == s.size();
}

// The fields of exactly "YYYY-MM-DD HH:MM:SS", the form dates are stored in,
// read at their fixed places; nullopt for any other text.
std::optional<CivilTime> ReadStoredForm(std::string_view s) {
    // The length test comes first and makes the fixed positions valid.
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' ||
        s[16] != ':') {
        return std::nullopt;
    }
    bool digits = true;
    auto twoDigits = [&s, &digits](std::size_t at) {
        // Unsigned arithmetic turns characters below '0' into huge numbers, so the one test
        // against 9 catches both sides.
        const unsigned high = static_cast<unsigned char>(s[at]) - unsigned{'0'};
        const unsigned low = static_cast<unsigned char>(s[at + 1]) - unsigned{'0'};
        digits = digits && high <= 9 && low <= 9;
        return static_cast<int>(high * 10 + low);
    };
    CivilTime t;
    t.year = twoDigits(0) * 100 + twoDigits(2);
    t.month = twoDigits(5);
    t.day = twoDigits(8);
    t.hour = twoDigits(11);
    t.minute = twoDigits(14);
    t.second = twoDigits(17);
    if (!digits) return std::nullopt;
    return t;
}

}  // namespace

std::optional<Date> DateFromCivil(const CivilTime& t) {
    // The month is tested before the day because DaysInMonth uses it as an index. 29.02.1900 is
    // refused, 29.02.2000 accepted.
    if (t.year < kMinYear || t.year > kMaxYear || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59) {
        return std::nullopt;
    }
    const std::int64_t day =
        DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) -
        kOleEpoch;
    return DateFromLinearSeconds(day * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second);
}

CivilTime CivilFromDate(Date d) {
    const std::int64_t s = LinearSeconds(d);
    const std::int64_t day = FloorDiv(s, kSecondsPerDay);
    // FloorDiv keeps this within 0 to 86399, also before 1899.
    const auto time = static_cast<int>(s - day * kSecondsPerDay);
    const YearMonthDay ymd = CivilFromDays(day + kOleEpoch);
    return CivilTime{ymd.year, ymd.month, ymd.day, time / 3600, time / 60 % 60, time % 60};
}

bool IsValidOleDate(Date d) noexcept {
    // The limits are a whole day out and exclusive, since -657434.75 is 18:00 on the first valid
    // day.
    return std::isfinite(d.days) && d.days > static_cast<double>(kFirstDay - 1) &&
           d.days < static_cast<double>(kLastDay + 1);
}

std::string FormatIsoDate(Date d) {
    const CivilTime c = CivilFromDate(d);
    std::string out;
    out.reserve(19);
    AppendPadded(out, c.year, 4);
    out += '-';
    AppendPadded(out, c.month, 2);
    out += '-';
    AppendPadded(out, c.day, 2);
    out += ' ';
    AppendClock(out, c);
    return out;
}

std::string FormatGermanDate(Date d) {
    const CivilTime c = CivilFromDate(d);
    std::string out;
    const bool hasTime = c.hour != 0 || c.minute != 0 || c.second != 0;
    // Day zero stands for a time without a date: 0.5 is written "12:00:00", and 0 is written
    // "00:00:00" rather than as an empty text.
    if (c.year != 1899 || c.month != 12 || c.day != 30) {
        AppendPadded(out, c.day, 2);
        out += '.';
        AppendPadded(out, c.month, 2);
        out += '.';
        AppendPadded(out, c.year, 4);
        if (!hasTime) return out;
        out += ' ';
    }
    AppendClock(out, c);
    return out;
}

std::optional<Date> ParseGermanDate(std::string_view text) {
    CivilTime t{};
    // Without a dot the text can only be a time, and the date fields stay as CivilTime initialises
    // them.
    if (text.find('.') == std::string_view::npos) {
        if (!ReadTime(text, 0, t)) return std::nullopt;
        return DateFromCivil(t);
    }
    std::size_t pos = 0;
    if (ReadNumber(text, pos, 2, t.day) == 0 || !Expect(text, pos, '.') ||
        ReadNumber(text, pos, 2, t.month) == 0 || !Expect(text, pos, '.')) {
        return std::nullopt;
    }
    const int yearDigits = ReadNumber(text, pos, 4, t.year);
    // Two digits below 30 mean 20xx: 29 is 2029, 30 is 1930. Years of one or three digits are
    // refused.
    if (yearDigits == 2) {
        t.year += t.year < 30 ? 2000 : 1900;
    } else if (yearDigits != 4) {
        return std::nullopt;
    }
    if (pos < text.size() && (!Expect(text, pos, ' ') || !ReadTime(text, pos, t))) {
        return std::nullopt;
    }
    return DateFromCivil(t);
}

std::optional<Date> ParseIsoDate(std::string_view text) {
    // A text in the stored form is decided here, even when its date is invalid; other texts go on
    // to the slower reading below.
    if (const std::optional<CivilTime> stored = ReadStoredForm(text)) return DateFromCivil(*stored);
    CivilTime t{};
    std::size_t pos = 0;
    if (!ReadDigits(text, pos, 4, t.year) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, t.month) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, t.day)) {
        return std::nullopt;
    }
    bool roundUp = false;
    if (pos < text.size()) {
        if (!Expect(text, pos, ' ') && !Expect(text, pos, 'T')) return std::nullopt;
        if (!ReadDigits(text, pos, 2, t.hour) || !Expect(text, pos, ':') ||
            !ReadDigits(text, pos, 2, t.minute)) {
            return std::nullopt;
        }
        if (Expect(text, pos, ':')) {
            if (!ReadDigits(text, pos, 2, t.second)) return std::nullopt;
            if (Expect(text, pos, '.')) {
                int digit = 0;
                if (!ReadDigits(text, pos, 1, digit)) return std::nullopt;
                // The first decimal alone decides: .5 rounds up, .49 does not.
                roundUp = digit >= 5;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
            }
        }
        // The Z is optional and shifts nothing.
        Expect(text, pos, 'Z');
        if (pos != text.size()) return std::nullopt;
    }
    // The fields are checked before rounding, so second 59 may still carry: 2019-12-31 23:59:59.7
    // becomes 2020-01-01 00:00:00.
    const std::optional<Date> date = DateFromCivil(t);
    if (!date || !roundUp) return date;
    const std::int64_t s = LinearSeconds(*date);
    // The last second of the range stays put instead of leaving it.
    return DateFromLinearSeconds(s < kLastSecond ? s + 1 : s);
}

Date DateFromJulianDay(double julianDay) {
    // 2415018.5 is the Julian day of 30.12.1899 00:00.
    const double linearDays = julianDay - 2415018.5;
    // Far outside any calendar: leave it to the caller's range check.
    if (!std::isfinite(linearDays) || std::fabs(linearDays) > 1e8) return Date{linearDays};
    // linearDays runs evenly through zero and is not yet an OLE number: -0.75 is second -64800 and
    // becomes -1.25.
    return DateFromLinearSeconds(std::llround(linearDays * static_cast<double>(kSecondsPerDay)));
}

}  // namespace feldwerk::data
