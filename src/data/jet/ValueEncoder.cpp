/*
 * Checks a value against its column and lays out the stored bytes, refusing what would not fit
 * instead of rounding or cutting it. EncodeValue chooses by the column's type, not the value's
 * kind, and passes GUIDs, decimals and text on to helpers that parse or convert them first.
 * Yes/No, memo and OLE columns have entry points of their own, because their values are not stored
 * as plain field bytes. No state is kept between calls; failures leave as DataError through Refuse
 * or TooLong.
 */
#include "data/jet/ValueEncoder.h"

#include <array>
#include <cctype>
#include <cstring>
#include <limits>

#include "data/values/DataError.h"
#include "data/values/Utf16.h"

namespace feldwerk::data::jet {

namespace {

using K = Value::Kind;

// Being noreturn, it may end a switch case or a value-returning function without a return; the
// Numeric case of EncodeValue depends on that to not run on into Text.
[[noreturn]] void Refuse(const ColumnDef& col, const std::string& why) {
    throw DataError(errc::kConversion, "Der Wert passt nicht in das Feld '" + col.name +
                                           "' / The value does not fit the field '" + col.name +
                                           "': " + why);
}

[[noreturn]] void TooLong(const ColumnDef& col, std::size_t have, std::size_t allowed,
                          const char* unit) {
    throw DataError(errc::kValueTooLong, "Der Wert ist länger, als das Feld '" + col.name +
                                             "' erlaubt / The value is longer than the field '" +
                                             col.name + "' allows: " + std::to_string(have) + " " +
                                             unit + ", at most " + std::to_string(allowed));
}

// The argument's type sets the stored width: an int16_t gives two bytes, an int64_t eight. Callers
// must therefore convert to the column's exact type first.
template <class T>
std::vector<std::uint8_t> Little(T v) {
    std::vector<std::uint8_t> b(sizeof(T));
    std::memcpy(b.data(), &v, sizeof v);  // the platform is little-endian, as the format
    return b;
}

// Any integer kind, widened; nullopt for other kinds.
std::optional<std::int64_t> Integer(const Value& v) {
    if (!v.IsInteger()) return std::nullopt;
    return v.IntegerValue();
}

// Compares in 64 bits before narrowing, so 300 for a Byte column is refused and not stored as 44.
// Singles and Doubles are refused even when they hold a whole number.
template <class T>
T Fitting(const ColumnDef& col, const Value& v) {
    const auto i = Integer(v);
    if (!i) Refuse(col, "expects a whole number");
    if (*i < std::numeric_limits<T>::min() || *i > std::numeric_limits<T>::max()) {
        Refuse(col, std::to_string(*i) + " lies outside the type's range");
    }
    return static_cast<T>(*i);
}

// Widens Singles and integers to double; other kinds, such as text, are refused.
double Floating(const ColumnDef& col, const Value& v) {
    switch (v.kind()) {
        case K::Single:
            return v.AsSingle();
        case K::Double:
            return v.AsDouble();
        default:
            if (const auto i = Integer(v)) return static_cast<double>(*i);
            Refuse(col, "expects a number");
    }
}

std::vector<std::uint8_t> GuidBytes(const ColumnDef& col, const std::string& text) {
    const auto text16 = GuidTextBytes(text);
    if (!text16) Refuse(col, "not a GUID");
    // The first three groups are stored little-endian.
    static constexpr std::array<int, 16> kOrder = {3, 2, 1,  0,  5,  4,  7,  6,
                                                   8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<std::uint8_t> stored(16);
    for (std::size_t i = 0; i < 16; ++i) stored[static_cast<std::size_t>(kOrder[i])] = (*text16)[i];
    return stored;
}

// A decimal's 17 stored bytes: sign (0x80 negative), then the magnitude at the
// column's scale as four 32-bit words, most significant first, each
// little-endian.
std::vector<std::uint8_t> DecimalBytes(const ColumnDef& col, const std::string& text) {
    bool negative = false;
    std::string whole, fraction;
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i == 0) {
            negative = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            (point ? fraction : whole) += c;
        } else {
            Refuse(col, "not a decimal number");
        }
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // Trailing zeros are already gone, so only digits that carry value count: 1.500 fits a scale
    // of 2, 1.505 does not. The check also keeps the padding length below from going negative.
    if (fraction.size() > col.scale) {
        Refuse(col, "more than " + std::to_string(col.scale) + " digits after the point");
    }
    // Padding to the full scale turns the text into a whole number of the column's smallest unit.
    // At scale 2, 1.5 becomes 150, stored as a zero sign byte, three zero words and 96 00 00 00.
    fraction.append(col.scale - fraction.size(), '0');
    std::string digits = whole + fraction;
    const auto first = digits.find_first_not_of('0');
    // Leading zeros do not count towards the precision, and a zero value leaves no digits at all,
    // which the sign byte below relies on.
    digits = first == std::string::npos ? "" : digits.substr(first);
    const std::size_t precision = col.precision == 0 ? 28 : col.precision;
    // The padded digits after the point count too: with precision 5 and scale 2, 1234 becomes
    // 123400 and is refused for its six digits. A column that states no precision is held to 28.
    if (digits.size() > precision) {
        Refuse(col, "more than " + std::to_string(precision) + " digits");
    }
    // Up to 38 digits always fit 128 bits; from 39 on the magnitude can overflow.
    const auto magnitude = DecimalWords(digits);
    if (!magnitude) Refuse(col, "beyond 128 bits");
    const auto& words = *magnitude;
    std::vector<std::uint8_t> b;
    // Zero gets a positive sign, so -0 and 0 are stored alike.
    b.push_back(negative && !digits.empty() ? 0x80 : 0x00);
    for (const auto w : words) {
        for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(w >> s));
    }
    return b;
}

}  // namespace

