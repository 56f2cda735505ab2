/*
 * Turns texts and typed values into the Value kind that a given ADO field type takes, or refuses
 * them by throwing. FromText reads a text for a type. ConvertTo settles Null and text targets
 * itself, hands text sources to FromText and sends the remaining kinds to one helper per target
 * type. The inner readers report failure as nullopt or Null, and their callers turn that into the
 * refusal that names the value or text and the type. Decimals travel as digit strings through
 * numtext, which keeps them independent of the locale and exact until a target type needs
 * rounding. The code holds no state between calls.
 */
#include "data/values/ValueParse.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "data/values/AsciiText.h"
#include "data/values/ConversionError.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/NumberText.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

using Kind = Value::Kind;

// Must stay 10 to the power of Currency::kScale: this file scales by the factor in arithmetic and
// by kScale in text conversions, and both have to give the same ten-thousandths.
constexpr std::int64_t kCurrencyFactor = 10000;

// Types for which FromText takes no text at all; ConvertTo fills them from a Bytes value only.
bool IsBinaryType(int t) {
    return t == adtype::kVarBinary || t == adtype::kLongVarBinary;
}

// Below 2^39 neighbouring doubles lie at most 2^-14 apart, so the reals that
// read back as one double span less than 0.0001 and hold at most one multiple
// of 0.0001. When that multiple reads back as d, it is also the shortest text
// of d: any shorter text would need a digit beyond the fourth decimal.
constexpr double kExactCurrencyLimit = 549755813888.0;  // 2^39

// The currency of d without the decimal text, or nullopt when d is not the
// double nearest to a multiple of 0.0001 within the limit.
std::optional<Currency> CurrencyByArithmetic(double d) {
    // Written as a negated "less than" so that NaN, for which every comparison is false, leaves
    // here too. The limit also keeps the cast to int64 below in range.
    if (!(std::fabs(d) < kExactCurrencyLimit)) return std::nullopt;
    const double product = d * static_cast<double>(kCurrencyFactor);
    // The rounding of the guess may be off by one; the check below catches it.
    const auto k = static_cast<std::int64_t>(product < 0 ? product - 0.5 : product + 0.5);
    // k is below 2^53, so it and the quotient are exact up to the one rounding
    // that reading the text k / 10000 would do as well.
    if (static_cast<double>(k) / static_cast<double>(kCurrencyFactor) != d) return std::nullopt;
    // 12.5 gives the product 125000 and k = 125000; 125000 / 10000 is 12.5 again, so k is
    // accepted. 0.1 + 0.2 gives k = 3000, but 3000 / 10000 is not that double, so the caller takes
    // the way through the text.
    return Currency{k};
}

// The quick arithmetic answers for doubles that are exactly what a currency reads back as; the
// others are rounded half to even from their decimal text. nullopt for NaN, infinities and amounts
// beyond the int64 range of ten-thousandths.
std::optional<Currency> CurrencyFromDoubleChecked(double d) {
    if (const auto fast = CurrencyByArithmetic(d)) return fast;
    // FormatShortestFixed requires a finite value, so this test has to come before it.
    if (!std::isfinite(d)) return std::nullopt;
    // Rounding the shortest decimal text of d (not d * 10000) keeps what the
    // double was meant to be: 0.1 + 0.2 is 0.3000, 1.00005 a tie.
    // In fixed notation however long: 5.55e-17 is a currency too (0.0000).
    const auto parts = numtext::ParseDecimal(numtext::FormatShortestFixed(d));
    if (!parts) return std::nullopt;
    const auto scaled = numtext::ScaledInteger(*parts, Currency::kScale);
    if (!scaled) return std::nullopt;
    return Currency{*scaled};
}

// "-3" gives -3, while "12.5" and integers beyond int64 give nullopt. The fraction is tested first
// because ScaledInteger with scale 0 would round it away.
std::optional<std::int64_t> DecimalInteger(const Decimal& d) {
    const auto parts = numtext::ParseDecimal(d.text);
    if (!parts || numtext::HasFraction(*parts)) return std::nullopt;
    return numtext::ScaledInteger(*parts, 0);
}

