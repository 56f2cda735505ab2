// The literals of a statement as values: converted to the type of the column
// they meet, and the test whether a column value meets a condition.
#pragma once

#include "data/sql/Statement.h"
#include "data/values/FieldInfo.h"
#include "data/values/Value.h"

namespace feldwerk::data::sql {

// A literal converted to the type of the column it meets. Throws DataError
// 3421 when it cannot be (a text that is not a number for a number column,
// a date that does not exist, ...).
Value LiteralValue(const Literal& literal, const FieldInfo& column);

// The value a condition's literal is compared with in a column: a LIKE
// pattern stays its text (it is matched against the column's text, whatever
// the column's type); "=" converts by LiteralValue. Throws as LiteralValue.
Value ConditionValue(const Condition& condition, const FieldInfo& column);

// True when a column value meets a condition whose literal is already
// converted by LiteralValue: "=" ignores letter case on texts, LIKE matches
// the pattern; Null never meets a condition.
bool Meets(const Value& columnValue, Condition::Op op, const Value& literalValue);

}  // namespace feldwerk::data::sql
