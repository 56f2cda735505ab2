/*
 * Checks the path of a small SQL dialect from text to answer: Parse and ParseInto build a
 * Statement, LiteralValue and ConditionValue turn its literals into values of the column's type,
 * and Meets compares those with stored values. The parser keeps literals as written, so conversion
 * faults belong to the second step and syntax faults to the first. Equality is tested in three
 * forms that have to agree: by key, in place and through Meets. Most tests are tables of cases
 * with a PrintTo that makes their printed form plain.
 */
#include "data/sql/AccessSql.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/EqualityKey.h"
#include "data/values/ValueText.h"

namespace feldwerk::data::sql {
namespace {

using Op = Condition::Op;
using LK = Literal::Kind;

// The literal holds the text as the statement spells it, without conversion: "+3" keeps its sign
// and "1." its point. The column's type is applied later, by LiteralValue.
Condition Eq(std::string column, LK kind, std::string text) {
    return {std::move(column), Op::Equal, {kind, std::move(text)}};
}
// The pattern keeps its wildcards. The literal is a text, as the parser refuses LIKE with a
// number.
Condition Like(std::string column, std::string pattern) {
    return {std::move(column), Op::Like, {LK::Text, std::move(pattern)}};
}
// Leaves the kind at Statement's default, so that default has to be the row query. Count and
// Insert start from this function and then overwrite the kind.
Statement Select(std::string table, std::vector<Condition> where = {}) {
    Statement s;
    s.table = std::move(table);
    s.where = std::move(where);
    return s;
}
// An empty alias stands for a count without "as" as well as for "as []"; the tree does not tell
// the two apart.
Statement Count(std::string table, std::string alias, std::vector<Condition> where = {}) {
    Statement s = Select(std::move(table), std::move(where));
    s.kind = Statement::Kind::Count;
    s.countAlias = std::move(alias);
    return s;
}
// Columns and values belong together by position. Nothing here checks that there are equally many,
// while the parser refuses a statement where the counts differ.
Statement Insert(std::string table, std::vector<std::string> columns, std::vector<Literal> values) {
    Statement s = Select(std::move(table));
    s.kind = Statement::Kind::Insert;
    s.columns = std::move(columns);
    s.values = std::move(values);
    return s;
}

// Test names carry the case; CTest wants them plain.
std::string Plain(std::string_view s) {
    std::string out;
    // The cut comes first and counts bytes of the input. The result can be longer than 60, since
    // "=", "<" and ">" each become two letters.
    for (char c : s.substr(0, 60)) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-';
        // Works byte by byte, so "ä" in UTF-8 gives two underscores. "[a] < 1" becomes "_a_ lt 1".
        out += keep ? std::string(1, c) : c == '=' ? "eq" : c == '<' ? "lt" : c == '>' ? "gt" : "_";
    }
    // A cut right behind a word can leave a blank at the end, which becomes an underscore so that
    // the name does not end in one.
    if (!out.empty() && out.back() == ' ') out.back() = '_';
    return out;
}

// ---------------------------------------------------------------------------

struct ParseCase {
    const char* text;
    Statement expected;
};

// gtest finds this function through the namespace of the parameter's type, so it has to stay
// beside ParseCase. Without it the parameter would be printed as raw bytes, pointers included, and
// the output would change from run to run.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << Plain(c.text);
}

class ParseAccepts : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseAccepts, BuildsTheTree) {
    // The whole text is added to a failure because the printed parameter is shortened and has its
    // symbols replaced.
    EXPECT_EQ(Parse(GetParam().text), GetParam().expected) << GetParam().text;
}

// Written in the queries as ((([KdNr]) = 4711)). The brackets leave no trace in the tree, so the
// condition equals one written without them.
const Condition kKdNr = Eq("KdNr", LK::Number, "4711");
const Condition kONeil = Like("Name", "O%Neil");

// Round brackets may stand around a field, a condition or both, and are dropped. Conditions keep
// the order of the text, and field names keep their case. The sign belongs to the number, so -1 is
// one literal, and a date is the text between its two "#". The closing ";" may be missing, as in
// the last two cases.
INSTANTIATE_TEST_SUITE_P(
    KeyMatchQueries, ParseAccepts,
    testing::Values(
        ParseCase{"Select * from [Kunden] where ((([KdNr]) = 4711)) and [Name] LIKE 'O%Neil';",
                  Select("Kunden", {kKdNr, kONeil})},
        ParseCase{"Select * from [Kunden] where [Name] = 'Meier';",
                  Select("Kunden", {Eq("Name", LK::Text, "Meier")})},
        ParseCase{"Select * from [T] where [name] LIKE '50%C';",
                  Select("T", {Like("name", "50%C")})},
        ParseCase{"Select * from [T] where [name] LIKE 'a%b%c';",
                  Select("T", {Like("name", "a%b%c")})},
        ParseCase{"Select * from [T] where (([name]) = 'abc');",
                  Select("T", {Eq("name", LK::Text, "abc")})},
        ParseCase{"Select * from [T] where (([name]) = 4711);",
                  Select("T", {Eq("name", LK::Number, "4711")})},
        // A quoted text holding blanks, brackets, SQL words and comment marks stays one literal.
        ParseCase{"Select * from [T] where (([Notiz]) = 'a and [b] or c; -- \"d\" (e)');",
                  Select("T", {Eq("Notiz", LK::Text, "a and [b] or c; -- \"d\" (e)")})},
        ParseCase{"Select * from [T] where [b] = 0;", Select("T", {Eq("b", LK::Number, "0")})},
        ParseCase{"Select * from [T] where [b] = -1;", Select("T", {Eq("b", LK::Number, "-1")})},
        ParseCase{"Select * from [T] where [d] = #02/01/2004 00:00:00#;",
                  Select("T", {Eq("d", LK::Date, "02/01/2004 00:00:00")})},
        ParseCase{"Select * from [T] where [Name] = '';", Select("T", {Eq("Name", LK::Text, "")})},
        ParseCase{"Select * from [T] where (([x]) = -12.5);",
                  Select("T", {Eq("x", LK::Number, "-12.5")})},
        ParseCase{"Select * from [T] where (([g]) = '{0A1B2C3D-0000-1111-2222-333344445555}')",
                  Select("T", {Eq("g", LK::Text, "{0A1B2C3D-0000-1111-2222-333344445555}")})},
        ParseCase{"Select * from [T] where ([a] = 1) and ((([b])) = 'x') and [c] = #12/24/2003 "
                  "13:45:00#",
                  Select("T", {Eq("a", LK::Number, "1"), Eq("b", LK::Text, "x"),
                               Eq("c", LK::Date, "12/24/2003 13:45:00")})}));

// Numbers with an exponent, as the program writes very large and very small ones.
INSTANTIATE_TEST_SUITE_P(
    Exponents, ParseAccepts,
    testing::Values(ParseCase{"Select * from [T] where (([x]) = 1E+50);",
                              Select("T", {Eq("x", LK::Number, "1E+50")})},
                    ParseCase{"Select * from [T] where (([x]) = -5E-324)",
                              Select("T", {Eq("x", LK::Number, "-5E-324")})},
                    ParseCase{"Select * from [T] where [x] = 1.7976931348623157E+308 and [y] = 1",
                              Select("T", {Eq("x", LK::Number, "1.7976931348623157E+308"),
                                           Eq("y", LK::Number, "1")})},
                    ParseCase{"Select * from [T] where [x] = 2.5e3",
                              Select("T", {Eq("x", LK::Number, "2.5e3")})},
                    ParseCase{"Insert into [T] ([x]) VALUES (1E-7);",
                              Insert("T", {"x"}, {{LK::Number, "1E-7"}})}));

