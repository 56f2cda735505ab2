#include "data/values/DateTime.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace feldwerk::data {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kMillisPerSecond = 1000;
constexpr std::int64_t kMillisPerDay = kSecondsPerDay * kMillisPerSecond;
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

// Days since 01.01.1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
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
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const auto d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const auto m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(y + (m <= 2 ? 1 : 0)), m, d};
}

constexpr std::int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);
static_assert(kOleEpoch == -25569);
constexpr std::int64_t kFirstDay = DaysFromCivil(kMinYear, 1, 1) - kOleEpoch;
constexpr std::int64_t kLastDay = DaysFromCivil(kMaxYear, 12, 31) - kOleEpoch;
static_assert(kFirstDay == -657434 && kLastDay == 2958465);

// Milliseconds and seconds since 30.12.1899 00:00:00 on a linear time line.
constexpr std::int64_t kFirstMilli = kFirstDay * kMillisPerDay;
constexpr std::int64_t kLastMilli = (kLastDay + 1) * kMillisPerDay - 1;
constexpr std::int64_t kLastSecond = (kLastDay + 1) * kSecondsPerDay - 1;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// An OLE date on the linear time line, to the nearest millisecond. The
// whole-day part counts days; the fraction is the time of that day even when
// the day part is negative.
std::int64_t LinearMillis(Date d) {
    const double days = d.days;
    if (std::isnan(days)) return 0;
    if (days <= static_cast<double>(kFirstDay - 1)) return kFirstMilli;
    if (days >= static_cast<double>(kLastDay + 1)) return kLastMilli;
    const double whole = std::trunc(days);
    const double time = std::fabs(days - whole);
    const std::int64_t ms = static_cast<std::int64_t>(whole) * kMillisPerDay +
                            std::llround(time * static_cast<double>(kMillisPerDay));
    return ms < kFirstMilli ? kFirstMilli : (ms > kLastMilli ? kLastMilli : ms);
}

// The same to the nearest second, a half second rounding up. Through the
// milliseconds, so that a stored ".500" rounds the same way on every date.
std::int64_t LinearSeconds(Date d) {
    const std::int64_t s = FloorDiv(LinearMillis(d) + kMillisPerSecond / 2, kMillisPerSecond);
    return s > kLastSecond ? kLastSecond : s;
}

Date DateFromLinearMillis(std::int64_t ms) {
    const std::int64_t day = FloorDiv(ms, kMillisPerDay);
    const double time =
        static_cast<double>(ms - day * kMillisPerDay) / static_cast<double>(kMillisPerDay);
    const auto whole = static_cast<double>(day);
    return Date{day >= 0 ? whole + time : whole - time};
}

// The same date a whole second gives: the time's quotient is the same real
// number, so the double is too.
Date DateFromLinearSeconds(std::int64_t s) {
    return DateFromLinearMillis(s * kMillisPerSecond);
}