// The integer a value stands for exactly; nullopt for a fraction, for a value
// beyond int64 and for kinds that are not numbers.
std::optional<std::int64_t> ExactInteger(const Value& v) {
    switch (v.kind()) {
        case Kind::Boolean:
        case Kind::Byte:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
            return v.IntegerValue();
        case Kind::Single:
        case Kind::Double: {
            // Every float is exact as a double, so one range and fraction test serves both kinds.
            const double d = v.kind() == Kind::Single ? v.AsSingle() : v.AsDouble();
            // 2^63 is exact as a double; int64 holds [-2^63, 2^63).
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != std::trunc(d)) {
                // NaN and the infinities end here as well, since they fail the range test. The
                // test must precede the cast, because converting a double outside int64 is
                // undefined behaviour.
                return std::nullopt;
            }
            return static_cast<std::int64_t>(d);
        }
        case Kind::Currency: {
            const std::int64_t s = v.AsCurrency().scaled;
            // 120000 ten-thousandths are 12; 125000 leave a remainder of 5000 and are refused
            // instead of being cut to 12.
            if (s % kCurrencyFactor != 0) return std::nullopt;
            return s / kCurrencyFactor;
        }
        case Kind::Decimal:
            return DecimalInteger(v.AsDecimal());
        default:
            return std::nullopt;
    }
}