// A bare [Kunden] means all rows of the table. A name runs to the first "]" and may hold blanks,
// dots, "&" and even a "[", so [a[b & c.d] is the table "a[b & c.d". Keywords are read in any
// case, and tabs and line ends count as blanks.
INSTANTIATE_TEST_SUITE_P(
    SourcesAndNames, ParseAccepts,
    testing::Values(ParseCase{"[Kunden]", Select("Kunden")},
                    ParseCase{"[Asset Items]", Select("Asset Items")},
                    ParseCase{"Select * from [Umsätze]", Select("Umsätze")},
                    ParseCase{"  select\t*\r\nFROM   [a[b & c.d] ;  ", Select("a[b & c.d")},
                    ParseCase{"sElEcT * FrOm [t] WhErE [Straße Nr] like 'x' AnD [n] = +3",
                              Select("t", {Like("Straße Nr", "x"), Eq("n", LK::Number, "+3")})}));

// The blank between "count" and "(" is optional, and so is the alias. A where part is read as in a
// row query, which is why the conditions shared with KeyMatchQueries appear here unchanged.
INSTANTIATE_TEST_SUITE_P(
    CountQueries, ParseAccepts,
    testing::Values(ParseCase{"SELECT COUNT(*) as [KdNr] FROM [Kunden];", Count("Kunden", "KdNr")},
                    ParseCase{"SELECT COUNT(*) as [Kunden Nr] FROM [Asset Items];",
                              Count("Asset Items", "Kunden Nr")},
                    ParseCase{"Select count (*) from  [Kunden]", Count("Kunden", "")},
                    ParseCase{
                        "Select count (*) from  [Kunden] where ((([KdNr]) = 4711)) and [Name] LIKE "
                        "'O%Neil';",
                        Count("Kunden", "", {kKdNr, kONeil})},
                    // An empty alias only leaves the column unnamed.
                    ParseCase{"SELECT COUNT(*) as [] FROM [Kunden];", Count("Kunden", "")}));

// A value in quotes stays a text even when it looks like a number: '4711' is LK::Text. Doubled
// quotes traced: in '''x'', ''' the outer two are the limits, each pair inside is one quote, and
// the value is 'x', ' with its quotes, comma and blank. In the same way '''' is a single quote.
// The last case shows that a where part follows the same rule.
INSTANTIATE_TEST_SUITE_P(
    InsertStatements, ParseAccepts,
    testing::Values(
        ParseCase{"Insert into [Kunden] ([KdNr]) VALUES ('4711');",
                  Insert("Kunden", {"KdNr"}, {{LK::Text, "4711"}})},
        ParseCase{"Insert into [Asset Items] ([A], [B]) VALUES ('a', 'b');",
                  Insert("Asset Items", {"A", "B"}, {{LK::Text, "a"}, {LK::Text, "b"}})},
        ParseCase{"insert INTO [t] ([Id],[n]) values ('{x}',-12.5)",
                  Insert("t", {"Id", "n"}, {{LK::Text, "{x}"}, {LK::Number, "-12.5"}})},
        // A quote inside a text is written twice, and no value can end early.
        ParseCase{"Insert into [t] ([a], [b]) VALUES ('O''Neil', '''x'', ''');",
                  Insert("t", {"a", "b"}, {{LK::Text, "O'Neil"}, {LK::Text, "'x', '"}})},
        ParseCase{"Insert into [t] ([a]) VALUES ('''');", Insert("t", {"a"}, {{LK::Text, "'"}})},
        ParseCase{"Select * from [T] where [Name] = 'O''Neil';",
                  Select("T", {Eq("Name", LK::Text, "O'Neil")})}));

// Where one character class of the reader meets the next.
INSTANTIATE_TEST_SUITE_P(CharacterClasses, ParseAccepts,
                         testing::Values(ParseCase{"Select\f*\vfrom\t[T]", Select("T")},
                                         ParseCase{"Select * from [T] where [x] = 1.",
                                                   Select("T", {Eq("x", LK::Number, "1.")})},
                                         ParseCase{"Select * from [T] where [x]=-.5",
                                                   Select("T", {Eq("x", LK::Number, "-.5")})},
                                         ParseCase{"SELECT * FROM [T] WHERE [a] = 1 AND[b] = 'ä'",
                                                   Select("T", {Eq("a", LK::Number, "1"),
                                                                Eq("b", LK::Text, "ä")})}));

// A keyword is checked in place against the bytes at hand: whole words only,
// and also where fewer than eight bytes are left.
INSTANTIATE_TEST_SUITE_P(
    KeywordBoundaries, ParseAccepts,
    testing::Values(ParseCase{"Select * FROM[t]", Select("t")},
                    ParseCase{"Select count(*)as[n]from[t]", Count("t", "n")},
                    ParseCase{"select*from[T]where[a]='1'and[b]='x'",
                              Select("T", {Eq("a", LK::Text, "1"), Eq("b", LK::Text, "x")})},
                    ParseCase{"SELECT * FROM [T] WHERE [a] = 1 AND [b] LIKE 'x'",
                              Select("T", {Eq("a", LK::Number, "1"), Like("b", "x")})}));

// ---------------------------------------------------------------------------

struct RefusedCase {
    const char* text;
    const char* fragment;  // part of the English half of the description
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << Plain(c.text);
}

class ParseRefuses : public testing::TestWithParam<RefusedCase> {};

// The result of Parse is dropped, as the call has to throw. Only DataError is caught; another
// exception ends the test as a failure of its own.
TEST_P(ParseRefuses, WithSyntaxError) {
    try {
        Parse(GetParam().text);
        FAIL() << "accepted: " << GetParam().text;
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kSyntax) << GetParam().text;
        // Searching for a fragment leaves room for the German half in front. A position is checked
        // only in those cases whose fragment spells it out.
        EXPECT_NE(e.Description().find(GetParam().fragment), std::string::npos)
            << GetParam().text << "\n  gave: " << e.Description();
    }
}

