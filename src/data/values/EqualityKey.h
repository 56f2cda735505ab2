// Equality keys: the one meaning of "=" between two values that every engine
// and the comparison share (texts without regard to letter case, numbers by
// their exact decimal value whatever their kind, dates to the second).
#pragma once

#include <string>

#include "data/values/Value.h"

namespace feldwerk::data {

// A text such that two non-Null values are equal under "=" exactly when their
// keys are equal: texts case-folded, numbers of any kind by their exact
// decimal value (3, 3.0 and currency 3 alike), dates to the second. Engines
// hash it to answer "=" look-ups. Requires a non-Null value.
std::string EqualityKey(const Value& v);
// Appends EqualityKey(v) to key, so that a caller can reuse one buffer.
void AppendEqualityKey(std::string& key, const Value& v);

// EqualityKey(a) == EqualityKey(b), without building the keys for texts,
// integers, currency, floating values and dates of the same kind.
bool KeysEqual(const Value& a, const Value& b);

}  // namespace feldwerk::data
