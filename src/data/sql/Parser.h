// The Access SQL parser: the statement forms the program writes, read into
// the syntax tree (Statement.h) through the lexer.
#pragma once

#include <string_view>

#include "data/sql/Statement.h"

namespace feldwerk::data::sql {

// Parses one statement into out: a bare "[table]", "Select * from [t]
// [where ...]", the count forms "SELECT COUNT(*) as [a] FROM [t];" and
// "Select count (*) from  [t] [where ...]", and "Insert into [t] ([a], ...)
// VALUES ('x', ...);". Keywords ignore letter case, blanks between tokens are
// free, a final ";" is optional. Every member of out is set, and the room its
// strings and vectors hold already is reused, so that parsing into the same
// statement again allocates nothing. Throws DataError -2147217900 naming what
// was not understood; out then holds no particular statement but may be
// parsed into again.
void ParseInto(std::string_view text, Statement& out);

}  // namespace feldwerk::data::sql
