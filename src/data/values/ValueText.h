// The one value-to-text conversion of the program (German: "Wahr"/"Falsch",
// DD.MM.YYYY dates, decimal comma), the size a value has in a field, and the
// number text SQL statements and storage use. The reverse is ValueParse.
#pragma once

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

// A number written with a decimal point, for SQL texts and storage: integers
// and Boolean (-1 / 0) plain, currency and decimals exact, floating values
// and dates (their days) as the shortest text that reads back the same,
// without exponent unless very long. Throws DataError 3421 for other kinds
// and for NaN or infinity.
std::string SqlNumberText(const Value& v);

}  // namespace feldwerk::data
