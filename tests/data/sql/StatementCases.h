// Statements and conditions as the tests of the SQL front end write them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/sql/Parser.h"
#include "data/sql/Statement.h"

namespace feldwerk::data::sql::cases {

using Op = Condition::Op;
using LK = Literal::Kind;

// The value comes in as text whatever its kind, because a Literal pairs a kind with a string; the
// kind alone says how that text is to be read.
inline Condition Eq(std::string column, LK kind, std::string text) {
    return {std::move(column), Op::Equal, {kind, std::move(text)}};
}
// The literal is of kind Text, and the pattern is stored exactly as given, wildcards included.
inline Condition Like(std::string column, std::string pattern) {
    return {std::move(column), Op::Like, {LK::Text, std::move(pattern)}};
}
// Leaves kind at the default of a fresh Statement. Count and Insert start from this result and
// then set their own kind, so a change here reaches both. An empty where means no conditions.
inline Statement Select(std::string table, std::vector<Condition> where = {}) {
    Statement s;
    s.table = std::move(table);
    s.where = std::move(where);
    return s;
}
inline Statement Count(std::string table, std::string alias, std::vector<Condition> where = {}) {
    Statement s = Select(std::move(table), std::move(where));
    s.kind = Statement::Kind::Count;
    s.countAlias = std::move(alias);
    return s;
}
// Columns and values are matched by position, and nothing here checks that the two lists are
// equally long.
inline Statement Insert(std::string table, std::vector<std::string> columns,
                        std::vector<Literal> values) {
    Statement s = Select(std::move(table));
    s.kind = Statement::Kind::Insert;
    s.columns = std::move(columns);
    s.values = std::move(values);
    return s;
}

// The statement ParseInto makes of text, in a fresh statement.
inline Statement Parsed(std::string_view text) {
    Statement s;
    ParseInto(text, s);
    return s;
}

}  // namespace feldwerk::data::sql::cases