// In the first case 'OR' is character 39 although it starts at byte 40. An unclosed text or name
// is reported where it opens, so 'abc gives character 31 and not the end. Words in messages are
// quoted with the spelling of the statement, and a text token brings its own quotes along, hence
// ''Neil''. For "1E+" the quoted number is '1E', without the sign. A sign has to touch its digits:
// "- 1" is no value.
INSTANTIATE_TEST_SUITE_P(
    Statements, ParseRefuses,
    testing::Values(
        // The position counts characters, not bytes ("ä" is two bytes).
        RefusedCase{"Select * from [Umsätze] where [a] = 1 OR [b] = 2",
                    "syntax error at character 39: 'OR' not expected"},
        RefusedCase{"Select * from [t] where [a] < 1", "operator '<' not supported"},
        RefusedCase{"Select * from [t] where [a] <> 1", "operator '<>' not supported"},
        RefusedCase{"Select * from [t] where [a] >= 1", "operator '>=' not supported"},
        RefusedCase{"Select * from [t] where UCase([a]) = 'X'", "field name in [ ] expected"},
        RefusedCase{"Select count([a]) from [t]", "'*' expected instead of '[a]'"},
        RefusedCase{"Select * from [t] where [a] = (Select [b] from [u])",
                    "value ('text', number or #date#) expected instead of '('"},
        RefusedCase{"Select [a], [b] from [t]", "* or COUNT(*) expected instead of '[a]'"},
        RefusedCase{"Select distinct * from [t]", "* or COUNT(*) expected instead of 'distinct'"},
        RefusedCase{"Select * from [t]; Select * from [u]",
                    "character 20: 'Select' not expected after the end of the statement"},
        RefusedCase{"Select * from [t];;", "';' not expected after the end"},
        RefusedCase{"Select * from [t] where (([a]) = 1", "')' expected, the statement ends here"},
        RefusedCase{"Select * from [t] where [a] = 1)", "')' not expected"},
        RefusedCase{"Select * from [t] where ([a]) = 1))", "')' not expected"},
        RefusedCase{"Select * from [t] where [a] = 'abc",
                    "character 31: text without closing quote"},
        RefusedCase{"Select * from [t", "character 15: name without closing ']'"},
        RefusedCase{"Select * from [t] where [d] = #02/01/2004", "date without closing '#'"},
        RefusedCase{"Select * from [t] where [d] = #2004-02-01#", "not in the form"},
        RefusedCase{"Select * from [t] where [d] = #2/1/2004 00:00:00#", "not in the form"},
        RefusedCase{"Select * from", "table name in [ ] expected, the statement ends here"},
        RefusedCase{"Select * from where [a] = 1", "table name in [ ] expected instead of 'where'"},
        RefusedCase{"Select * from Kunden", "table name in [ ] expected instead of 'Kunden'"},
        RefusedCase{"Select * from Umsätze", "instead of 'Umsätze'"},
        RefusedCase{"Select * from []", "table name is empty"},
        RefusedCase{"Select * from [t] where", "field name in [ ] expected, the statement ends"},
        RefusedCase{"Select * from [t] where [a] = 1 and", "field name in [ ] expected"},
        RefusedCase{"Select * from [t] where [a] = 1 and []= 2", "field name is empty"},
        RefusedCase{"Select * from [t] where (([x]) = 12,5)", "number '12,5' with a decimal comma"},
        RefusedCase{"Select * from [t] where [x] = 12.5.3", "invalid number '12.5.3'"},
        RefusedCase{"Select * from [t] where [x] = 1e", "invalid number '1e'"},
        RefusedCase{"Select * from [t] where [x] = 1E+", "invalid number '1E'"},
        RefusedCase{"Select * from [t] where [x] = 1E+5E5", "invalid number '1E+5E5'"},
        RefusedCase{"Select * from [t] where [x] = 1E+5.5", "invalid number '1E+5.5'"},
        RefusedCase{"Select * from [t] where [x] = 1E5x", "invalid number '1E5x'"},
        RefusedCase{"Select * from [t] where [x] = - 1",
                    "value ('text', number or #date#) expected"},
        RefusedCase{"Select * from [t] where [x] LIKE 5", "LIKE needs a text"},
        // A doubled quote is one quote inside the text; two texts are no value.
        RefusedCase{"Select * from [t] where [x] = 'O' 'Neil'", "''Neil'' not expected"},
        RefusedCase{"Select * from [t] where [x] = Null", "instead of 'Null'"},
        RefusedCase{"Select * from [t] where [x] = 1 -- comment", "'--' not expected"},
        RefusedCase{"Select * from [t] order by [a]", "'order' not expected"},
        RefusedCase{"[Kunden] where [a] = 1", "'where' not expected"},
        RefusedCase{"", "SELECT, INSERT or [table] expected, the statement ends here"},
        RefusedCase{"   ", "SELECT, INSERT or [table] expected"},
        RefusedCase{"Delete from [t]", "SELECT, INSERT or [table] expected instead of 'Delete'"},
        RefusedCase{"Select count (*) as Nr from [t]", "column name in [ ] expected"},
        RefusedCase{"Select count (* from [t]", "')' expected instead of 'from'"}));

// An insertion needs its field list, and the names in it are compared without regard to case, so
// [a] and [A] clash. Dates are no insertion values. In ('x'', 'y') the doubled quote carries the
// first text on to the quote before y: the value is "x', " and the y behind it is the token
// complained about.
INSTANTIATE_TEST_SUITE_P(
    Inserts, ParseRefuses,
    testing::Values(
        RefusedCase{"Insert into [t] ([a], [b]) VALUES ('x');", "2 fields but 1 values"},
        RefusedCase{"Insert into [t] ([a]) VALUES ('x', 'y');", "1 fields but 2 values"},
        RefusedCase{"Insert into [t] ([a]) VALUES ('x'', 'y');", "')' expected instead of 'y'"},
        RefusedCase{"Insert into [t] ([a]) VALUES ();", "text in '...' or number expected"},
        RefusedCase{"Insert into [t] ([a]) VALUES (#02/01/2004 00:00:00#);",
                    "text in '...' or number expected"},
        RefusedCase{"Insert into [t] ([a], [A]) VALUES ('x', 'y');", "field [A] named twice"},
        RefusedCase{"Insert into [t] VALUES ('x');", "'(' expected instead of 'VALUES'"},
        RefusedCase{"Insert into [t] ([a]) VALUES ('x'); Insert", "not expected after the end"}));

// Letters, underscores, further points and bytes beyond ASCII directly behind a number are taken
// into it, so the message names the whole of '5_' or '1..2' instead of a valid 5 or 1 followed by
// something odd. A point alone is no number, while "1." and "-.5" are accepted above.
INSTANTIATE_TEST_SUITE_P(
    CharacterClasses, ParseRefuses,
    testing::Values(
        RefusedCase{"Select * from [t] where [x] = 1..2", "character 31: invalid number '1..2'"},
        RefusedCase{"Select * from [t] where [x] = 5_", "invalid number '5_'"},
        RefusedCase{"Select * from [t] where [x] = 5ä", "invalid number '5ä'"},
        RefusedCase{"Select * from [t] where [x] = .",
                    "value ('text', number or #date#) expected instead of '.'"},
        RefusedCase{"Select * from [t] where [x] !", "= or LIKE expected instead of '!'"},
        RefusedCase{"Select * from [t] where [x] <", "character 29: operator '<' not supported"},
        RefusedCase{"Select * from [t] where [x] -- 1", "= or LIKE expected instead of '--'"},
        RefusedCase{"Selectx * from [t]", "expected instead of 'Selectx'"},
        RefusedCase{"Selec * from [t]", "expected instead of 'Selec'"},
        RefusedCase{"SELECT COUNT(*) AS [n] FROM [t] WHERE [a] = 1 ANDX [b] = 2",
                    "character 47: 'ANDX' not expected"},
        RefusedCase{"Select * from [t] where [x] = #02/01/2004 00:00:00",
                    "character 31: date without closing '#'"}));

