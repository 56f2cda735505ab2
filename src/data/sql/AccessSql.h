// The Access SQL front end: the statement forms the program writes, parsed
// into one small syntax tree that every engine executes. Nothing outside these
// forms is accepted; nothing is guessed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/values/FieldInfo.h"
#include "data/values/Value.h"

namespace feldwerk::data::sql {

struct Literal {
    enum class Kind {
        Text,    // '...' (the quotes removed; a quote inside is written twice: '')
        Number,  // optional sign, digits, at most one decimal point, optional exponent
        Date     // #MM/DD/YYYY HH:MM:SS# (the text between the #)
    };
    Kind kind = Kind::Text;
    std::string text;
    bool operator==(const Literal&) const = default;
};

struct Condition {
    enum class Op { Equal, Like };
    std::string column;  // without brackets
    Op op = Op::Equal;
    Literal value;
    bool operator==(const Condition&) const = default;
};

struct Statement {
    enum class Kind {
        Select,  // every column of the table, rows matching all conditions
        Count,   // one row, one column: the number of matching rows
        Insert   // one row of literals
    };
    Kind kind = Kind::Select;
    std::string table;                 // without brackets
    std::vector<Condition> where;      // joined by AND; empty: every row
    std::string countAlias;            // Count: the alias, "" when none
    std::vector<std::string> columns;  // Insert: the column names
    std::vector<Literal> values;       // Insert: one literal per column
    bool operator==(const Statement&) const = default;
};

// Parses one statement: a bare "[table]", "Select * from [t] [where ...]",
// the count forms "SELECT COUNT(*) as [a] FROM [t];" and
// "Select count (*) from  [t] [where ...]", and
// "Insert into [t] ([a], ...) VALUES ('x', ...);". Keywords ignore letter
// case, blanks between tokens are free, a final ";" is optional.
// Throws DataError -2147217900 naming what was not understood.
Statement Parse(std::string_view text);

// As Parse, into out: every member of out is set, and the room its strings
// and vectors hold already is reused, so that parsing into the same statement
// again allocates nothing. When it throws, out holds no particular statement
// but may be parsed into again.
void ParseInto(std::string_view text, Statement& out);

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