CivilTime CivilOfLinearMillis(std::int64_t ms) {
    const std::int64_t day = FloorDiv(ms, kMillisPerDay);
    const auto time = static_cast<int>(ms - day * kMillisPerDay);
    const YearMonthDay ymd = CivilFromDays(day + kOleEpoch);
    return CivilTime{ymd.year,          ymd.month,        ymd.day,    time / 3600000,
                     time / 60000 % 60, time / 1000 % 60, time % 1000};
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// 31 for January, March, May, July, August, October and December.
int DaysInMonth(int y, int m) {
    return m == 2 ? (IsLeapYear(y) ? 29 : 28) : 30 + ((m ^ (m >> 3)) & 1);
}

// Days since 30.12.1899 of a valid date in a positive year: the year is
// counted from March, so the leap day comes last and needs no month table.
// The days before a month are (153 * months + 2) / 5 months after March,
// here as a multiplication and a shift.
constexpr int OleDayNumber(unsigned y, unsigned m, unsigned d) {
    const bool early = m <= 2;
    const unsigned year = y - early;
    const unsigned monthsSinceMarch = early ? m + 9 : m - 3;
    const unsigned century = year / 100;
    const unsigned days =
        (1461 * year) / 4 - century + century / 4 + ((979 * monthsSinceMarch + 19) >> 5) + d - 1;
    return static_cast<int>(days) - 693899;
}
static_assert(OleDayNumber(1899, 12, 30) == 0 && OleDayNumber(1900, 3, 1) == 61);
static_assert(OleDayNumber(kMinYear, 1, 1) == kFirstDay &&
              OleDayNumber(kMaxYear, 12, 31) == kLastDay);
static_assert(OleDayNumber(2000, 2, 29) == DaysFromCivil(2000, 2, 29) - kOleEpoch);

// The OLE date of day and millisecond of that day, as DateFromLinearMillis
// builds it.
Date OleDate(int day, int millisOfDay) {
    const double time = static_cast<double>(millisOfDay) / static_cast<double>(kMillisPerDay);
    const auto whole = static_cast<double>(day);
    return Date{day >= 0 ? whole + time : whole - time};
}

bool ValidCivil(const CivilTime& t) {
    return t.year >= kMinYear && t.year <= kMaxYear && t.month >= 1 && t.month <= 12 &&
           t.day >= 1 && (t.day <= 28 || t.day <= DaysInMonth(t.year, t.month)) && t.hour >= 0 &&
           t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59 &&
           t.millisecond >= 0 && t.millisecond <= 999;
}

std::optional<Date> CivilToDate(const CivilTime& t) {
    if (!ValidCivil(t)) return std::nullopt;
    return OleDate(OleDayNumber(static_cast<unsigned>(t.year), static_cast<unsigned>(t.month),
                                static_cast<unsigned>(t.day)),
                   (t.hour * 3600 + t.minute * 60 + t.second) * 1000 + t.millisecond);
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
    if (Expect(s, pos, ':') && ReadNumber(s, pos, 2, t.second) != 2) return false;
    return pos == s.size();
}

// Eight bytes of text at p, the first in the lowest byte.
std::uint64_t Load8(const char* p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// A pattern of eight characters: '0' for a digit, any other character for itself.
struct FixedPattern {
    std::uint64_t expect = 0;  // the pattern's bytes
    std::uint64_t bias = 0;    // per byte: the sum overflows into bit 7 past 9 (digit) or 0
};

constexpr FixedPattern PatternOf(std::string_view p) {
    FixedPattern f;
    for (std::size_t i = 8; i-- > 0;) {
        f.expect = f.expect << 8 | static_cast<unsigned char>(p[i]);
        f.bias = f.bias << 8 | (p[i] == '0' ? 0x76u : 0x7Fu);
    }
    return f;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Matches all eight bytes at once. A digit xor '0' is its value and lies in
// 0..9 exactly for '0'..'9'; a fixed character xor itself is 0. On success
// digits holds the digit values at the pattern's '0' places, 0 elsewhere.
bool MatchPattern(std::uint64_t w, const FixedPattern& f, std::uint64_t& digits) {
    digits = w ^ f.expect;
    return ((digits | (digits + f.bias)) & kHighBits) == 0;
}

// Per byte i: ten times digit i plus digit i + 1, the two-digit number there.
std::uint64_t DigitPairs(std::uint64_t digits) {
    return digits * 10 + (digits >> 8);
}

unsigned ByteAt(std::uint64_t w, int i) {
    return static_cast<unsigned>(w >> (8 * i)) & 0xFF;
}

constexpr FixedPattern kDatePart = PatternOf("0000-00-");     // bytes 0..7
constexpr FixedPattern kDayPart = PatternOf("00-00-00");      // bytes 2..9
constexpr FixedPattern kDayAndClock = PatternOf("00 00:00");  // bytes 8..15
constexpr FixedPattern kClockPart = PatternOf("00:00:00");    // bytes 11..18
constexpr std::uint64_t kTInsteadOfBlank = std::uint64_t{' ' ^ 'T'} << 16;
// Added to the clock's digit pairs, hour (byte 0) past 23 and minute (3) or
// second (6) past 59 reach bit 7 of their byte; no pair exceeds 99, so no
// byte carries into the next.
constexpr std::uint64_t kClockLimits = 0x0044'0000'4400'0068;
constexpr std::uint64_t kClockHighBits = 0x0080'0000'8000'0080;

// The date of exactly "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" ("T" instead of
// the blank too), the forms dates are stored in, millis milliseconds after
// that second: read eight characters at a time at their fixed places. Text of
// these lengths has no other form the general reader accepts, so nullopt
// here is final.
std::optional<Date> FixedFormDate(std::string_view s, int millis) {
    std::uint64_t date = 0;
    if (!MatchPattern(Load8(s.data()), kDatePart, date)) return std::nullopt;
    unsigned day = 0;
    std::uint64_t clockPairs = 0;
    if (s.size() == 10) {
        std::uint64_t dayPart = 0;
        if (!MatchPattern(Load8(s.data() + 2), kDayPart, dayPart)) return std::nullopt;
        day = ByteAt(DigitPairs(dayPart), 6);
    } else {
        std::uint64_t dayAndClock = Load8(s.data() + 8);
        if (s[10] == 'T') dayAndClock ^= kTInsteadOfBlank;
        std::uint64_t clock = 0;
        if (!MatchPattern(dayAndClock, kDayAndClock, dayAndClock) ||
            !MatchPattern(Load8(s.data() + 11), kClockPart, clock)) {
            return std::nullopt;
        }
        day = ByteAt(DigitPairs(dayAndClock), 0);
        clockPairs = DigitPairs(clock);
        if (((clockPairs + kClockLimits) & kClockHighBits) != 0) return std::nullopt;
    }
    const std::uint64_t datePairs = DigitPairs(date);
    const unsigned year = ByteAt(datePairs, 0) * 100 + ByteAt(datePairs, 2);
    const unsigned month = ByteAt(datePairs, 5);
    if (year < kMinYear || month - 1 > 11 || day - 1 > 30 ||
        (day > 28 && day > static_cast<unsigned>(
                               DaysInMonth(static_cast<int>(year), static_cast<int>(month))))) {
        return std::nullopt;
    }
    const unsigned secondOfDay =
        ByteAt(clockPairs, 0) * 3600 + ByteAt(clockPairs, 3) * 60 + ByteAt(clockPairs, 6);
    return OleDate(OleDayNumber(year, month, day), static_cast<int>(secondOfDay) * 1000 + millis);
}

// Every other ISO form, character by character; kept out of line so that
// the stored forms need no stack frame.
[[gnu::noinline]] std::optional<Date> GeneralIsoDate(std::string_view text) {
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
                // Three digits are kept, the fourth rounds them.
                int digits = 0;
                for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
                    const int digit = text[pos] - '0';
                    if (digits < 3) {
                        t.millisecond = t.millisecond * 10 + digit;
                    } else if (digits == 3) {
                        roundUp = digit >= 5;
                    }
                }
                if (digits == 0) return std::nullopt;
                for (; digits < 3; ++digits) t.millisecond *= 10;
            }
        }
        Expect(text, pos, 'Z');
        if (pos != text.size()) return std::nullopt;
    }
    const std::optional<Date> date = CivilToDate(t);
    if (!date || !roundUp) return date;
    const std::int64_t ms = LinearMillis(*date);
    return DateFromLinearMillis(ms < kLastMilli ? ms + 1 : ms);
}

}  // namespace