// A number as a double (rounded for big integers and decimals).
std::optional<double> NumberAsDouble(const Value& v) {
    switch (v.kind()) {
        case Kind::Boolean:
        case Kind::Byte:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
            return static_cast<double>(v.IntegerValue());
        case Kind::Single:
            return static_cast<double>(v.AsSingle());
        case Kind::Double:
            return v.AsDouble();
        case Kind::Currency:
            return CurrencyToDouble(v.AsCurrency());
        case Kind::Decimal: {
            const auto parts = numtext::ParseDecimal(v.AsDecimal().text);
            return parts ? numtext::ToDouble(*parts) : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Picks the narrowest check for the ADO type t and builds the matching kind. Null is free to mean
// "does not fit" because no integer is ever returned as Null; callers must test for it before
// passing the result on. wideInteger matters for kInteger alone.
Value IntegerOfType(std::int64_t i, int t, bool wideInteger) {
    switch (t) {
        case adtype::kSmallInt:
            if (i >= INT16_MIN && i <= INT16_MAX) return Value::Int16(static_cast<std::int16_t>(i));
            break;
        case adtype::kTinyInt:
            // Value::Byte is unsigned and could not hold -128 to -1, so the signed type travels as
            // Int16.
            if (i >= INT8_MIN && i <= INT8_MAX) return Value::Int16(static_cast<std::int16_t>(i));
            break;
        case adtype::kUnsignedTinyInt:
            if (i >= 0 && i <= UINT8_MAX) return Value::Byte(static_cast<std::uint8_t>(i));
            break;
        case adtype::kInteger:
            if (i >= INT32_MIN && i <= INT32_MAX) return Value::Int32(static_cast<std::int32_t>(i));
            // SQLite keeps what it was given, also in an INTEGER column.
            if (wideInteger) return Value::Int64(i);
            break;
        case adtype::kBigInt:
            return Value::Int64(i);
        default:
            break;
    }
    return Value();  // Null: out of range
}

// Reads a number text for one of the numeric types; nullopt when it is malformed, out of range, or
// has a fraction that an integer type cannot hold. Both "." and "," count as the decimal sign, so
// "1.234" is a little over one and not a thousand.
std::optional<Value> NumberFromText(std::string_view text, int t) {
    const auto parts = numtext::ParseDecimal(text);
    if (!parts) return std::nullopt;
    switch (t) {
        case adtype::kSingle: {
            const auto f = numtext::ToFloat(*parts);
            return f ? std::optional<Value>(Value::Single(*f)) : std::nullopt;
        }
        case adtype::kDouble: {
            const auto d = numtext::ToDouble(*parts);
            return d ? std::optional<Value>(Value::Double(*d)) : std::nullopt;
        }
        case adtype::kCurrency: {
            // Digits beyond the fourth decimal are rounded half to even: "1,00005" becomes 10000
            // ten-thousandths, "1,00015" becomes 10002.
            const auto s = numtext::ScaledInteger(*parts, Currency::kScale);
            return s ? std::optional<Value>(Value::Money(Currency{*s})) : std::nullopt;
        }
        case adtype::kNumeric: {
            auto d = MakeDecimal(text);
            return d ? std::optional<Value>(Value::Dec(std::move(*d))) : std::nullopt;
        }
        default: {  // the integer types
            // "12,00" passes as 12 because its fraction holds only zeros; "12,5" is refused, not
            // rounded.
            if (numtext::HasFraction(*parts)) return std::nullopt;
            const auto i = numtext::ScaledInteger(*parts, 0);
            if (!i) return std::nullopt;
            // With false, a text beyond 32 bits is refused for kInteger, whereas ConvertTo lets an
            // integer value of that size through as Int64.
            Value v = IntegerOfType(*i, t, false);
            return v.IsNull() ? std::nullopt : std::optional<Value>(std::move(v));
        }
    }
}

Value ToBoolean(const Value& v, int t) {
    switch (v.kind()) {
        case Kind::Boolean:
            return v;
        case Kind::Byte:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
            return Value::Boolean(v.IntegerValue() != 0);
        case Kind::Single:
        case Kind::Double: {
            const double d = v.kind() == Kind::Single ? v.AsSingle() : v.AsDouble();
            // NaN differs from 0.0 and would otherwise read as true.
            if (std::isnan(d)) ThrowValueRefused(v, t);
            return Value::Boolean(d != 0.0);
        }
        case Kind::Currency:
            return Value::Boolean(v.AsCurrency().scaled != 0);
        case Kind::Decimal:
            // Relies on the canonical form, in which "0" is the only text of zero; a Decimal built
            // by hand as "0.0" would read as true.
            return Value::Boolean(v.AsDecimal().text != "0");
        default:
            ThrowValueRefused(v, t);
    }
}

Value ToFloating(const Value& v, int t) {
    // A date converts to its day number for kDouble only. For kSingle it falls through to
    // NumberAsDouble, which knows no dates, and is refused.
    if (v.kind() == Kind::Date && t == adtype::kDouble) return Value::Double(v.AsDate().days);
    if (t == adtype::kSingle) {
        if (v.kind() == Kind::Single) return v;
        if (v.kind() == Kind::Decimal) {  // directly, to round only once
            const auto parts = numtext::ParseDecimal(v.AsDecimal().text);
            const auto f = parts ? numtext::ToFloat(*parts) : std::nullopt;
            if (!f) ThrowValueRefused(v, t);
            return Value::Single(*f);
        }
    }
    const auto d = NumberAsDouble(v);
    if (!d) ThrowValueRefused(v, t);
    if (t == adtype::kDouble) return Value::Double(*d);
    // Finite doubles beyond the float range are refused before the cast, whose result would be
    // undefined for them. NaN and infinities pass and stay what they are.
    if (std::isfinite(*d) && std::fabs(*d) > FLT_MAX) ThrowValueRefused(v, t);
    return Value::Single(static_cast<float>(*d));
}

Value ToCurrency(const Value& v, int t) {
    switch (v.kind()) {
        case Kind::Currency:
            return v;
        case Kind::Boolean:
        case Kind::Byte:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64: {
            const std::int64_t i = v.IntegerValue();
            // Tested before the multiplication, since signed overflow is undefined. The largest
            // whole amount that passes is 922337203685477 in either direction.
            if (i > INT64_MAX / kCurrencyFactor || i < INT64_MIN / kCurrencyFactor) {
                ThrowValueRefused(v, t);
            }
            return Value::Money(Currency{i * kCurrencyFactor});
        }
        case Kind::Single:
        case Kind::Double: {
            const auto c =
                CurrencyFromDoubleChecked(v.kind() == Kind::Single ? v.AsSingle() : v.AsDouble());
            if (!c) ThrowValueRefused(v, t);
            return Value::Money(*c);
        }
        case Kind::Decimal: {
            const auto parts = numtext::ParseDecimal(v.AsDecimal().text);
            const auto s = parts ? numtext::ScaledInteger(*parts, Currency::kScale) : std::nullopt;
            if (!s) ThrowValueRefused(v, t);
            return Value::Money(Currency{*s});
        }
        default:
            ThrowValueRefused(v, t);
    }
}

// Each source kind is first written as a plain decimal text, which MakeDecimal brings into
// canonical form. Kinds without a number, NaN and infinities leave d empty and are refused
// together at the end.
Value ToDecimal(const Value& v, int t) {
    std::optional<Decimal> d;
    switch (v.kind()) {
        case Kind::Decimal:
            return v;
        case Kind::Boolean:
        case Kind::Byte:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
            d = MakeDecimal(std::to_string(v.IntegerValue()));
            break;
        case Kind::Currency:
            d = MakeDecimal(numtext::ScaledText(v.AsCurrency().scaled, Currency::kScale, '.'));
            break;
        case Kind::Single:
            if (std::isfinite(v.AsSingle())) d = MakeDecimal(numtext::FormatShortest(v.AsSingle()));
            break;
        case Kind::Double:
            if (std::isfinite(v.AsDouble())) d = MakeDecimal(numtext::FormatShortest(v.AsDouble()));
            break;
        default:
            break;
    }
    if (!d) ThrowValueRefused(v, t);  // also a huge double written with an exponent
    return Value::Dec(std::move(*d));
}

// Only a Date or a Double within the OLE date range becomes a date; integers, Single and Currency
// are refused even where the number would be a valid day.
Value ToDate(const Value& v, int t) {
    if (v.kind() == Kind::Date) return v;
    if (v.kind() == Kind::Double && IsValidOleDate(Date{v.AsDouble()})) {
        return Value::When(Date{v.AsDouble()});
    }
    ThrowValueRefused(v, t);
}

// The type a value of this kind naturally belongs to, for sizes in fields of
// a type this module does not know.
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// Text types take the text unchanged, the empty one included; for every other type an empty text
// is refused and does not become Null. A case that cannot read the text breaks out of the switch
// to the common refusal at the end.
Value FromText(std::string_view text, int adoType) {
    if (IsTextType(adoType)) return Value::Text(std::string(text));
    if (text.empty() || IsBinaryType(adoType)) ThrowTextRefused(text, adoType);
    switch (adoType) {
        case adtype::kBoolean:
            // Of the numbers only "-1" and "0" are accepted, so "1" is refused here although
            // ConvertTo turns the integer 1 into true.
            if (text == "-1" || EqualIgnoringAsciiCase(text, "wahr") ||
                EqualIgnoringAsciiCase(text, "true")) {
                return Value::Boolean(true);
            }
            if (text == "0" || EqualIgnoringAsciiCase(text, "falsch") ||
                EqualIgnoringAsciiCase(text, "false")) {
                return Value::Boolean(false);
            }
            break;
        case adtype::kSmallInt:
        case adtype::kInteger:
        case adtype::kSingle:
        case adtype::kDouble:
        case adtype::kCurrency:
        case adtype::kTinyInt:
        case adtype::kUnsignedTinyInt:
        case adtype::kBigInt:
        case adtype::kNumeric:
            if (auto v = NumberFromText(text, adoType)) return std::move(*v);
            break;
        case adtype::kDBTimeStamp:
            if (const auto d = ParseGermanDate(text)) return Value::When(*d);
            break;
        case adtype::kGuid:
            if (auto g = MakeGuid(text)) return Value::Id(std::move(*g));
            break;
        default:
            break;
    }
    ThrowTextRefused(text, adoType);
}

// The order of the tests matters: Null stays Null for every type, then text targets, then text
// sources are dealt with, so the helpers called from the switch never meet Null or Text. A value
// that already has the target's kind comes back unchanged.
Value ConvertTo(const Value& v, int adoType) {
    if (v.IsNull()) return v;
    if (IsTextType(adoType)) {
        // The placeholder text of binary data is no value: writing it would destroy the data.
        if (v.kind() == Kind::Bytes) ThrowValueRefused(v, adoType);
        return v.kind() == Kind::Text ? v : Value::Text(ToText(v));
    }
    if (v.kind() == Kind::Text) {
        if (adoType == adtype::kDBTimeStamp) {
            // ISO dates are tried first; a text that is none, or lies outside the OLE range, still
            // gets its chance as a German date in FromText.
            if (const auto d = ParseIsoDate(v.AsText()); d && IsValidOleDate(*d)) {
                return Value::When(*d);
            }
        }
        return FromText(v.AsText(), adoType);
    }
    switch (adoType) {
        case adtype::kBoolean:
            return ToBoolean(v, adoType);
        case adtype::kSmallInt:
        case adtype::kInteger:
        case adtype::kTinyInt:
        case adtype::kUnsignedTinyInt:
        case adtype::kBigInt: {
            const auto i = ExactInteger(v);
            if (!i) ThrowValueRefused(v, adoType);
            // An Int64 of 3000000000 stays Int64 for kInteger, because its source is an integer
            // kind; the same number held as Double or Currency is refused.
            Value out = IntegerOfType(*i, adoType, v.IsInteger());
            if (out.IsNull()) ThrowValueRefused(v, adoType);
            return out;
        }
        case adtype::kSingle:
        case adtype::kDouble:
            return ToFloating(v, adoType);
        case adtype::kCurrency:
            return ToCurrency(v, adoType);
        case adtype::kNumeric:
            return ToDecimal(v, adoType);
        case adtype::kDBTimeStamp:
            return ToDate(v, adoType);
        case adtype::kGuid:
            if (v.kind() == Kind::Guid) return v;
            break;
        case adtype::kVarBinary:
        case adtype::kLongVarBinary:
            if (v.kind() == Kind::Bytes) return v;
            break;
        default:
            break;
    }
    ThrowValueRefused(v, adoType);
}

// Strips the sign of zero, leading integer zeros and trailing fraction zeros, so that equal
// numbers get equal texts and Decimal's comparison by text finds them equal. "-007,250" keeps "7"
// from the integer digits and "25" from the fraction, giving "-7.25".
std::optional<Decimal> MakeDecimal(std::string_view text) {
    const auto parts = numtext::ParseDecimal(text);
    if (!parts) return std::nullopt;
    const std::size_t firstInt = parts->intDigits.find_first_not_of('0');
    const std::size_t lastFrac = parts->fracDigits.find_last_not_of('0');
    // Must come before the sign is written, or "-0,00" would become "-0".
    if (firstInt == std::string::npos && lastFrac == std::string::npos) return Decimal{"0"};
    std::string out = parts->negative ? "-" : "";
    // A number below one has no integer digit left after stripping and gets a "0", as in "0.5"
    // from ",5".
    out += firstInt == std::string::npos ? "0" : parts->intDigits.substr(firstInt);
    if (lastFrac != std::string::npos) {
        out += '.';
        out.append(parts->fracDigits, 0, lastFrac + 1);
    }
    return Decimal{std::move(out)};
}

// The throwing form for callers outside: NaN, infinities and amounts too large for a currency are
// refused.
Currency CurrencyFromDouble(double d) {
    const auto c = CurrencyFromDoubleChecked(d);
    if (!c) ThrowValueRefused(Value::Double(d), adtype::kCurrency);
    return *c;
}

double CurrencyToDouble(Currency c) {
    // Through the exact decimal text, so that 0.1 reads as the double 0.1.
    const auto parts = numtext::ParseDecimal(numtext::ScaledText(c.scaled, Currency::kScale, '.'));
    return numtext::ToDouble(*parts).value_or(0.0);
}

// Takes the 36 characters with or without the pair of braces and returns them braced and in upper
// case, so that Guid's comparison by text does not depend on how the text was written. A single
// brace makes 37 characters and gives nullopt.
std::optional<Guid> MakeGuid(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    std::string out = "{";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The hyphens after groups of 8, 4, 4 and 4 digits; the last group has 12.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return std::nullopt;
        } else if (!IsHex(c)) {
            return std::nullopt;
        }
        out += c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out += '}';
    return Guid{std::move(out)};
}

}  // namespace feldwerk::data
