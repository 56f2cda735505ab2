// Temporary stand-ins for the value conversions until their implementation
// lands on main; just enough to link and run the SQL front end's tests.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "data/DataError.h"
#include "data/DateTime.h"
#include "data/FieldInfo.h"
#include "data/TextMatch.h"
#include "data/ValueText.h"

namespace feldwerk::data {

namespace {

[[noreturn]] void Refuse() {
    throw DataError(errc::kConversion, "stub: cannot convert");
}

// Counts in years that begin in March, so that a leap day comes last and the month lengths fit one
// formula. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
// 135080 - 719468 = 0.
long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;  // days since 1970-01-01
}

constexpr long kOleEpoch = -25569;  // 1899-12-30 relative to 1970-01-01

// Succeeds only if the number takes up the whole text, so "1a" is refused. out may have been
// written even when the result is false.
bool ReadInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

// Refuses whatever is not a real calendar time, such as 29 February 1900, before any arithmetic;
// the month check must also come before the index into kDays.
std::optional<Date> DateFromCivil(const CivilTime& t) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12) return std::nullopt;
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    const int dim = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
    if (t.day < 1 || t.day > dim || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
        t.second < 0 || t.second > 59)
        return std::nullopt;
    const long day = DaysFromCivil(t.year, t.month, t.day) - kOleEpoch;
    const double fraction = (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
    // The fraction counts away from zero on both sides of the epoch: 1899-12-29 06:00 is day -1
    // and becomes -1.25, not -0.75. CivilFromDate relies on this.
    return Date{day >= 0 ? day + fraction : day - fraction};
}

CivilTime CivilFromDate(Date d) {
    double whole = 0;
    // modf cuts toward zero, so -1.25 splits into day -1 and -0.25; the absolute value of the
    // fraction then gives 06:00.
    const double fraction = std::modf(d.days, &whole);
    long day = static_cast<long>(whole);
    long secs = std::lround(std::fabs(fraction) * 86400.0);
    // Rounding to whole seconds can reach a full day: 1.999999 gives 86400 seconds and must become
    // day 2 at 00:00, not hour 24.
    if (secs == 86400) {
        secs = 0;
        ++day;
    }
    // Moves the origin to 1 March of year 0 and then undoes DaysFromCivil. For 1970-01-01, z is
    // 719468, era 4 and doe 135080, which lead to yoe 369, doy 306 and mp 10.
    long z = day + kOleEpoch + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    CivilTime t;
    // With doy 306 and mp 10 the day is 306 - 306 + 1 = 1 and the month 10 - 9 = 1. January and
    // February belong to the March year before, hence the added 1 in the year: 369 + 1600 + 1 =
    // 1970.
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    return t;
}

// Takes exactly 10 characters (date) or 19 (date and time, parted by a space or T). The length is
// tested first, so that the fixed positions exist; DateFromCivil then checks the ranges.
std::optional<Date> ParseIsoDate(std::string_view s) {
    CivilTime t;
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    if (!ReadInt(s.substr(0, 4), t.year) || !ReadInt(s.substr(5, 2), t.month) ||
        !ReadInt(s.substr(8, 2), t.day))
        return std::nullopt;
    if (s.size() > 10) {
        if (s.size() != 19 || (s[10] != ' ' && s[10] != 'T') || !ReadInt(s.substr(11, 2), t.hour) ||
            !ReadInt(s.substr(14, 2), t.minute) || !ReadInt(s.substr(17, 2), t.second))
            return std::nullopt;
    }
    return DateFromCivil(t);
}

std::string CaseFold(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
        if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char n = static_cast<unsigned char>(out[i + 1]);
            // The capitals from C3 80 to C3 9E lie 0x20 below their small letters: Ä is C3 84, ä
            // is C3 A4. C3 97 is the multiplication sign and has no small form.
            if (n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = static_cast<char>(n + 0x20);
            // The second byte has been dealt with, so the loop must not look at it again.
            ++i;
        }
    }
    return out;
}

namespace {
bool Like(std::string_view t, std::string_view p) {
    if (p.empty()) return t.empty();
    if (p[0] == '%') {
        // Tries each rest of the text, the empty one included (hence <=), so that "abc%" matches
        // "abc".
        for (std::size_t i = 0; i <= t.size(); ++i)
            if (Like(t.substr(i), p.substr(1))) return true;
        return false;
    }
    if (t.empty()) return false;
    if (p[0] == '_' || p[0] == t[0]) return Like(t.substr(1), p.substr(1));
    return false;
}
}  // namespace

// Both sides are folded first, because Like compares bytes exactly.
bool LikeMatch(std::string_view text, std::string_view pattern) {
    return Like(CaseFold(text), CaseFold(pattern));
}