std::optional<Date> DateFromCivil(const CivilTime& t) {
    return CivilToDate(t);
}

CivilTime CivilFromDate(Date d) {
    return CivilOfLinearMillis(LinearSeconds(d) * kMillisPerSecond);
}

CivilTime CivilFromDateInMilliseconds(Date d) {
    return CivilOfLinearMillis(LinearMillis(d));
}

Date AddSeconds(Date d, std::int64_t seconds) {
    const std::int64_t ms = LinearMillis(d) + seconds * kMillisPerSecond;
    return DateFromLinearMillis(ms < kFirstMilli ? kFirstMilli
                                                 : (ms > kLastMilli ? kLastMilli : ms));
}

bool IsValidOleDate(Date d) noexcept {
    return std::isfinite(d.days) && d.days > static_cast<double>(kFirstDay - 1) &&
           d.days < static_cast<double>(kLastDay + 1);
}

std::string FormatIsoDate(Date d) {
    const CivilTime c = CivilFromDateInMilliseconds(d);
    std::string out;
    out.reserve(23);
    AppendPadded(out, c.year, 4);
    out += '-';
    AppendPadded(out, c.month, 2);
    out += '-';
    AppendPadded(out, c.day, 2);
    out += ' ';
    AppendClock(out, c);
    if (c.millisecond != 0) {
        out += '.';
        AppendPadded(out, c.millisecond, 3);
    }
    return out;
}

std::string FormatGermanDate(Date d) {
    const CivilTime c = CivilFromDate(d);
    std::string out;
    const bool hasTime = c.hour != 0 || c.minute != 0 || c.second != 0;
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
    if (text.size() == 19 || text.size() == 10) return FixedFormDate(text, 0);
    // The stored form with milliseconds.
    if (text.size() == 23 && text[19] == '.') {
        std::size_t pos = 20;
        int millis = 0;
        if (ReadDigits(text, pos, 3, millis)) return FixedFormDate(text.substr(0, 19), millis);
    }
    return GeneralIsoDate(text);
}

Date DateFromJulianDay(double julianDay) {
    const double linearDays = julianDay - 2415018.5;
    // Far outside any calendar: leave it to the caller's range check.
    if (!std::isfinite(linearDays) || std::fabs(linearDays) > 1e8) return Date{linearDays};
    return DateFromLinearSeconds(std::llround(linearDays * static_cast<double>(kSecondsPerDay)));
}

}  // namespace feldwerk::data
