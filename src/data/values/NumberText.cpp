/*
 * Reads decimal text into its digits and writes numbers back as text, independent of the locale.
 * ParseDecimal splits a text into sign, whole digits and fraction digits, and the conversions to a
 * scaled integer, double or float start from those parts, so no digit is lost before the one final
 * rounding. The way back writes floating values and scaled integers without trailing fraction
 * zeros. CanonicalDecimal stands apart: it goes from text to text, and the equality keys rest on
 * its form.
 */
#include "data/values/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace feldwerk::data::numtext {
namespace {

constexpr std::uint64_t kInt64MaxMagnitude = std::uint64_t{1} << 63;  // |INT64_MIN|

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Longest fixed text FormatShortest writes before it switches to an exponent.
constexpr std::size_t kMaxFixedLength = 32;

// Rebuilds a plain text because from_chars takes neither a leading plus nor a comma. Parsing
// straight into T rounds a float once, not twice by way of double. A value out of range for T
// gives nullopt.
template <class T>
std::optional<T> ParseFloating(const DecimalParts& parts) {
    std::string text;
    text.reserve(parts.intDigits.size() + parts.fracDigits.size() + 3);
    if (parts.negative) text += '-';
    text += parts.intDigits.empty() ? "0" : parts.intDigits;
    if (!parts.fracDigits.empty()) text += '.' + parts.fracDigits;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Room for the longest fixed text of a double: 5E-324 has 325 digits after the point.
using FixedBuffer = std::array<char, 400>;

// Writes the shortest digits that read back as the same T, so a float 0.1 gives "0.1". Where the
// fixed text exceeds the limit, the exponent form takes over: 1e40 gives "1E+40".
template <class T>
std::string Shortest(T value) {
    FixedBuffer buf{};
    const auto fixed =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    if (fixed.ec == std::errc{} &&
        static_cast<std::size_t>(fixed.ptr - buf.data()) <= kMaxFixedLength) {
        return std::string(buf.data(), fixed.ptr);
    }
    const auto sci =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    std::string out(buf.data(), sci.ptr);
    for (char& c : out) {
        if (c == 'e') c = 'E';
    }
    return out;
}

}  // namespace

// Point and comma both count as the decimal separator, and one side of it may be empty, so ",5"
// and "5." pass. Blanks, exponents and grouping end a digit run early and give nullopt, as in
// "1.234,5".
std::optional<DecimalParts> ParseDecimal(std::string_view text) {
    DecimalParts parts;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        parts.negative = text[pos] == '-';
        ++pos;
    }
    auto digitRun = [&text, &pos] {
        const std::size_t begin = pos;
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
        return text.substr(begin, pos - begin);
    };
    parts.intDigits = digitRun();
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        parts.fracDigits = digitRun();
    }
    if (pos != text.size() || (parts.intDigits.empty() && parts.fracDigits.empty())) {
        return std::nullopt;
    }
    return parts;
}

