/*
 * Builds the bilingual messages for values that do not fit a field type and throws them as
 * kConversion errors. Both throwing functions shorten the offending text and describe the target
 * type by number and name. The one for a Value also converts it to text first and adds its kind.
 * Each fragment is prepared once and used in both the German and the English half, so the two
 * halves cannot disagree.
 */
#include "data/values/ConversionError.h"

#include <string>

#include "data/values/DataError.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

using Kind = Value::Kind;

// The default text carries both languages because the same name is inserted into both halves of a
// message. A type added to adtype needs a case here to be shown by name.
const char* TypeName(int t) {
    switch (t) {
        case adtype::kSmallInt:
            return "SmallInt";
        case adtype::kInteger:
            return "Integer";
        case adtype::kSingle:
            return "Single";
        case adtype::kDouble:
            return "Double";
        case adtype::kCurrency:
            return "Currency";
        case adtype::kBoolean:
            return "Boolean";
        case adtype::kTinyInt:
            return "TinyInt";
        case adtype::kUnsignedTinyInt:
            return "UnsignedTinyInt";
        case adtype::kBigInt:
            return "BigInt";
        case adtype::kGuid:
            return "GUID";
        case adtype::kChar:
            return "Char";
        case adtype::kWChar:
            return "WChar";
        case adtype::kNumeric:
            return "Numeric";
        case adtype::kDBTimeStamp:
            return "DBTimeStamp";
        case adtype::kVarChar:
            return "VarChar";
        case adtype::kLongVarChar:
            return "LongVarChar";
        case adtype::kVarWChar:
            return "VarWChar";
        case adtype::kLongVarWChar:
            return "LongVarWChar";
        case adtype::kVarBinary:
            return "VarBinary";
        case adtype::kLongVarBinary:
            return "LongVarBinary";
        default:
            return "unbekannt / unknown";
    }
}

// There is no default label, so a compiler that checks enum switches can point out a kind without
// a case. The return after the switch covers a value outside the listed kinds.
const char* KindName(Kind k) {
    switch (k) {
        case Kind::Null:
            return "Null";
        case Kind::Boolean:
            return "Boolean";
        case Kind::Byte:
            return "Byte";
        case Kind::Int16:
            return "Int16";
        case Kind::Int32:
            return "Int32";
        case Kind::Int64:
            return "Int64";
        case Kind::Single:
            return "Single";
        case Kind::Double:
            return "Double";
        case Kind::Currency:
            return "Currency";
        case Kind::Decimal:
            return "Decimal";
        case Kind::Date:
            return "Date";
        case Kind::Guid:
            return "GUID";
        case Kind::Text:
            return "Text";
        case Kind::Bytes:
            return "Bytes";
    }
    return "?";
}

// At most 60 characters of a text for a message, cut at a character boundary.
std::string Shorten(std::string_view text) {
    // The limit counts characters, not bytes, so a shortened text may be longer than 60 bytes, and
    // the dots come on top.
    constexpr std::size_t kMaxChars = 60;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "ä" is C3 A4, and
        // only C3 raises chars. The cut falls just before the first byte of the 61st character, so
        // exactly 60 characters pass unchanged.
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u && ++chars > kMaxChars) {
            return std::string(text.substr(0, i)) + "...";
        }
    }
    return std::string(text);
}

// The number stays in the text so that a type TypeName does not know can still be identified.
std::string FieldTypeText(int t) {
    return std::to_string(t) + " (" + TypeName(t) + ")";
}

}  // namespace

// The text is inserted as it is, so quotes or line breaks inside it appear unescaped in the
// message.
void ThrowTextRefused(std::string_view text, int t) {
    const std::string shown = Shorten(text);
    const std::string type = FieldTypeText(t);
    throw DataError(errc::kConversion, "Der Text \"" + shown +
                                           "\" lässt sich nicht in den Feldtyp " + type +
                                           " umwandeln / the text \"" + shown +
                                           "\" cannot be converted to field type " + type);
}

// The kind separates values that look alike as text: an Int32 and a Text may both show "12", but
// one reads "12" (Int32) and the other "12" (Text).
void ThrowValueRefused(const Value& v, int t) {
    const std::string shown = Shorten(ToText(v));
    const std::string what = std::string("\"") + shown + "\" (" + KindName(v.kind()) + ")";
    const std::string type = FieldTypeText(t);
    throw DataError(errc::kConversion, "Der Wert " + what + " lässt sich nicht in den Feldtyp " +
                                           type + " umwandeln / the value " + what +
                                           " cannot be converted to field type " + type);
}

}  // namespace feldwerk::data
