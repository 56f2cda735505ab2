// Values made from texts and from values of other kinds: a cell text typed by
// the user, read back into a field's type, and the conversions between types
// that the engines need. The text a value shows as is ValueText.
#pragma once

#include <optional>
#include <string_view>

#include "data/values/FieldInfo.h"
#include "data/values/Value.h"

namespace feldwerk::data {

// A text typed by the user, converted to a field's type: Yes/No takes
// "Wahr"/"Falsch"/"True"/"False" in any case and "-1"/"0"; numbers a decimal
// comma or point; dates "d.m.yy" or "d.m.yyyy" with optional "h:mm" or
// "h:mm:ss" (and a time alone, the form a time on 30.12.1899 shows as);
// GUIDs with or without braces; texts are kept. Throws DataError 3421 for
// anything else (also "" for a type that is not a text type, and every text
// for a binary type).
Value FromText(std::string_view text, int adoType);

// A value of any kind converted to the natural kind of an ADO type (the kind
// the engines return for that type); Null stays Null. Throws DataError 3421
// when it cannot be converted without loss of meaning: a fraction or an
// out-of-range number for an integer type, bytes for a text type (their text
// is only a placeholder), a text FromText refuses (a date text may also be
// ISO 8601). An integer beyond 32 bits stays Int64 for type 3.
Value ConvertTo(const Value& v, int adoType);

// The exact decimal text of a value given as digits with "." or ","; nullopt
// when the text is not a plain decimal number.
std::optional<Decimal> MakeDecimal(std::string_view text);

// Currency from a double: its shortest decimal text rounded half to even to
// four decimals. Throws DataError 3421 for NaN, infinity and values beyond
// the currency range.
Currency CurrencyFromDouble(double d);
double CurrencyToDouble(Currency c);

// A canonical GUID from its text (with or without braces, any case); nullopt
// when the text is not a GUID.
std::optional<Guid> MakeGuid(std::string_view text);

}  // namespace feldwerk::data
