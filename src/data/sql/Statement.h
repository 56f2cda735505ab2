// The syntax tree of the Access SQL the program writes: one small statement
// that every engine executes. Nothing outside these forms is accepted;
// nothing is guessed.
#pragma once

#include <string>
#include <vector>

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

}  // namespace feldwerk::data::sql
