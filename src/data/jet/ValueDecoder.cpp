/*
 * Converts the raw bytes of one field into a Value, choosing the conversion by the column's type.
 * DecodeValue settles Yes/No and null fields first, then checks the length of fixed-size types
 * before Load, GuidText or DecimalText touches the bytes, since none of these checks it. Text
 * columns are decoded according to the file format, and memo and OLE fields are first read in full
 * through ReadLongValue.
 */
#include "data/jet/ValueDecoder.h"

#include <array>
#include <cstring>

#include "data/jet/LongValue.h"
#include "data/jet/PageFile.h"
#include "data/values/Utf16.h"

namespace feldwerk::data::jet {

namespace {

// Copies instead of casting the pointer, because a field may start at an unaligned address. b must
// hold at least sizeof(T) bytes, and the result is right only on a little-endian host.
template <class T>
T Load(std::span<const std::uint8_t> b) {
    T v;
    std::memcpy(&v, b.data(), sizeof v);
    return v;
}

std::string Text(const PageFile& file, std::span<const std::uint8_t> bytes) {
    if (file.Format().IsJet3()) return DecodeCodePage(bytes, file.CodePage());
    return DecodeJet4Text(bytes);
}

}  // namespace

std::string DecodeJet4Text(std::span<const std::uint8_t> bytes) {
    std::u16string units;
    if (bytes.size() >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) {
        bool compressed = true;
        // Example: FF FE 41 42 00 3A 26 00 43 gives A and B from single bytes, switches at 00,
        // reads 3A 26 as U+263A, switches back and ends with C.
        for (std::size_t i = 2; i < bytes.size();) {
            if (bytes[i] == 0x00) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units.push_back(bytes[i++]);
            } else if (i + 1 < bytes.size()) {
                units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
                i += 2;
            } else {
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
        }
    }
    return Utf16ToUtf8(units);
}

std::string GuidText(std::span<const std::uint8_t> b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Position i of the text takes stored byte kOrder[i], so stored 33 22 11 00 prints as
    // 00112233.
    static constexpr std::array<int, 16> kOrder = {3, 2, 1,  0,  5,  4,  7,  6,
                                                   8, 9, 10, 11, 12, 13, 14, 15};
    std::string out = "{";
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        const std::uint8_t v = b[static_cast<std::size_t>(kOrder[i])];
        out += kHex[v >> 4];
        out += kHex[v & 15];
    }
    return out + "}";
}

std::string DecimalText(std::span<const std::uint8_t> b, std::uint8_t scale) {
    // The magnitude as four 32-bit words, most significant first.
    std::array<std::uint32_t, 4> words{};
    for (std::size_t w = 0; w < 4; ++w) {
        const std::size_t at = 1 + 4 * w;
        words[w] = static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
                   static_cast<std::uint32_t>(b[at + 2]) << 16 |
                   static_cast<std::uint32_t>(b[at + 3]) << 24;
    }
    std::string digits;
    auto nonZero = [&] { return words[0] | words[1] | words[2] | words[3]; };
    while (nonZero() != 0) {
        std::uint64_t rest = 0;
        // Divides the whole 128-bit number by 10, taking each word's remainder into the next lower
        // word. rest stays below 10, so each quotient fits 32 bits. The final remainder is the
        // next decimal digit, lowest first, hence the insertion at the front.
        for (auto& w : words) {
            const std::uint64_t cur = rest << 32 | w;
            w = static_cast<std::uint32_t>(cur / 10);
            rest = cur % 10;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + rest));
    }
    // Leaves at least one digit before the point: 5 at scale 2 becomes 005, which splits into 0
    // and 05 and reads 0.05. A zero magnitude has no digits until here.
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string text = whole + (fraction.empty() ? "" : "." + fraction);
    // Returned before the sign is looked at, so zero never reads as -0.
    if (text == "0") return text;
    return (b[0] != 0 ? "-" : "") + text;
}

Value DecodeValue(const PageFile& file, std::uint32_t owner, const ColumnDef& col,
                  const Field& field) {
    // Must come before the null test: a Yes/No value is carried by field.boolean, not by the
    // bytes, and never decodes to Null.
    if (col.Type() == ColumnType::Boolean) return Value::Boolean(field.boolean);
    if (field.null) return Value::Null();
    const auto b = field.bytes;
    auto need = [&](std::size_t n) {
        if (b.size() < n) {
            throw FormatError(owner, "column '" + col.name + "' holds " + std::to_string(b.size()) +
                                         " bytes, its type needs " + std::to_string(n));
        }
    };
    switch (col.Type()) {
        case ColumnType::Byte:
            need(1);
            return Value::Byte(b[0]);
        case ColumnType::Int16:
            need(2);
            return Value::Int16(Load<std::int16_t>(b));
        case ColumnType::Int32:
        case ColumnType::Complex:
            need(4);
            return Value::Int32(Load<std::int32_t>(b));
        case ColumnType::BigInt:
            need(8);
            return Value::Int64(Load<std::int64_t>(b));
        case ColumnType::Money:
            need(8);
            return Value::Money(Currency{Load<std::int64_t>(b)});
        case ColumnType::Single:
            need(4);
            return Value::Single(Load<float>(b));
        case ColumnType::Double:
            need(8);
            return Value::Double(Load<double>(b));
        case ColumnType::DateTime:
            need(8);
            return Value::When(Date{Load<double>(b)});
        case ColumnType::Guid:
            need(16);
            return Value::Id(Guid{GuidText(b)});
        case ColumnType::Numeric:
            need(17);
            return Value::Dec(Decimal{DecimalText(b, col.scale)});
        case ColumnType::Text:
            return Value::Text(Text(file, b));
        case ColumnType::Memo:
            return Value::Text(Text(file, ReadLongValue(file, owner, b).data));
        case ColumnType::Ole:
            return Value::Blob(ReadLongValue(file, owner, b).data);
        case ColumnType::ExtDateTime:
            return Value::Text(std::string(b.begin(), b.end()));
        case ColumnType::Binary:
        default:
            return Value::Blob(Bytes(b.begin(), b.end()));
    }
}

}  // namespace feldwerk::data::jet