// A word that only begins with a keyword is another word.
INSTANTIATE_TEST_SUITE_P(
    KeywordBoundaries, ParseRefuses,
    testing::Values(RefusedCase{"Select * FROMX[t]",
                                "character 10: FROM expected instead of 'FROMX'"},
                    RefusedCase{"Select * FROM1", "character 10: FROM expected instead of 'FROM1'"},
                    RefusedCase{"Select * fro", "character 10: FROM expected instead of 'fro'"},
                    RefusedCase{"Select * from_ [t]", "FROM expected instead of 'from_'"},
                    RefusedCase{"Select * fromä [t]", "FROM expected instead of 'fromä'"},
                    RefusedCase{"Select * FROM",
                                "character 14: table name in [ ] expected, the statement ends"},
                    RefusedCase{"Select * from [t] where [a] = 1 ANDAND [b] = 2",
                                "character 33: 'ANDAND' not expected"},
                    RefusedCase{"Select * from [t] where [a]=1and[b]='x'",
                                "character 29: invalid number '1and'"}));

// A fault of the token after a construct comes before a fault of the
// construct found only once that token is known.
INSTANTIATE_TEST_SUITE_P(FaultOrder, ParseRefuses,
                         testing::Values(RefusedCase{"Select * from [t] where [x] LIKE 5 'abc",
                                                     "character 36: text without closing quote"},
                                         RefusedCase{"Select * from [t] where [x] 'abc",
                                                     "character 29: text without closing quote"},
                                         RefusedCase{"Insert into [t] ([a], [A] 'x",
                                                     "character 27: text without closing quote"},
                                         RefusedCase{"Insert into [t] ([a], [b]) VALUES ('x' 'y",
                                                     "character 40: text without closing quote"},
                                         RefusedCase{"Insert into [t] ([a], [b]) VALUES ('x' #1#",
                                                     "character 40: date '#1#' not in the form"},
                                         RefusedCase{"Select * from [t] where [x] = 12,5 'a",
                                                     "number '12,5' with a decimal comma"},
                                         RefusedCase{"Select * from [t] where [x] = 1 [b",
                                                     "character 33: name without closing ']'"}));

// A NUL byte is a symbol like any other, not the end of the statement.
TEST(ParseRefusesTest, ANulByteIsNotTheEnd) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL: a std::string made from a plain literal would end before it. The
    // first text is a complete statement up to its 17th character, so a parser that stopped at the
    // NUL would accept it.
    const struct {
        std::string text;
        std::string fragment;
    } cases[] = {
        {"Select * from [T]\0"s, "character 18: '\0' not expected"s},
        {"Select * from [T] where [a] = \0"s, "value ('text', number or #date#) expected instead"},
        {"\0[T]"s, "character 1: SELECT, INSERT or [table] expected instead"},
    };
    // Plain turns the NUL into an underscore, so the failure text stays readable.
    for (const auto& c : cases) {
        try {
            Parse(c.text);
            ADD_FAILURE() << "accepted: " << Plain(c.text);
        } catch (const DataError& e) {
            EXPECT_NE(e.Description().find(c.fragment), std::string::npos)
                << Plain(c.text) << "\n  gave: " << e.Description();
        }
    }
}

// Pins the complete text, where the other refusals search for a part of it. Both halves carry the
// same position, 38, and quote 'or' in the case in which it was written.
TEST(ParseRefusesTest, DescriptionIsGermanThenEnglish) {
    try {
        Parse("Select * from [Kunden] where [a] = 1 or [b] = 2");
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.Description(),
                  "Syntaxfehler bei Zeichen 38: 'or' nicht erwartet / "
                  "syntax error at character 38: 'or' not expected");
    }
}

// ParseInto refills a statement that held another one: nothing of the old one
// may show through.
struct RefillCase {
    const char* before;
    const char* after;
};

// Names both texts, since the order of the two is what a case is about.
void PrintTo(const RefillCase& c, std::ostream* os) {
    *os << Plain(c.before) << " then " << Plain(c.after);
}

class ParseIntoRefills : public testing::TestWithParam<RefillCase> {};

TEST_P(ParseIntoRefills, AsAFreshParse) {
    Statement s;
    // The statement is not cleared between the two calls; ParseInto alone has to remove what the
    // first text left.
    ParseInto(GetParam().before, s);
    // Makes sure that the first text really filled the statement. Otherwise the second comparison
    // would say nothing about leftovers.
    EXPECT_EQ(s, Parse(GetParam().before));
    ParseInto(GetParam().after, s);
    EXPECT_EQ(s, Parse(GetParam().after)) << GetParam().before << "\n  then " << GetParam().after;
}

// The pairs shrink and grow each part: three conditions to none, none to five, three inserted
// fields to one. They also change what kind of statement it is, so that a count's alias, an
// insertion's columns and values, and the operator of a condition must not survive. Long texts are
// followed by short or no ones and the other way round, because std::string stores the two
// differently.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIntoRefills,
    testing::Values(
        RefillCase{"Select * from [Kunden] where ((([KdNr]) = 4711)) and [Name] LIKE 'O%Neil' "
                   "and [Ort] = 'ein Ortsname über sechzehn Zeichen';",
                   "[T]"},
        RefillCase{"[T]",
                   "Select * from [K] where [a] = 1 and [b] = 2 and [c] = 3 and [d] = 4 "
                   "and [e] = 5;"},
        RefillCase{"Select * from [T] where [a] = 1 and [b] = 'x'",
                   "Select * from [T] where [c] LIKE 'y%'"},
        RefillCase{"SELECT COUNT(*) as [Kunden Nr] FROM [Asset Items];", "Select * from [T]"},
        RefillCase{"Insert into [T] ([a], [b], [c]) VALUES ('x', 1, 'z');",
                   "Insert into [U] ([d]) VALUES (-2.5);"},
        RefillCase{"Insert into [T] ([a], [b]) VALUES ('x', '1');",
                   "Select count (*) from  [T] where [d] = #02/01/2004 00:00:00#"},
        RefillCase{"Select * from [T] where [d] = #02/01/2004 00:00:00#",
                   "Insert into [T] ([a]) VALUES ('ein Wert, länger als sechzehn');"}));

// The first refused text breaks off after table and conditions have been read, the second is
// refused for its count of values after both lists. What the statement holds after the exception
// is not checked, only that the next ParseInto does not care.
TEST(ParseIntoTest, AStatementLeftByARefusedTextCanBeParsedIntoAgain) {
    Statement s;
    ParseInto("Select * from [T] where [a] = 1 and [b] = 'x'", s);
    const char* refused[] = {"Select * from [U] where [c] = 2 and [d] = ",
                             "Insert into [V] ([e], [f]) VALUES ('y');"};
    for (const char* text : refused) {
        EXPECT_THROW(ParseInto(text, s), DataError) << text;
        // The count has no conditions, columns or alias, so anything left by the refused text
        // would make the comparison fail. The second round starts from this statement again.
        ParseInto("Select count (*) from  [W]", s);
        EXPECT_EQ(s, Count("W", ""));
    }
}

// ---------------------------------------------------------------------------

// 01.02.2004 as an OLE date.
constexpr double kFeb1st2004 = 38018.0;

