/*
 * Builds an index key by appending one piece per column to a single byte vector. Encode walks the
 * columns in order and hands each value to Append, which rules out unsupported columns first, then
 * deals with Yes/No, Null and text, and only then switches on the numeric, date and GUID types.
 * Numbers and dates become fixed-width big-endian bytes that a helper adjusts for sign and
 * direction; GUIDs go out in counted runs, and text is left to the plugged-in encoder. A column
 * that has no key gives false or nullopt, while a value that does not fit its column throws.
 */
#include "data/jet/KeyEncoder.h"

#include <array>
#include <cctype>
#include <cstring>

#include "data/jet/ValueEncoder.h"
#include "data/values/DataError.h"

namespace feldwerk::data::jet {

namespace {

// Compared as unsigned bytes, 0x00 comes before 0x7f and 0xff after 0x80, so Nulls sort first in
// an ascending column and last in a descending one.
constexpr std::uint8_t kAscValue = 0x7f;
constexpr std::uint8_t kAscNull = 0x00;
constexpr std::uint8_t kDescValue = 0x80;
constexpr std::uint8_t kDescNull = 0xff;

// Never returns, so code after a failed check may rely on what was checked, as GuidBytes does when
// it reads *bytes.
[[noreturn]] void Mismatch(const ColumnDef& col, const char* why) {
    throw DataError(errc::kConversion, "Index key of column '" + col.name + "': " + why);
}

// Copies the value's memory and reverses it, which gives big-endian order only on a little-endian
// machine: the 16-bit 258 lies in memory as 02 01 and comes out as 01 02.
template <class T>
std::vector<std::uint8_t> BigEndian(T v) {
    std::array<std::uint8_t, sizeof(T)> le{};
    std::memcpy(le.data(), &v, sizeof v);
    return std::vector<std::uint8_t>(le.rbegin(), le.rend());
}

void Invert(std::vector<std::uint8_t>& b, std::size_t from = 0) {
    for (std::size_t i = from; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(~b[i]);
}

// Integers: the sign bit turned so that negatives sort first.
std::vector<std::uint8_t> IntegerKey(std::vector<std::uint8_t> b, bool ascending) {
    // As 16-bit keys, -1 (ff ff) becomes 7f ff and 1 (00 01) becomes 80 01, so -1 sorts first.
    // Descending, 1 turns into 7f fe and -1 into 80 00.
    b[0] ^= 0x80;
    if (!ascending) Invert(b);
    return b;
}

// IEEE numbers: positives get their sign bit set, negatives every bit inverted.
std::vector<std::uint8_t> FloatKey(std::vector<std::uint8_t> b, bool ascending) {
    const bool negative = (b[0] & 0x80) != 0;
    if (!negative) b[0] ^= 0x80;
    // True for an ascending negative and a descending positive. Ascending, the single 1.0 (3f 80
    // 00 00) becomes bf 80 00 00 and -1.0 (bf 80 00 00) becomes 40 7f ff ff. A descending negative
    // keeps its stored bytes, since two inversions would cancel out.
    if (negative == ascending) Invert(b);
    return b;
}

// Binary data in 8-byte runs, each followed by a byte that says how many of
// its bytes count (9: more runs follow). Descending inverts the runs' bytes
// and the last run's count, never the 9s.
void AppendBinary(std::span<const std::uint8_t> data, bool ascending,
                  std::vector<std::uint8_t>& out) {
    std::size_t pos = 0;
    // Strictly more than 8, so that a last full run is left for the code below and gets the count
    // 8 instead of a 9 that would promise more. The 16 bytes of a GUID give 8 bytes, 9, 8 bytes,
    // 8.
    while (data.size() - pos > 8) {
        for (std::size_t i = 0; i < 8; ++i) {
            out.push_back(ascending ? data[pos + i] : static_cast<std::uint8_t>(~data[pos + i]));
        }
        out.push_back(9);
        pos += 8;
    }
    const std::size_t rest = data.size() - pos;
    // Reached only for empty data, which adds no run at all.
    if (rest == 0) return;
    // The zeros pad a short run to full width: 3 bytes are followed by five zeros and the count 3.
    // Descending inverts the padding too, and the count becomes 0xfc.
    std::array<std::uint8_t, 9> run{};
    std::memcpy(run.data(), data.data() + pos, rest);
    run[8] = static_cast<std::uint8_t>(rest);
    for (auto b : run) out.push_back(ascending ? b : static_cast<std::uint8_t>(~b));
}

// The stored order of a GUID's bytes is little-endian in its first three
// groups; its key uses the order of its text.
std::vector<std::uint8_t> GuidBytes(const ColumnDef& col, const std::string& text) {
    const auto bytes = GuidTextBytes(text);
    if (!bytes) Mismatch(col, "not a GUID");
    return {bytes->begin(), bytes->end()};
}

// A decimal's sign byte (0x80 negative) and 16-byte magnitude at the
// column's scale, big-endian.
std::vector<std::uint8_t> DecimalBytes(const ColumnDef& col, const std::string& text) {
    bool negative = false;
    std::string digits;
    std::size_t fraction = 0;
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A minus counts only as the first character. A plus sign, an exponent, a space or a
        // second point ends in Mismatch.
        if (c == '-' && i == 0) {
            negative = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            if (point) ++fraction;
        } else {
            Mismatch(col, "not a decimal number");
        }
    }
    // Brings the digits to exactly the column's scale, dropping only zeros so that the value stays
    // the same. At scale 2, "1.500" goes from 1500 to 150, "1.5" is padded below from 15 to 150,
    // and "1.505" throws.
    while (fraction > col.scale) {
        if (digits.back() != '0') Mismatch(col, "more digits after the point than the scale");
        digits.pop_back();
        --fraction;
    }
    digits.append(col.scale - fraction, '0');
    const auto magnitude = DecimalWords(digits);
    if (!magnitude) Mismatch(col, "decimal beyond 128 bits");
    const auto& words = *magnitude;
    // A negative zero gets the sign byte of zero, so both have the same key.
    const bool zero = (words[0] | words[1] | words[2] | words[3]) == 0;
    std::vector<std::uint8_t> b;
    b.push_back(negative && !zero ? 0x80 : 0x00);
    for (const auto w : words) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(w >> s));
    }
    return b;
}

}  // namespace

