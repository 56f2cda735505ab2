// The one value-to-text conversion of the program (German: "Wahr"/"Falsch",
// DD.MM.YYYY dates, decimal comma) and its reverse for typed cell texts, plus
// the conversions between values of different types that the engines need.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/values/FieldInfo.h"
#include "data/values/Value.h"

namespace feldwerk::data {

// The text a value shows as. Null gives "". Never throws.
std::string ToText(const Value& v);

// ActualSize of a value in a field of the given ADO type: Null 0, a text its
// number of characters (code points), bytes their count, a fixed type its
// ADO size. The same on every engine.
long ActualSize(int adoType, const Value& v);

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

// A number written with a decimal point, for SQL texts and storage: integers
// and Boolean (-1 / 0) plain, currency and decimals exact, floating values
// and dates (their days) as the shortest text that reads back the same,
// without exponent unless very long. Throws DataError 3421 for other kinds
// and for NaN or infinity.
std::string SqlNumberText(const Value& v);

}  // namespace feldwerk::data