// Accepts the 36 characters with or without braces and returns one form, in braces and capitals,
// so that equal GUIDs have equal text.
std::optional<Guid> MakeGuid(std::string_view s) {
    if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
    if (s.size() != 36) return std::nullopt;
    std::string out = "{";
    for (std::size_t i = 0; i < 36; ++i) {
        char c = s[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Works both ways: a dash is required at the four places and refused everywhere else.
        if (dash != (c == '-')) return std::nullopt;
        if (!dash && !std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return Guid{out + "}"};
}

// Writes German text: "Wahr", a decimal comma, day.month.year. Null gives an empty text, and a
// kind without a case, Decimal for one, gives "?".
std::string ToText(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Null:
            return "";
        case K::Text:
            return v.AsText();
        case K::Boolean:
            return v.AsBool() ? "Wahr" : "Falsch";
        case K::Byte:
        case K::Int16:
        case K::Int32:
        case K::Int64:
            return std::to_string(v.IntegerValue());
        case K::Double: {
            char b[64];
            auto r = std::to_chars(b, b + sizeof b, v.AsDouble());
            // to_chars writes no terminating zero, so the end must come from r.ptr.
            std::string s(b, r.ptr);
            for (char& c : s)
                if (c == '.') c = ',';
            return s;
        }
        case K::Date: {
            const CivilTime t = CivilFromDate(v.AsDate());
            char b[64];
            std::snprintf(b, sizeof b, "%02d.%02d.%04d", t.day, t.month, t.year);
            std::string s = b;
            // A time of midnight is left out, so a plain date stays a plain date.
            if (t.hour || t.minute || t.second) {
                std::snprintf(b, sizeof b, " %02d:%02d:%02d", t.hour, t.minute, t.second);
                s += b;
            }
            return s;
        }
        case K::Guid:
            return v.AsGuid().text;
        default:
            return "?";
    }
}

// Converts only Decimal values; null and the other kinds come back unchanged, whatever type asks
// for. A Decimal that does not fit the type, or a type without a case, ends in Refuse.
Value ConvertTo(const Value& v, int type) {
    if (v.IsNull()) return v;
    if (v.kind() != Value::Kind::Decimal) return v;
    const std::string& t = v.AsDecimal().text;
    const bool integral = t.find('.') == std::string::npos;
    // Refuses a decimal point, even in "12.0", and a number outside lo to hi: 300 fails for a
    // byte.
    auto integer = [&](long long lo, long long hi) {
        if (!integral) Refuse();
        // strtoll reports overflow through errno but does not clear it, so an old error would
        // otherwise refuse a good number.
        errno = 0;
        const long long n = std::strtoll(t.c_str(), nullptr, 10);
        if (errno || n < lo || n > hi) Refuse();
        return n;
    };
    switch (type) {
        case adtype::kUnsignedTinyInt:
            return Value::Byte(static_cast<std::uint8_t>(integer(0, 255)));
        case adtype::kSmallInt:
            return Value::Int16(static_cast<std::int16_t>(integer(-32768, 32767)));
        case adtype::kInteger:
            return Value::Int32(static_cast<std::int32_t>(integer(-2147483648LL, 2147483647LL)));
        case adtype::kBigInt:
            return Value::Int64(integer(std::numeric_limits<long long>::min(),
                                        std::numeric_limits<long long>::max()));
        case adtype::kDouble:
            return Value::Double(std::strtod(t.c_str(), nullptr));
        case adtype::kSingle:
            return Value::Single(std::strtof(t.c_str(), nullptr));
        case adtype::kCurrency: {
            const std::size_t p = t.find('.');
            // Must come before the padding: with more than four decimals, the unsigned 4 -
            // decimals would wrap round to a huge count.
            if (p != std::string::npos && t.size() - p - 1 > 4) Refuse();
            std::string digits = p == std::string::npos ? t : t.substr(0, p) + t.substr(p + 1);
            const std::size_t decimals = p == std::string::npos ? 0 : t.size() - p - 1;
            // Pads to four decimals and drops the point, which scales by 10000 without rounding:
            // "12.5" becomes "125", then "125000".
            digits.append(4 - decimals, '0');
            return Value::Money(Currency{std::strtoll(digits.c_str(), nullptr, 10)});
        }
        case adtype::kNumeric:
            return v;
        default:
            Refuse();
    }
}

// Reads text into the type asked for. Truth values are taken in German, English or as -1 and 0,
// dates as day.month.year; types without a case of their own are read as numbers.
Value FromText(std::string_view text, int type) {
    std::string s(text);
    switch (type) {
        case adtype::kBoolean: {
            const std::string f = CaseFold(s);
            if (f == "wahr" || f == "true" || f == "-1") return Value::Boolean(true);
            if (f == "falsch" || f == "false" || f == "0") return Value::Boolean(false);
            Refuse();
        }
        case adtype::kDBTimeStamp: {
            CivilTime t;
            // Three fields are enough, as the time is optional; DateFromCivil then refuses
            // impossible values.
            if (std::sscanf(s.c_str(), "%d.%d.%d %d:%d:%d", &t.day, &t.month, &t.year, &t.hour,
                            &t.minute, &t.second) < 3)
                Refuse();
            const auto d = DateFromCivil(t);
            if (!d) Refuse();
            return Value::When(*d);
        }
        case adtype::kVarChar:
        case adtype::kVarWChar:
        case adtype::kChar:
        case adtype::kWChar:
        case adtype::kLongVarChar:
        case adtype::kLongVarWChar:
            return Value::Text(s);
        default: {
            // Makes "1,5" into "1.5", the form ConvertTo looks for, which then applies the rules
            // of the type.
            for (char& c : s)
                if (c == ',') c = '.';
            bool ok = !s.empty();
            for (char c : s)
                ok = ok && (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-');
            if (!ok) Refuse();
            return ConvertTo(Value::Dec(Decimal{s}), type);
        }
    }
}

}  // namespace feldwerk::data