// Multiplies the number so far by ten and adds the next digit, passing the carry from the least
// significant word upwards. For 4294967296 the last step leaves 0 in words[3] and carries 1 into
// words[2]. An empty run gives zero. Characters are not checked here, so the caller must pass
// digits only.
std::optional<std::array<std::uint32_t, 4>> DecimalWords(std::string_view digits) {
    std::array<std::uint32_t, 4> words{};  // most significant first
    for (const char c : digits) {
        std::uint64_t carry = static_cast<std::uint64_t>(c - '0');
        for (std::size_t w = 4; w-- > 0;) {
            const std::uint64_t cur = static_cast<std::uint64_t>(words[w]) * 10 + carry;
            words[w] = static_cast<std::uint32_t>(cur);
            carry = cur >> 32;
        }
        // A carry out of the top word means the number needs more than 128 bits.
        if (carry != 0) return std::nullopt;
    }
    return words;
}

std::optional<std::array<std::uint8_t, 16>> GuidTextBytes(std::string_view text) {
    std::string hex;
    for (const char c : text) {
        // The cast matters because isxdigit is undefined for negative char values, which UTF-8
        // bytes above 0x7f can be.
        if (std::isxdigit(static_cast<unsigned char>(c)) != 0) {
            hex += c;
        } else if (c != '{' && c != '}' && c != '-') {
            return std::nullopt;
        }
    }
    // Checked before the loop so that each substr below finds its two digits.
    if (hex.size() != 32) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 16; ++i) {
        bytes[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    return bytes;
}

// Must stay in step with the encoders: a type listed here needs a case in EncodeValue or, as
// Boolean, Memo and Ole have, a function of its own.
bool WritableType(const ColumnDef& col) {
    switch (col.Type()) {
        case ColumnType::Boolean:
        case ColumnType::Byte:
        case ColumnType::Int16:
        case ColumnType::Int32:
        case ColumnType::Money:
        case ColumnType::Single:
        case ColumnType::Double:
        case ColumnType::DateTime:
        case ColumnType::Binary:
        case ColumnType::Text:
        case ColumnType::Ole:
        case ColumnType::Memo:
        case ColumnType::Guid:
        case ColumnType::Numeric:
        case ColumnType::BigInt:
            return true;
        default:
            return false;
    }
}

std::vector<std::uint8_t> EncodeText(const std::u16string& text, bool compress) {
    // Two characters take four bytes either way, because the compressed form starts with a
    // two-byte mark; three take five bytes instead of six.
    bool compressible = compress && text.size() > 2;
    for (std::size_t i = 0; compressible && i < text.size(); ++i) {
        // Zero is excluded because a 0x00 byte switches the character width in compressed text. A
        // single character outside the range sends the whole text to UTF-16.
        compressible = text[i] >= 0x01 && text[i] <= 0xff;
    }
    std::vector<std::uint8_t> out;
    if (compressible) {
        out.reserve(2 + text.size());
        out.push_back(0xff);
        out.push_back(0xfe);
        for (const char16_t c : text) out.push_back(static_cast<std::uint8_t>(c));
        return out;
    }
    out.reserve(2 * text.size());
    for (const char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

bool EncodeBoolean(const ColumnDef& col, const Value& v) {
    if (v.kind() != K::Boolean) Refuse(col, "a Yes/No field takes only Yes or No");
    return v.AsBool();
}

std::vector<std::uint8_t> EncodeValue(const ColumnDef& col, const Value& v) {
    switch (col.Type()) {
        case ColumnType::Byte:
            // The braces build a vector holding this one byte; parentheses would take the number
            // as a length.
            return {Fitting<std::uint8_t>(col, v)};
        case ColumnType::Int16:
            return Little(Fitting<std::int16_t>(col, v));
        case ColumnType::Int32:
            return Little(Fitting<std::int32_t>(col, v));
        case ColumnType::BigInt:
            return Little(Fitting<std::int64_t>(col, v));
        case ColumnType::Money:
            // A Currency value already carries its amount times 10000, the stored form, so it
            // needs no range check.
            if (v.kind() == K::Currency) return Little(v.AsCurrency().scaled);
            {
                const std::int64_t i = Fitting<std::int64_t>(col, v);
                // The largest whole amount is 922337203685477; checking before the multiplication
                // keeps it from overflowing.
                constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10000;
                if (i > kLimit || i < -kLimit) Refuse(col, "beyond the currency range");
                return Little(i * 10000);
            }
        case ColumnType::Single: {
            if (v.kind() == K::Single) return Little(v.AsSingle());
            const double d = Floating(col, v);
            const auto f = static_cast<float>(d);
            // Converting back shows whether the float holds the number exactly: 0.5 passes, while
            // a Double 0.1 is refused, as is the integer 16777217.
            if (static_cast<double>(f) != d) Refuse(col, "the number does not fit a Single");
            return Little(f);
        }
        case ColumnType::Double:
            return Little(Floating(col, v));
        case ColumnType::DateTime:
            if (v.kind() != K::Date) Refuse(col, "expects a date");
            return Little(v.AsDate().days);
        case ColumnType::Guid:
            if (v.kind() != K::Guid) Refuse(col, "expects a GUID");
            return GuidBytes(col, v.AsGuid().text);
        case ColumnType::Numeric:
            if (v.kind() == K::Decimal) return DecimalBytes(col, v.AsDecimal().text);
            // Whole numbers take the same path as decimal text, so scale and precision apply to
            // them too.
            if (const auto i = Integer(v)) return DecimalBytes(col, std::to_string(*i));
            Refuse(col, "expects a decimal number");
        case ColumnType::Text: {
            if (v.kind() != K::Text) Refuse(col, "expects text");
            const std::u16string text = Utf8ToUtf16(v.AsText());
            // The column's length is in bytes at two per character, so a length of 100 allows 50
            // characters. Compression does not raise the limit, and a character outside the 16-bit
            // range counts as two.
            const std::size_t allowed = col.length / 2u;
            if (text.size() > allowed) TooLong(col, text.size(), allowed, "characters");
            return EncodeText(text, col.IsCompressedText());
        }
        case ColumnType::Binary: {
            if (v.kind() != K::Bytes) Refuse(col, "expects binary data");
            if (v.AsBytes().size() > col.length) {
                TooLong(col, v.AsBytes().size(), col.length, "bytes");
            }
            return v.AsBytes();
        }
        default:
            // Yes/No, memo and OLE columns end here as well, so callers must send those to their
            // own functions first.
            Refuse(col, "the writer cannot store fields of type " + std::to_string(col.type));
    }
}

std::u16string MemoText(const ColumnDef& col, const Value& v) {
    if (v.kind() != K::Text) Refuse(col, "expects text");
    std::u16string text = Utf8ToUtf16(v.AsText());
    // The limit is in characters, half the byte limit of OleBytes, since each takes two bytes in
    // UTF-16.
    constexpr std::size_t kMaxChars = 0x3fffffff / 2;
    if (text.size() > kMaxChars) TooLong(col, text.size(), kMaxChars, "characters");
    return text;
}

std::vector<std::uint8_t> OleBytes(const ColumnDef& col, const Value& v) {
    if (v.kind() != K::Bytes) Refuse(col, "expects binary data");
    // Checked before the bytes are copied into the result.
    constexpr std::size_t kMaxBytes = 0x3fffffff;
    if (v.AsBytes().size() > kMaxBytes) TooLong(col, v.AsBytes().size(), kMaxBytes, "bytes");
    return v.AsBytes();
}

}  // namespace feldwerk::data::jet