struct LiteralCase {
    // A constructor, not an aggregate: GCC 12 warns falsely about the
    // aggregate's members when it optimises these lists.
    LiteralCase(Literal l, int type, Value v)
        : literal(std::move(l)), columnType(type), expected(std::move(v)) {}
    Literal literal;
    // A column type number from adtype, the same that a field reports in FieldInfo.
    int columnType;
    Value expected;
};

// The type is printed as well, because several cases share one text and differ only in the column,
// such as 1E+50 for a double and for a text.
void PrintTo(const LiteralCase& c, std::ostream* os) {
    *os << Plain(c.literal.text) << " as " << c.columnType;
}

class LiteralConverts : public testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralConverts, ToTheColumnsType) {
    const LiteralCase& c = GetParam();
    // The field name does not affect the result; LiteralRefuses checks where it does appear.
    const Value got = LiteralValue(c.literal, FieldInfo{"f", c.columnType});
    // Fatal on purpose: the date branch below reads both values as dates, which is right only when
    // the kinds agree. It also tells Int32 from Int64, which matters for the cases around
    // 2147483648.
    ASSERT_EQ(got.kind(), c.expected.kind()) << c.literal.text;
    if (got.kind() == Value::Kind::Date) {
        // Dates are counts of days in a double, so fractions of a day are compared with a
        // tolerance. 1e-9 days is less than a tenth of a millisecond.
        EXPECT_NEAR(got.AsDate().days, c.expected.AsDate().days, 1e-9) << c.literal.text;
    } else {
        EXPECT_EQ(got, c.expected) << c.literal.text;
    }
}

// Currency counts ten-thousandths, so 0.1 becomes 1000. Any number but zero is true for a Boolean
// column, 5 as well as -1. A text column takes the spelling of the number as it stands.
INSTANTIATE_TEST_SUITE_P(
    Numbers, LiteralConverts,
    testing::Values(LiteralCase{{LK::Number, "4711"}, adtype::kInteger, Value::Int32(4711)},
                    LiteralCase{{LK::Number, "-12.5"}, adtype::kDouble, Value::Double(-12.5)},
                    LiteralCase{{LK::Number, "0.1"}, adtype::kCurrency, Value::Money({1000})},
                    LiteralCase{{LK::Number, "3.0"}, adtype::kNumeric, Value::Dec({"3"})},
                    LiteralCase{{LK::Number, "-1"}, adtype::kBoolean, Value::Boolean(true)},
                    LiteralCase{{LK::Number, "0"}, adtype::kBoolean, Value::Boolean(false)},
                    LiteralCase{{LK::Number, "5"}, adtype::kBoolean, Value::Boolean(true)},
                    LiteralCase{{LK::Number, "4711"}, adtype::kVarWChar, Value::Text("4711")}));

// An INTEGER column of SQLite keeps whole numbers beyond 32 bits as it was
// given them; a literal meeting such a column keeps them too. The text form
// is the one the insertion writes an auto number in.
INSTANTIATE_TEST_SUITE_P(
    WideIntegers, LiteralConverts,
    testing::Values(
        LiteralCase{{LK::Number, "2147483647"}, adtype::kInteger, Value::Int32(2147483647)},
        LiteralCase{{LK::Number, "2147483648"}, adtype::kInteger, Value::Int64(2147483648)},
        LiteralCase{{LK::Number, "-2147483649"}, adtype::kInteger, Value::Int64(-2147483649)},
        LiteralCase{{LK::Number, "4294967296"}, adtype::kInteger, Value::Int64(4294967296)},
        LiteralCase{{LK::Number, "1700000000000"}, adtype::kInteger, Value::Int64(1700000000000)},
        LiteralCase{{LK::Number, "9223372036854775807"},
                    adtype::kInteger,
                    Value::Int64(std::numeric_limits<std::int64_t>::max())},
        LiteralCase{{LK::Number, "-9223372036854775808"},
                    adtype::kInteger,
                    Value::Int64(std::numeric_limits<std::int64_t>::min())},
        LiteralCase{{LK::Number, "-9223372036854775808"},
                    adtype::kBigInt,
                    Value::Int64(std::numeric_limits<std::int64_t>::min())},
        LiteralCase{{LK::Text, "1700000000000"}, adtype::kInteger, Value::Int64(1700000000000)},
        LiteralCase{{LK::Text, "-2147483649"}, adtype::kInteger, Value::Int64(-2147483649)},
        LiteralCase{{LK::Text, "2147483648"}, adtype::kBigInt, Value::Int64(2147483648)}));

// A number literal reads as the nearest value of the column's type, its
// exponent written out exactly for the exact types.
INSTANTIATE_TEST_SUITE_P(
    Exponents, LiteralConverts,
    testing::Values(
        LiteralCase{{LK::Number, "1E+50"}, adtype::kDouble, Value::Double(1e50)},
        LiteralCase{{LK::Number, "-1E-50"}, adtype::kDouble, Value::Double(-1e-50)},
        LiteralCase{{LK::Number, "1E+200"}, adtype::kDouble, Value::Double(1e200)},
        LiteralCase{{LK::Number, "5E-324"}, adtype::kDouble, Value::Double(5e-324)},
        LiteralCase{{LK::Number, "1.7976931348623157E+308"},
                    adtype::kDouble,
                    Value::Double(std::numeric_limits<double>::max())},
        LiteralCase{{LK::Number, "+2.5e3"}, adtype::kDouble, Value::Double(2500)},
        LiteralCase{{LK::Number, "3.4028235E+38"},
                    adtype::kSingle,
                    Value::Single(std::numeric_limits<float>::max())},
        LiteralCase{{LK::Number, "1E-45"},
                    adtype::kSingle,
                    Value::Single(std::numeric_limits<float>::denorm_min())},
        LiteralCase{{LK::Number, "1E+3"}, adtype::kInteger, Value::Int32(1000)},
        LiteralCase{{LK::Number, "1.7E+12"}, adtype::kInteger, Value::Int64(1700000000000)},
        LiteralCase{{LK::Number, "1.5E+2"}, adtype::kNumeric, Value::Dec({"150"})},
        LiteralCase{{LK::Number, "-1.25E-5"}, adtype::kNumeric, Value::Dec({"-0.0000125"})},
        LiteralCase{{LK::Number, "2.5E-3"}, adtype::kCurrency, Value::Money({25})},
        LiteralCase{{LK::Number, "0E+9"}, adtype::kBoolean, Value::Boolean(false)},
        LiteralCase{{LK::Number, "1E+50"}, adtype::kVarChar, Value::Text("1E+50")}));

// Infinities, which no SQL number can write, come as the text they show as.
INSTANTIATE_TEST_SUITE_P(
    Infinities, LiteralConverts,
    testing::Values(LiteralCase{{LK::Text, "INF"},
                                adtype::kDouble,
                                Value::Double(std::numeric_limits<double>::infinity())},
                    LiteralCase{{LK::Text, "-INF"},
                                adtype::kDouble,
                                Value::Double(-std::numeric_limits<double>::infinity())},
                    LiteralCase{{LK::Text, "inf"},
                                adtype::kSingle,
                                Value::Single(std::numeric_limits<float>::infinity())},
                    LiteralCase{{LK::Text, "-INF"},
                                adtype::kNumeric,
                                Value::Double(-std::numeric_limits<double>::infinity())},
                    LiteralCase{{LK::Text, "INF"}, adtype::kVarChar, Value::Text("INF")}));

