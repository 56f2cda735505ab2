#include "data/values/EqualityKey.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "data/values/NumberText.h"
#include "data/values/TextMatch.h"

namespace feldwerk::data {

namespace {

template <class F>
std::string FloatKey(F f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    char buffer[512];
    // Fixed notation without a precision is the shortest text that reads back
    // as the same number, so 0.1 gives "0.1".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::fixed);
    if (r.ec != std::errc()) return "nan";
    return numtext::CanonicalDecimal(std::string_view(buffer, r.ptr - buffer)).value_or("nan");
}

void AppendInteger(std::string& out, std::int64_t i) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, i);
    out.append(buffer, r.ptr);
}

// The canonical decimal text of scaled / 10000, as CanonicalDecimal writes it.
void AppendCurrencyKey(std::string& out, std::int64_t scaled) {
    const bool negative = scaled < 0;
    const std::uint64_t u = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(scaled)
                                     : static_cast<std::uint64_t>(scaled);
    if (negative) out += '-';
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, u / 10000);
    out.append(buffer, r.ptr);
    auto fraction = static_cast<unsigned>(u % 10000);
    if (fraction == 0) return;
    char digits[4];
    for (int i = 3; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    std::size_t length = 4;
    while (digits[length - 1] == '0') --length;
    out += '.';
    out.append(digits, length);
}

// Dates far outside any calendar are keyed by their number of days.
bool HasSecondsKey(double days) {
    return std::isfinite(days) && std::fabs(days) <= 1e8;
}

// Whole seconds since 30.12.1899, a half second rounding up. Before that day
// the fraction still counts forward from midnight, so the day and the time
// are taken apart first. Rounded through the milliseconds, as the time a
// date is shown and written into a key query with, so that a stored ".500"
// meets the second it shows as. Requires HasSecondsKey(days).
std::int64_t DateSeconds(double days) {
    constexpr std::int64_t kMillisPerDay = 86400000;
    double whole = 0;
    const double fraction = std::modf(days, &whole);
    const std::int64_t ms = static_cast<std::int64_t>(whole) * kMillisPerDay +
                            static_cast<std::int64_t>(std::llround(
                                std::fabs(fraction) * static_cast<double>(kMillisPerDay)));
    const std::int64_t halfUp = ms + 500;
    return halfUp / 1000 - (halfUp % 1000 < 0 ? 1 : 0);
}

bool IsIntegerKind(Value::Kind k) {
    using K = Value::Kind;
    return k == K::Byte || k == K::Int16 || k == K::Int32 || k == K::Int64;
}

// The number an integer or currency value stands for, times 10000; nullopt
// for other kinds and for integers whose scaled value overflows (no
// currency can equal them).
std::optional<std::int64_t> ScaledExactly(const Value& v) {
    if (v.kind() == Value::Kind::Currency) return v.AsCurrency().scaled;
    if (!IsIntegerKind(v.kind())) return std::nullopt;
    const std::int64_t i = v.IntegerValue();
    if (i > INT64_MAX / 10000 || i < INT64_MIN / 10000) return std::nullopt;
    return i * 10000;
}

}  // namespace

void AppendEqualityKey(std::string& key, const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Null:
            break;
        case K::Text:
            key.reserve(key.size() + 1 + v.AsText().size());
            key += 'T';
            AppendCaseFold(key, v.AsText());
            break;
        case K::Boolean:
            key += v.AsBool() ? "B1" : "B0";
            break;
        case K::Byte:
        case K::Int16:
        case K::Int32:
        case K::Int64:
            key += 'N';
            AppendInteger(key, v.IntegerValue());
            break;
        case K::Single:
            key += 'N';
            key += FloatKey(v.AsSingle());
            break;
        case K::Double:
            key += 'N';
            key += FloatKey(v.AsDouble());
            break;
        case K::Currency:
            key += 'N';
            AppendCurrencyKey(key, v.AsCurrency().scaled);
            break;
        case K::Decimal:
            key += 'N';
            key += numtext::CanonicalDecimal(v.AsDecimal().text).value_or(v.AsDecimal().text);
            break;
        case K::Date: {
            const double days = v.AsDate().days;
            key += 'D';
            if (HasSecondsKey(days)) {
                AppendInteger(key, DateSeconds(days));
            } else {
                key += FloatKey(days);
            }
            break;
        }
        case K::Guid: {
            const std::string& g = v.AsGuid().text;
            key.reserve(key.size() + 1 + g.size());
            key += 'G';
            for (char c : g) key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            break;
        }
        case K::Bytes: {
            const Bytes& b = v.AsBytes();
            key.reserve(key.size() + 1 + b.size());
            key += 'X';
            key.append(b.begin(), b.end());
            break;
        }
    }
}

std::string EqualityKey(const Value& v) {
    std::string key;
    AppendEqualityKey(key, v);
    return key;
}

bool KeysEqual(const Value& a, const Value& b) {
    using K = Value::Kind;
    const K ka = a.kind();
    const K kb = b.kind();
    if (ka == K::Text && kb == K::Text) return FoldedEqual(a.AsText(), b.AsText());
    if ((IsIntegerKind(ka) || ka == K::Currency) && (IsIntegerKind(kb) || kb == K::Currency)) {
        if (IsIntegerKind(ka) && IsIntegerKind(kb)) return a.IntegerValue() == b.IntegerValue();
        const auto sa = ScaledExactly(a);
        const auto sb = ScaledExactly(b);
        // An integer too large to scale is beyond every currency.
        return sa && sb && *sa == *sb;
    }
    // Shortest texts of finite floating values are equal exactly when the values are.
    if (ka == K::Double && kb == K::Double && std::isfinite(a.AsDouble()) &&
        std::isfinite(b.AsDouble())) {
        return a.AsDouble() == b.AsDouble();
    }
    if (ka == K::Single && kb == K::Single && std::isfinite(a.AsSingle()) &&
        std::isfinite(b.AsSingle())) {
        return a.AsSingle() == b.AsSingle();
    }
    if (ka == K::Date && kb == K::Date && HasSecondsKey(a.AsDate().days) &&
        HasSecondsKey(b.AsDate().days)) {
        return DateSeconds(a.AsDate().days) == DateSeconds(b.AsDate().days);
    }
    if (ka == K::Boolean && kb == K::Boolean) return a.AsBool() == b.AsBool();
    return EqualityKey(a) == EqualityKey(b);
}

}  // namespace feldwerk::data