// Gives the value times 10^scale, rounded half to even: at scale 4, "1.00005" gives 10000 and
// "1.00015" gives 10002. Requires a scale that is not negative. The digits gather in an unsigned
// magnitude because |INT64_MIN| does not fit into int64.
std::optional<std::int64_t> ScaledInteger(const DecimalParts& parts, int scale) {
    std::uint64_t magnitude = 0;
    auto push = [&magnitude](char digit) {
        const auto d = static_cast<std::uint64_t>(digit - '0');
        // Tested before multiplying, so magnitude * 10 + d never passes 2^63.
        if (magnitude > (kInt64MaxMagnitude - d) / 10) return false;
        magnitude = magnitude * 10 + d;
        return true;
    };
    for (char c : parts.intDigits) {
        if (!push(c)) return std::nullopt;
    }
    const auto kept = static_cast<std::size_t>(scale);
    for (std::size_t i = 0; i < kept; ++i) {
        // Missing fraction digits count as zeros: "1.5" at scale 4 gives 15000.
        if (!push(i < parts.fracDigits.size() ? parts.fracDigits[i] : '0')) return std::nullopt;
    }
    if (parts.fracDigits.size() > kept) {
        const char first = parts.fracDigits[kept];
        const bool restNonZero =
            parts.fracDigits.find_first_not_of('0', kept + 1) != std::string::npos;
        const bool up = first > '5' || (first == '5' && (restNonZero || (magnitude & 1u) != 0));
        if (up) {
            if (magnitude == kInt64MaxMagnitude) return std::nullopt;
            ++magnitude;
        }
    }
    if (parts.negative) {
        // 2^63 has no positive int64 to negate, so the minimum is returned directly; without the
        // minus sign the same magnitude is an overflow.
        if (magnitude == kInt64MaxMagnitude) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude == kInt64MaxMagnitude) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// Goes by the digits, so "3.00" has no fraction.
bool HasFraction(const DecimalParts& parts) {
    return parts.fracDigits.find_first_not_of('0') != std::string::npos;
}

std::optional<double> ToDouble(const DecimalParts& parts) {
    return ParseFloating<double>(parts);
}
std::optional<float> ToFloat(const DecimalParts& parts) {
    return ParseFloating<float>(parts);
}

// Keeps at most `precision` significant digits: 1234567 at precision 6 with a comma gives
// "1,23457E+06".
std::string FormatGeneral(double value, int precision, char point) {
    if (value == 0.0) return "0";  // also -0, which the platform shows as 0
    // A whole number of at most `precision` digits is written as its digits.
    constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // The bound also keeps the cast to int64 in range; NaN and infinity fail it and go on to
    // to_chars.
    if (precision >= 0 && precision < static_cast<int>(std::size(kPowersOfTen)) &&
        std::fabs(value) < kPowersOfTen[precision] && value == std::trunc(value)) {
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(),
                                       static_cast<std::int64_t>(value))
                             .ptr;
        return std::string(digits.data(), end);
    }
    std::array<char, 64> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                         std::chars_format::general, precision);
    std::string out = ec == std::errc{} ? std::string(buf.data(), end) : std::string("0");
    for (char& c : out) {
        if (c == '.') {
            c = point;
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string FormatShortest(double value) {
    return Shortest(value);
}
std::string FormatShortest(float value) {
    return Shortest(value);
}
// Never switches to an exponent, which ParseDecimal and CanonicalDecimal would refuse. The buffer
// holds any double, so the error code is not consulted.
std::string FormatShortestFixed(double value) {
    FixedBuffer buf{};
    const auto fixed =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    return std::string(buf.data(), fixed.ptr);
}

// At scale 4, 10005 gives "1.0005" and -5000 gives "-0.5". Requires a scale of 0 to 19, as 10^20
// overflows the divisor. Negating as unsigned also covers INT64_MIN.
std::string ScaledText(std::int64_t scaled, int scale, char point) {
    const bool negative = scaled < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(scaled)
                                             : static_cast<std::uint64_t>(scaled);
    std::uint64_t divisor = 1;
    for (int i = 0; i < scale; ++i) divisor *= 10;
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / divisor);
    // Without this return the remainder "0" would be longer than the scale and the padding count
    // below would wrap around.
    if (scale == 0) return out;
    std::string frac = std::to_string(magnitude % divisor);
    frac.insert(0, static_cast<std::size_t>(scale) - frac.size(), '0');
    const std::size_t last = frac.find_last_not_of('0');
    if (last != std::string::npos) {
        out += point;
        out.append(frac, 0, last + 1);
    }
    return out;
}

// Equal numbers get equal texts: "+003.500" gives "3.5" and ".5" gives "0.5". Only a point
// separates here, and a second one lands in the fraction, where the digit check refuses it.
std::optional<std::string> CanonicalDecimal(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const std::size_t point = s.find('.');
    std::string_view whole = s.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? "" : s.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    for (char c : whole)
        if (c < '0' || c > '9') return std::nullopt;
    for (char c : fraction)
        if (c < '0' || c > '9') return std::nullopt;
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    std::string out;
    // Zero loses its minus sign, so "-0.00" and "0" both give "0".
    if (negative && !(whole.empty() && fraction.empty())) out += '-';
    out += whole.empty() ? std::string_view("0") : whole;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

}  // namespace feldwerk::data::numtext