// A quoted literal is converted to the column's type too. Here a decimal comma is fine, "12,5"
// gives 12.5, while the parser refuses the unquoted 12,5. Truth values are read as German words in
// any case, and dates both as day.month.year and as year-month-day. Noon is half a day, hence the
// 0.5.
INSTANTIATE_TEST_SUITE_P(
    Texts, LiteralConverts,
    testing::Values(LiteralCase{{LK::Text, "O%Neil"}, adtype::kVarChar, Value::Text("O%Neil")},
                    LiteralCase{{LK::Text, ""}, adtype::kChar, Value::Text("")},
                    LiteralCase{{LK::Text, "4711"}, adtype::kInteger, Value::Int32(4711)},
                    LiteralCase{{LK::Text, "12,5"}, adtype::kDouble, Value::Double(12.5)},
                    LiteralCase{{LK::Text, "Wahr"}, adtype::kBoolean, Value::Boolean(true)},
                    LiteralCase{{LK::Text, "falsch"}, adtype::kBoolean, Value::Boolean(false)},
                    LiteralCase{
                        {LK::Text, "01.02.2004"}, adtype::kDBTimeStamp, Value::When({kFeb1st2004})},
                    LiteralCase{{LK::Text, "2004-02-01 12:00:00"},
                                adtype::kDBTimeStamp,
                                Value::When({kFeb1st2004 + 0.5})},
                    LiteralCase{{LK::Text, "{0a1b2c3d-0000-1111-2222-33334444aaaa}"},
                                adtype::kGuid,
                                Value::Id({"{0A1B2C3D-0000-1111-2222-33334444AAAA}"})}));

// A date between "#" has the month first: 02/01/2004 is 1 February. 18:00 is 18/24 = 0.75 of a
// day. For a text column the date is written out with the day first, and midnight is left off.
INSTANTIATE_TEST_SUITE_P(Dates, LiteralConverts,
                         testing::Values(LiteralCase{{LK::Date, "02/01/2004 00:00:00"},
                                                     adtype::kDBTimeStamp,
                                                     Value::When({kFeb1st2004})},
                                         LiteralCase{{LK::Date, "02/01/2004 18:00:00"},
                                                     adtype::kDBTimeStamp,
                                                     Value::When({kFeb1st2004 + 0.75})},
                                         LiteralCase{{LK::Date, "02/01/2004 00:00:00"},
                                                     adtype::kVarChar,
                                                     Value::Text("01.02.2004")}));

// Holds no expected value or number, since each case has to end in the same conversion error.
struct UnconvertibleCase {
    Literal literal;
    int columnType;
};

void PrintTo(const UnconvertibleCase& c, std::ostream* os) {
    *os << Plain(c.literal.text) << " as " << c.columnType;
}

class LiteralRefuses : public testing::TestWithParam<UnconvertibleCase> {};

// The field is called "Feld X" with a blank, and the message has to show it in square brackets, so
// that a user can tell which column the value did not fit.
TEST_P(LiteralRefuses, With3421NamingTheField) {
    const UnconvertibleCase& c = GetParam();
    try {
        (void)LiteralValue(c.literal, FieldInfo{"Feld X", c.columnType});
        FAIL() << "converted: " << c.literal.text;
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kConversion) << c.literal.text;
        EXPECT_NE(e.Description().find("[Feld X]"), std::string::npos) << e.Description();
    }
}

// Nothing is rounded or cut to make it fit: 12.5 and 1.5E+0 are refused for a whole-number column.
// Ranges are tested just outside: 32768 for 16 bits, 9223372036854775808 for 64 bits, 1E+39 for a
// single, whose largest value is about 3.4E+38. Days and times have to exist, so 30 February,
// month 13 and 24:00:00 fail, and an infinity is no date.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralRefuses,
    testing::Values(UnconvertibleCase{{LK::Number, "12.5"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Number, "300"}, adtype::kUnsignedTinyInt},
                    UnconvertibleCase{{LK::Number, "32768"}, adtype::kSmallInt},
                    UnconvertibleCase{{LK::Number, "1E+400"}, adtype::kDouble},
                    UnconvertibleCase{{LK::Number, "1E+39"}, adtype::kSingle},
                    UnconvertibleCase{{LK::Number, "1E+99999"}, adtype::kNumeric},
                    UnconvertibleCase{{LK::Number, "1E+19"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Number, "1.5E+0"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Text, "unendlich"}, adtype::kDouble},
                    UnconvertibleCase{{LK::Text, "INF"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Number, "9223372036854775808"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Number, "-9223372036854775809"}, adtype::kBigInt},
                    UnconvertibleCase{{LK::Text, "9223372036854775808"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Text, "2147483648"}, adtype::kSmallInt},
                    UnconvertibleCase{{LK::Number, "5"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Number, "5"}, adtype::kGuid},
                    UnconvertibleCase{{LK::Text, "abc"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Text, ""}, adtype::kDouble},
                    UnconvertibleCase{{LK::Text, "Vielleicht"}, adtype::kBoolean},
                    UnconvertibleCase{{LK::Text, "31.02.2004"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Text, "kein Schlüssel"}, adtype::kGuid},
                    UnconvertibleCase{{LK::Date, "02/30/2004 00:00:00"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Date, "13/01/2004 00:00:00"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Date, "02/01/2004 24:00:00"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Date, "02/01/2004 00:00:00"}, adtype::kInteger}));

// The column is a number, yet the pattern "47%" has to stay a text, as it could not be converted.
// The same column turns the literal of an equality into Int32(47). Meets then compares the pattern
// with the number's text, "4711".
TEST(ConditionValueTest, LikeKeepsThePatternWhateverTheColumn) {
    const FieldInfo number{"n", adtype::kInteger};
    EXPECT_EQ(ConditionValue(Like("n", "47%"), number), Value::Text("47%"));
    EXPECT_EQ(ConditionValue(Eq("n", LK::Number, "47"), number), Value::Int32(47));
    EXPECT_TRUE(Meets(Value::Int32(4711), Op::Like, ConditionValue(Like("n", "47%"), number)));
}

// ---------------------------------------------------------------------------

struct EqualityCase {
    // The order of the two values must not matter; KeysEqualAgreesWithTheKeys tests both.
    Value a, b;
    bool equal;
};

// Prints the kinds beside the keys, because equal values of different kinds, such as Int32(3) and
// Double(3.0), have the same key and would look alike.
void PrintTo(const EqualityCase& c, std::ostream* os) {
    *os << "kind " << static_cast<int>(c.a.kind()) << " " << Plain(EqualityKey(c.a)) << " vs kind "
        << static_cast<int>(c.b.kind()) << " " << Plain(EqualityKey(c.b));
}

// Two TEST_P bodies use this class, this next one and KeysEqualAgreesWithTheKeys further down. A
// case added to any of its suites therefore runs through the keys, Meets and KeysEqual.
class Equality : public testing::TestWithParam<EqualityCase> {};

