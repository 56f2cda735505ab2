// Values between SQLite cells and the data layer's typed values, by the
// column's ADO type: how each type is stored, and every form it is read from.
#pragma once

#include <sqlite3.h>

#include "data/values/FieldInfo.h"
#include "data/values/Value.h"

namespace feldwerk::data {

// The value of result column i of a stepped statement, in the natural kind of
// the column's type. A cell that is not in any form the type reads from comes
// back as stored (integer, double, text or bytes); reading never fails.
Value ReadCell(sqlite3_stmt* s, int i, const FieldInfo& column);
// The same into out, whose text storage serves again where the cell is a text.
void ReadCellInto(sqlite3_stmt* s, int i, const FieldInfo& column, Value& out);
// The same from a value SQLite hands to a function.
void ReadValueInto(sqlite3_value* v, const FieldInfo& column, Value& out);

// Binds a value (already in the column's natural kind, or Null) to parameter
// i in the column's storage form. Throws -2147217887 for a text longer than
// the column's DefinedSize.
void BindCell(sqlite3_stmt* s, int i, const Value& v, const FieldInfo& column);

}  // namespace feldwerk::data
