/*
 * Turns raw stored bytes into values with pure functions that keep no state and report bad input
 * as nullopt rather than by throwing. Both decimal decoders bring their number into four 32-bit
 * words, most significant first, and leave the scale check and the text to DecimalOf. The bytes of
 * a calculated decimal first pass through CalculatedResult, whose span is what CalculatedDecimal
 * takes. Byte helpers such as Le32 and Digits do no bounds checks, so each decoder tests the size
 * before it calls them.
 */
#include "data/jet/JetStoredValue.h"

#include <algorithm>
#include <array>

#include "data/values/ValueParse.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {

namespace {

constexpr int kMaxScale = 28;
constexpr std::size_t kCalculatedHeader = 16;
constexpr std::size_t kCalculatedData = kCalculatedHeader + 4;

// Requires at + 4 <= b.size(). Each byte is widened before its shift, so a top byte of 0x80 or
// more never lands in a sign bit.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The decimal text of a whole number held as 32-bit words, the most
// significant first, with scale digits after the point; the words are used up.
std::optional<Decimal> DecimalOf(std::array<std::uint32_t, 4> words, int scale, bool negative) {
    // A calculated result brings its scale as a raw byte, up to 255; refusing it here also bounds
    // the zero padding below.
    if (scale < 0 || scale > kMaxScale) return std::nullopt;
    std::string digits;
    auto isZero = [&] {
        return std::all_of(words.begin(), words.end(), [](auto w) { return !w; });
    };
    // Long division by 10 over all four words; each pass yields one digit, the lowest first. The
    // remainder stays below 10, so rest << 32 | w divided by 10 always fits back into 32 bits.
    while (!isZero()) {
        std::uint64_t rest = 0;
        for (auto& w : words) {
            const std::uint64_t part = rest << 32 | w;
            w = static_cast<std::uint32_t>(part / 10);
            rest = part % 10;
        }
        digits += static_cast<char>('0' + rest);
    }
    // Pads so that one digit stands before the point: 5 with scale 3 goes from "5" to "5000",
    // reversed "0005", then "0.005". Zero leaves the loop without digits and gets its "0" here.
    if (digits.size() <= static_cast<std::size_t>(scale)) {
        digits.append(static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    }
    std::reverse(digits.begin(), digits.end());
    if (scale > 0) digits.insert(digits.end() - scale, '.');
    if (negative) digits.insert(digits.begin(), '-');
    return MakeDecimal(digits);
}

// Windows-1252 at 0x80..0x9F; every other byte is its own code point.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Has no four-byte form, so c must be below 0x10000, which holds for the table above and for
// single bytes. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads exactly count decimal digits.
std::optional<std::uint64_t> Digits(std::span<const std::uint8_t> b, std::size_t at,
                                    std::size_t count) {
    // The caller guarantees at + count <= b.size(). Nineteen digits, the most asked for here, stay
    // below 2^64, so value cannot overflow.
    std::uint64_t value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (b[i] < '0' || b[i] > '9') return std::nullopt;
        value = value * 10 + (b[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<Decimal> StoredDecimal(std::span<const std::uint8_t> stored, int scale) {
    if (stored.size() < 17) return std::nullopt;
    return DecimalOf({Le32(stored, 1), Le32(stored, 5), Le32(stored, 9), Le32(stored, 13)}, scale,
                     (stored[0] & 0x80) != 0);
}

std::optional<std::span<const std::uint8_t>> CalculatedResult(
    std::span<const std::uint8_t> stored) {
    if (stored.size() < kCalculatedData) return std::nullopt;
    const std::uint32_t length = Le32(stored, kCalculatedHeader);
    // Compared by subtraction, which cannot wrap after the size check above. With 27 bytes stored,
    // a length up to 7 passes. The span returned points into stored and lives no longer than it.
    if (length > stored.size() - kCalculatedData) return std::nullopt;
    return stored.subspan(kCalculatedData, length);
}

std::optional<Decimal> CalculatedDecimal(std::span<const std::uint8_t> result) {
    if (result.size() < 4) return std::nullopt;
    const std::size_t declared = static_cast<std::size_t>(result[0] | result[1] << 8);
    const std::size_t available = result.size() - 2;
    // The declared length counts the scale and sign bytes but not itself. Zero means that all
    // available bytes count, and a length past the end is cut to them.
    const std::size_t total = declared > 0 ? std::min(declared, available) : available;
    if (total < 2) return std::nullopt;
    // Only whole 4-byte groups count: a total of 15 leaves 13 bytes after scale and sign, of which
    // 12 are used. No groups at all gives the number zero.
    const std::size_t length = std::min<std::size_t>((total - 2) / 4 * 4, 16);
    const int scale = result[2];
    const bool negative = result[3] != 0;
    // The number's bytes are its 32-bit groups with leading zero groups left
    // out, each 8-byte run reversed, a leading odd group on its own.
    std::array<std::uint8_t, 16> bigEndian{};
    const auto bytes = result.subspan(4, length);
    std::size_t at = 16 - length;
    std::size_t pos = 0;
    // The length is a multiple of 4, so a remainder means one single group in front. For 12 bytes
    // at is 4: bytes 0..3 go reversed to 4..7, then bytes 4..11 reversed to 8..15.
    if (length % 8 != 0) {
        std::reverse_copy(bytes.begin(), bytes.begin() + 4, bigEndian.begin() + at);
        pos = 4;
    }
    for (; pos < length; pos += 8) {
        std::reverse_copy(bytes.begin() + static_cast<long>(pos),
                          bytes.begin() + static_cast<long>(pos) + 8,
                          bigEndian.begin() + static_cast<long>(at + pos));
    }
    std::array<std::uint32_t, 4> words{};
    for (std::size_t w = 0; w < 4; ++w) {
        for (std::size_t k = 0; k < 4; ++k) words[w] = words[w] << 8 | bigEndian[4 * w + k];
    }
    return DecimalOf(words, scale, negative);
}

std::optional<Date> StoredExtendedDate(std::span<const std::uint8_t> stored) {
    constexpr std::uint64_t kLastDay = 3652058;  // 31.12.9999, counted from 1.1.0001
    constexpr std::uint64_t kTicksPerDay = 864'000'000'000;
    constexpr std::int64_t kOleEpoch = 693593;  // 30.12.1899, counted from 1.1.0001
    constexpr std::int64_t kMsPerDay = 86'400'000;
    if (stored.size() < 42 || stored[19] != ':' || stored[39] != ':') return std::nullopt;
    const auto days = Digits(stored, 0, 19);
    const auto ticks = Digits(stored, 20, 19);
    // The limits are tested while the numbers are unsigned, so the signed casts below cannot
    // overflow.
    if (!days || !ticks || *days > kLastDay || *ticks >= kTicksPerDay) return std::nullopt;
    auto day = static_cast<std::int64_t>(*days) - kOleEpoch;
    // 10000 ticks make a millisecond, and adding 5000 rounds halves up. The last 5000 ticks of a
    // day therefore give the full 86400000 ms, which must carry into the next day or the value
    // would hold a time of 24 hours.
    auto ms = static_cast<std::int64_t>((*ticks + 5000) / 10000);
    if (ms == kMsPerDay) {
        ++day;
        ms = 0;
    }
    // As the other dates: the fraction is the time of day, also before 1899.
    const double time = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    const auto whole = static_cast<double>(day);
    // Before the epoch the time is subtracted: day -1 at 06:00 is -1.25, not -0.75.
    return Date{day >= 0 ? whole + time : whole - time};
}

std::string Windows1252Text(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Only a lower bound, since bytes from 0x80 on take two or three bytes in UTF-8.
    out.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char32_t{b});
    }
    return out;
}

}  // namespace feldwerk::data