TEST_P(Equality, KeysAgreeWithEquals) {
    const EqualityCase& c = GetParam();
    // Keys of unequal values must differ as well, so the case fails for a key that is too coarse
    // just as for one that is too fine.
    EXPECT_EQ(EqualityKey(c.a) == EqualityKey(c.b), c.equal)
        << EqualityKey(c.a) << " vs " << EqualityKey(c.b);
    EXPECT_EQ(Meets(c.a, Op::Equal, c.b), c.equal);
}

// One second as a fraction of a day, the unit in which dates are counted.
constexpr double kSecond = 1.0 / 86400.0;

// Case is ignored, for umlauts too, but a blank at the end counts. A text never equals a number,
// even if it reads the same: "3" is not 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, Equality,
    testing::Values(EqualityCase{Value::Text("ÄRGER"), Value::Text("ärger"), true},
                    EqualityCase{Value::Text("Meier"), Value::Text("MEIER"), true},
                    EqualityCase{Value::Text("Meier"), Value::Text("Meier "), false},
                    EqualityCase{Value::Text("3"), Value::Int32(3), false},
                    EqualityCase{Value::Text(""), Value::Text(""), true}));

// Numbers are equal by their decimal value, whatever kind holds them: Money({30000}) is 3. A
// double counts with its shortest text, so 0.1 equals the exact decimal 0.1, while 0.1 + 0.2 is
// 0.30000000000000004 and not 0.3. Whole numbers are not passed through a double: 9007199254740993
// would be rounded to 9007199254740992 there and wrongly match the other side.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Equality,
    testing::Values(
        EqualityCase{Value::Int32(3), Value::Double(3.0), true},
        EqualityCase{Value::Double(3.0), Value::Money({30000}), true},
        EqualityCase{Value::Money({30000}), Value::Dec({"3"}), true},
        EqualityCase{Value::Byte(3), Value::Int64(3), true},
        EqualityCase{Value::Int16(3), Value::Single(3.0f), true},
        EqualityCase{Value::Double(0.1), Value::Money({1000}), true},
        EqualityCase{Value::Single(0.1f), Value::Dec({"0.1"}), true},
        EqualityCase{Value::Double(0.1 + 0.2), Value::Double(0.3), false},
        EqualityCase{Value::Money({-15000}), Value::Double(-1.5), true},
        EqualityCase{Value::Double(-0.0), Value::Int32(0), true},
        EqualityCase{Value::Double(1e20), Value::Dec({"100000000000000000000"}), true},
        EqualityCase{Value::Int64(9007199254740993), Value::Double(9007199254740992.0), false},
        EqualityCase{Value::Money({INT64_MIN}), Value::Dec({"-922337203685477.5808"}), true},
        EqualityCase{Value::Int32(3), Value::Int32(4), false}));

// Dates are equal when they show the same second: 12:00:00.4 equals 12:00:00, a full second later
// does not. Ids are compared without regard to the case of their hex digits. A blob's length
// counts, so a zero byte at the end makes another value.
INSTANTIATE_TEST_SUITE_P(
    Others, Equality,
    testing::Values(EqualityCase{Value::Boolean(true), Value::Boolean(true), true},
                    EqualityCase{Value::Boolean(true), Value::Boolean(false), false},
                    EqualityCase{Value::When({kFeb1st2004 + 0.5}),
                                 Value::When({kFeb1st2004 + 0.5 + 0.4 * kSecond}), true},
                    EqualityCase{Value::When({kFeb1st2004 + 0.5}),
                                 Value::When({kFeb1st2004 + 0.5 + kSecond}), false},
                    // Before 30.12.1899 the time still counts forward: -0.5 and 0.5 are both noon
                    // of that day, -1.25 is 29.12.1899 06:00, not 18:00.
                    EqualityCase{Value::When({-0.5}), Value::When({0.5}), true},
                    EqualityCase{Value::When({-1.25}), Value::When({-0.75}), false},
                    EqualityCase{Value::Id({"{0A1B2C3D-0000-1111-2222-33334444AAAA}"}),
                                 Value::Id({"{0a1b2c3d-0000-1111-2222-33334444aaaa}"}), true},
                    EqualityCase{Value::Blob({1, 2}), Value::Blob({1, 2}), true},
                    EqualityCase{Value::Blob({1, 2}), Value::Blob({1, 2, 0}), false}));

TEST_P(Equality, KeysEqualAgreesWithTheKeys) {
    const EqualityCase& c = GetParam();
    // KeysEqual has to give the same answer as the keys in either order, because the kinds of the
    // two sides can differ.
    EXPECT_EQ(KeysEqual(c.a, c.b), c.equal);
    EXPECT_EQ(KeysEqual(c.b, c.a), c.equal);
}

const double kInf = std::numeric_limits<double>::infinity();
// By == a NaN differs from itself. The cases below expect the keys to treat it as equal to itself,
// also between double and single.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Where comparing in place meets building the keys.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, Equality,
    testing::Values(
        EqualityCase{Value::Text("Straße"), Value::Text("STRASSE"), true},
        EqualityCase{Value::Text("\xE2\x84\xAA"), Value::Text("k"), true},  // Kelvin sign
        EqualityCase{Value::Text("ART-10000000"), Value::Text("art-10000000"), true},
        EqualityCase{Value::Text("ART-10000000"), Value::Text("art-10000001"), false},
        EqualityCase{Value::Int64(922337203685477), Value::Money({9223372036854770000}), true},
        EqualityCase{Value::Int64(INT64_MAX), Value::Money({INT64_MAX}), false},
        EqualityCase{Value::Int64(INT64_MIN), Value::Money({INT64_MIN}), false},
        EqualityCase{Value::Int64(INT64_MIN), Value::Int16(0), false},
        EqualityCase{Value::Money({30001}), Value::Int32(3), false},
        EqualityCase{Value::Money({-30000}), Value::Byte(253), false},
        EqualityCase{Value::Boolean(true), Value::Int16(-1), false},
        EqualityCase{Value::Double(-0.0), Value::Double(0.0), true},
        EqualityCase{Value::Single(-0.0f), Value::Single(0.0f), true},
        EqualityCase{Value::Single(0.1f), Value::Double(0.1), true},  // by their shortest texts
        EqualityCase{Value::Double(kNaN), Value::Double(kNaN), true},
        EqualityCase{Value::Double(kNaN), Value::Single(std::numeric_limits<float>::quiet_NaN()),
                     true},
        EqualityCase{Value::Double(kInf), Value::Double(kInf), true},
        EqualityCase{Value::Double(kInf), Value::Double(-kInf), false},
        EqualityCase{Value::When({1e9}), Value::When({1e9}), true},
        EqualityCase{Value::When({1e9}), Value::When({1e9 + 0.5}), false},
        EqualityCase{Value::When({1e8 - 0.5}), Value::When({1e8 - 0.5 + 0.4 * kSecond}), true},
        // Beyond 1e8 days a date is keyed by its number, not its second.
        EqualityCase{Value::When({1e8}), Value::When({std::nextafter(1e8, 2e8)}), false},
        EqualityCase{Value::When({kNaN}), Value::When({kNaN}), true}));