bool KeyEncoder::Supports(const ColumnDef& col) const noexcept {
    switch (col.Type()) {
        case ColumnType::Boolean:
        case ColumnType::Byte:
        case ColumnType::Int16:
        case ColumnType::Int32:
        case ColumnType::BigInt:
        case ColumnType::Money:
        case ColumnType::Single:
        case ColumnType::Double:
        case ColumnType::DateTime:
        case ColumnType::Numeric:
        case ColumnType::Guid:
            return true;
        case ColumnType::Text:
        case ColumnType::Memo:
            return text_ != nullptr && text_->Supports(col);
        default:
            return false;
    }
}

bool KeyEncoder::Append(const ColumnDef& col, bool ascending, const Value& value,
                        std::vector<std::uint8_t>& out) const {
    // Comes before anything is appended, so an unsupported column leaves out as it was.
    if (!Supports(col)) return false;
    using K = Value::Kind;
    if (col.Type() == ColumnType::Boolean) {
        // Yes/No is never Null: its flag byte is always that of a value.
        if (value.kind() != K::Boolean) Mismatch(col, "expects Yes/No");
        out.push_back(ascending ? kAscValue : kDescValue);
        const bool yes = value.AsBool();
        // Ascending, Yes gives 0x00 and No 0xff, so Yes sorts before No; descending swaps the two.
        out.push_back(yes == ascending ? 0x00 : 0xff);
        return true;
    }
    if (value.IsNull()) {
        // A Null is its flag byte alone, with no value bytes after it.
        out.push_back(ascending ? kAscNull : kDescNull);
        return true;
    }
    if (col.IsText()) {
        if (value.kind() != K::Text) Mismatch(col, "expects text");
        // No flag is pushed here because the text encoder writes its own.
        return text_->Append(col, value.AsText(), ascending, out);
    }
    std::vector<std::uint8_t> b;
    // The kind must match the column's exactly: an Int16 value in an Int32 column throws and is
    // not widened, since each type has its own key width.
    auto expect = [&](K kind, const char* what) {
        if (value.kind() != kind) Mismatch(col, what);
    };
    switch (col.Type()) {
        case ColumnType::Byte:
            expect(K::Byte, "expects a byte");
            b = {value.AsByte()};
            // A byte is unsigned and has no sign bit to turn.
            if (!ascending) Invert(b);
            break;
        case ColumnType::Int16:
            expect(K::Int16, "expects an integer");
            b = IntegerKey(BigEndian(value.AsInt16()), ascending);
            break;
        case ColumnType::Int32:
            expect(K::Int32, "expects a long integer");
            b = IntegerKey(BigEndian(value.AsInt32()), ascending);
            break;
        case ColumnType::BigInt:
            expect(K::Int64, "expects a large number");
            b = IntegerKey(BigEndian(value.AsInt64()), ascending);
            break;
        case ColumnType::Money:
            expect(K::Currency, "expects currency");
            b = IntegerKey(BigEndian(value.AsCurrency().scaled), ascending);
            break;
        case ColumnType::Single:
            expect(K::Single, "expects a single");
            b = FloatKey(BigEndian(value.AsSingle()), ascending);
            break;
        case ColumnType::Double:
            expect(K::Double, "expects a double");
            b = FloatKey(BigEndian(value.AsDouble()), ascending);
            break;
        case ColumnType::DateTime:
            expect(K::Date, "expects a date");
            // A date is keyed as its number of days, so one with a negative number takes
            // FloatKey's path for negatives.
            b = FloatKey(BigEndian(value.AsDate().days), ascending);
            break;
        case ColumnType::Numeric: {
            expect(K::Decimal, "expects a decimal");
            b = DecimalBytes(col, value.AsDecimal().text);
            // Read before either branch overwrites the sign byte.
            const bool negative = b[0] != 0;
            if (legacyNumeric_) {
                // The sign byte is set after the inversion here, so it is the same in both
                // directions; the other branch sets it first and lets the inversion turn it.
                // Ascending, both agree: -1.5 at scale 2 (magnitude 150, 0x96) gives 0x00, fifteen
                // 0xff and 0x69.
                if (negative == ascending) Invert(b);
                b[0] = negative ? 0x00 : 0xff;
            } else {
                b[0] = 0xff;
                if (negative == ascending) Invert(b);
            }
            break;
        }
        case ColumnType::Guid:
            expect(K::Guid, "expects a GUID");
            out.push_back(ascending ? kAscValue : kDescValue);
            // With the flag byte, a GUID's key takes 19 bytes.
            AppendBinary(GuidBytes(col, value.AsGuid().text), ascending, out);
            return true;
        default:
            return false;
    }
    out.push_back(ascending ? kAscValue : kDescValue);
    out.insert(out.end(), b.begin(), b.end());
    return true;
}

std::optional<std::vector<std::uint8_t>> KeyEncoder::Encode(std::span<const KeyColumn> columns,
                                                            std::span<const Value> values) const {
    if (columns.size() != values.size()) {
        throw DataError(errc::kConversion, "Index key: " + std::to_string(values.size()) +
                                               " values for " + std::to_string(columns.size()) +
                                               " columns");
    }
    // Stays local until every column has succeeded, so the caller never gets part of a key. No
    // columns at all give an empty key, not nullopt.
    std::vector<std::uint8_t> key;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!Append(*columns[i].column, columns[i].ascending, values[i], key)) return std::nullopt;
    }
    return key;
}

}  // namespace feldwerk::data::jet
