#include "data/values/ValueText.h"

#include <cmath>
#include <string>

#include "data/values/ConversionError.h"
#include "data/values/DateTime.h"
#include "data/values/NumberText.h"
#include "data/values/TextMatch.h"

namespace feldwerk::data {
namespace {

using Kind = Value::Kind;

// The type a value of this kind naturally belongs to, for sizes in fields of
// a type this module does not know.
int NaturalType(Kind k) {
    switch (k) {
        case Kind::Boolean:
            return adtype::kBoolean;
        case Kind::Byte:
            return adtype::kUnsignedTinyInt;
        case Kind::Int16:
            return adtype::kSmallInt;
        case Kind::Int32:
            return adtype::kInteger;
        case Kind::Int64:
            return adtype::kBigInt;
        case Kind::Single:
            return adtype::kSingle;
        case Kind::Double:
            return adtype::kDouble;
        case Kind::Currency:
            return adtype::kCurrency;
        case Kind::Decimal:
            return adtype::kNumeric;
        case Kind::Date:
            return adtype::kDBTimeStamp;
        case Kind::Guid:
            return adtype::kGuid;
        // ActualSize deals with Null, Text and Bytes before it asks for a natural type, so its
        // calls do not end up here.
        default:
            return adtype::kVarChar;
    }
}

}  // namespace

std::string ToText(const Value& v) {
    switch (v.kind()) {
        case Kind::Null:
            return "";
        case Kind::Boolean:
            return v.AsBool() ? "Wahr" : "Falsch";
        case Kind::Byte:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
            return std::to_string(v.IntegerValue());
        case Kind::Single:
            return numtext::FormatGeneral(v.AsSingle(), 7, ',');
        case Kind::Double:
            return numtext::FormatGeneral(v.AsDouble(), 15, ',');
        case Kind::Currency:
            return numtext::ScaledText(v.AsCurrency().scaled, Currency::kScale, ',');
        case Kind::Decimal: {
            std::string text = v.AsDecimal().text;
            for (char& c : text) {
                if (c == '.') c = ',';
            }
            return text;
        }
        case Kind::Date:
            return IsValidOleDate(v.AsDate()) ? FormatGermanDate(v.AsDate())
                                              : numtext::FormatGeneral(v.AsDate().days, 15, ',');
        case Kind::Guid:
            return v.AsGuid().text;
        case Kind::Text:
            return v.AsText();
        case Kind::Bytes:
            return "<Binärdaten / binary data: " + std::to_string(v.AsBytes().size()) + " Bytes>";
    }
    return "";
}

// The size of a value in a field of type adoType. A type with a fixed size answers for any value
// except Null, which is 0. Otherwise texts count in characters, not bytes, so "ß" is 1, and binary
// data counts in bytes.
long ActualSize(int adoType, const Value& v) {
    if (v.IsNull()) return 0;
    if (const long fixed = AdoFixedSize(adoType); fixed != 0) return fixed;
    switch (v.kind()) {
        case Kind::Text:
            return static_cast<long>(CharCount(v.AsText()));
        case Kind::Bytes:
            return static_cast<long>(v.AsBytes().size());
        default:
            // A number in a text field is as long as its display text: 12.5 is written "12,5" and
            // counts 4.
            if (IsTextType(adoType)) return static_cast<long>(CharCount(ToText(v)));
            return AdoFixedSize(NaturalType(v.kind()));
    }
}

std::string SqlNumberText(const Value& v) {
    switch (v.kind()) {
        case Kind::Boolean:
        case Kind::Byte:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
            return std::to_string(v.IntegerValue());
        case Kind::Single:
            if (std::isfinite(v.AsSingle())) return numtext::FormatShortest(v.AsSingle());
            break;
        case Kind::Double:
            if (std::isfinite(v.AsDouble())) return numtext::FormatShortest(v.AsDouble());
            break;
        case Kind::Currency:
            return numtext::ScaledText(v.AsCurrency().scaled, Currency::kScale, '.');
        case Kind::Decimal:
            return v.AsDecimal().text;
        case Kind::Date:
            if (std::isfinite(v.AsDate().days)) return numtext::FormatShortest(v.AsDate().days);
            break;
        default:
            break;
    }
    ThrowValueRefused(v, adtype::kDouble);
}

}  // namespace feldwerk::data