// Every pair of a mixed set of values, compared in place and by their keys.
TEST(KeysEqualTest, AgreesWithTheKeysForEveryPair) {
    // The list needs no expected answers, since the keys serve as the reference. It sets near
    // neighbours side by side. 922337203685477 times 10000 still fits into 64 bits, the next whole
    // number does not, so a comparison with Money that multiplied without care would overflow.
    // "A\xFF" is not valid UTF-8 but needs a key as well, and a blob holding '3' stands beside the
    // text "3".
    const std::vector<Value> values = {
        Value::Text(""),
        Value::Text("3"),
        Value::Text("abcdefghij"),
        Value::Text("ABCDEFGHIJ"),
        Value::Text("ABCDEFGHIj "),
        Value::Text("größe"),
        Value::Text("GRÖSSE"),
        Value::Text("A\xFF"),
        Value::Text("a\xFF"),
        Value::Boolean(true),
        Value::Boolean(false),
        Value::Byte(0),
        Value::Byte(3),
        Value::Int16(-1),
        Value::Int16(3),
        Value::Int32(3),
        Value::Int32(-3),
        Value::Int64(922337203685477),
        Value::Int64(922337203685478),
        Value::Int64(INT64_MAX),
        Value::Int64(INT64_MIN),
        Value::Money({0}),
        Value::Money({30000}),
        Value::Money({-30000}),
        Value::Money({1000}),
        Value::Money({9223372036854770000}),
        Value::Money({INT64_MAX}),
        Value::Money({INT64_MIN}),
        Value::Double(0.0),
        Value::Double(-0.0),
        Value::Double(3.0),
        Value::Double(0.1),
        Value::Double(0.1 + 0.2),
        Value::Double(1e20),
        Value::Double(kNaN),
        Value::Double(kInf),
        Value::Double(-kInf),
        Value::Single(3.0f),
        Value::Single(0.1f),
        Value::Single(-0.0f),
        Value::Single(std::numeric_limits<float>::infinity()),
        Value::Dec({"3"}),
        Value::Dec({"0.1"}),
        Value::Dec({"100000000000000000000"}),
        Value::When({kFeb1st2004 + 0.5}),
        Value::When({kFeb1st2004 + 0.5 + 0.4 * kSecond}),
        Value::When({kFeb1st2004 + 0.5 + 0.6 * kSecond}),
        Value::When({-0.5}),
        Value::When({0.5}),
        Value::When({1e8}),
        Value::When({1e8 + kSecond}),
        Value::When({1e9}),
        Value::When({kNaN}),
        Value::Id({"{0A1B2C3D-0000-1111-2222-33334444AAAA}"}),
        Value::Id({"{0a1b2c3d-0000-1111-2222-33334444aaaa}"}),
        Value::Blob({}),
        Value::Blob({'3'}),
    };
    for (const Value& a : values) {
        // The inner loop starts at the beginning again, so each pair is compared in both orders
        // and each value with itself, NaN included.
        for (const Value& b : values) {
            EXPECT_EQ(KeysEqual(a, b), EqualityKey(a) == EqualityKey(b))
                << Plain(EqualityKey(a)) << " vs " << Plain(EqualityKey(b));
        }
    }
}

// A stored date with milliseconds meets the key of the second it is shown
// as, and only that one: the key query writes that second.
TEST(MeetsTest, ADateWithMillisecondsMeetsTheSecondItShowsAs) {
    const FieldInfo column{"d", adtype::kDBTimeStamp};
    // The years lie before day zero (30.12.1899), one day before it, after it and at the upper
    // end. Negative day counts are the delicate ones, since their time of day still counts
    // forward.
    for (const int year : {1850, 1899, 2020, 9999}) {
        for (int ms = 0; ms < 1000; ++ms) {
            const auto stored = DateFromCivil({year, 12, 29, 23, 59, 58, ms});
            // DateFromCivil returns an optional, which has to be checked before it is read below.
            ASSERT_TRUE(stored.has_value());
            // Takes the second from the conversion back instead of assuming one. The test
            // therefore does not fix at which millisecond 58 turns into 59, only that the
            // comparison and the display agree on it.
            const CivilTime shown = CivilFromDate(*stored);
            char text[32];
            // Month first, two digits each, as the date literal demands. The 19 characters and the
            // NUL fit into the buffer.
            std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", shown.month,
                          shown.day, shown.year, shown.hour, shown.minute, shown.second);
            const Value literal = LiteralValue({LK::Date, text}, column);
            // A fatal check stops at the first millisecond that fails, instead of reporting up to
            // 4000 of them. The year and millisecond tell which one it was.
            ASSERT_TRUE(Meets(Value::When(*stored), Op::Equal, literal)) << year << " " << ms;
            ASSERT_EQ(EqualityKey(Value::When(*stored)), EqualityKey(literal)) << year << " " << ms;
            // The seconds stand at places 17 and 18 of "MM/DD/YYYY hh:mm:ss". The shown second is
            // swapped for a neighbour, 59 for 58 and otherwise 59, so the literal stays a valid
            // time that must not match.
            const Value otherSecond = LiteralValue(
                {LK::Date, std::string(text).replace(17, 2, shown.second == 59 ? "58" : "59")},
                column);
            ASSERT_FALSE(Meets(Value::When(*stored), Op::Equal, otherSecond)) << year << " " << ms;
        }
    }
}

// As in SQL, a null equals nothing, not even another null, and it differs from the empty text. The
// last line needs care when LIKE is changed: "%" matches any text, but a null has no text to
// match.
TEST(MeetsTest, NullNeverMeets) {
    EXPECT_FALSE(Meets(Value::Null(), Op::Equal, Value::Null()));
    EXPECT_FALSE(Meets(Value::Null(), Op::Equal, Value::Text("")));
    EXPECT_FALSE(Meets(Value::Text(""), Op::Equal, Value::Null()));
    EXPECT_FALSE(Meets(Value::Null(), Op::Like, Value::Text("%")));
}

struct LikeCase {
    // A Value and not a text, so that a number can be matched by the text it shows as.
    Value column;
    const char* pattern;
    bool meets;
};

void PrintTo(const LikeCase& c, std::ostream* os) {
    *os << Plain(ToText(c.column)) << " like " << Plain(c.pattern);
}

class MeetsLike : public testing::TestWithParam<LikeCase> {};

TEST_P(MeetsLike, MatchesTheColumnsText) {
    // The pattern goes in as a text value, which is the form ConditionValue gives for LIKE.
    EXPECT_EQ(Meets(GetParam().column, Op::Like, Value::Text(GetParam().pattern)), GetParam().meets)
        << GetParam().pattern;
}

// "%" stands for any run of characters, also an empty one, so "ONeil" meets "O%Neil". "_" stands
// for one character: "M_ier" takes the "e" of Meier. Case is ignored. The pattern has to cover the
// text to its end, which is why the second "l" of "O'Neill" makes it fail.
INSTANTIATE_TEST_SUITE_P(Cases, MeetsLike,
                         testing::Values(LikeCase{Value::Text("O'Neil"), "O%Neil", true},
                                         LikeCase{Value::Text("o'neil"), "O%Neil", true},
                                         LikeCase{Value::Text("ONeil"), "O%Neil", true},
                                         LikeCase{Value::Text("O'Neill"), "O%Neil", false},
                                         LikeCase{Value::Text("Meier"), "M_ier", true},
                                         LikeCase{Value::Text("Meier"), "Mai%", false},
                                         LikeCase{Value::Int32(4711), "47%", true}));

}  // namespace
}  // namespace feldwerk::data::sql
