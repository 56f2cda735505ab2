/*
 * Feeds SQL texts to the parser and checks what comes out: an exact statement tree, a syntax error
 * with given wording, or a reused Statement that equals a fresh one. The cases are table rows: a
 * struct holds the input and what is expected of it, PrintTo shows the row in gtest's output, and
 * one TEST_P body runs the rows that the INSTANTIATE blocks below it supply. Expected trees are
 * built by hand with Select, Count, Insert, Eq and Like, then compared as a whole. A few plain
 * tests at the end of a section cover what does not fit a row, such as texts with a NUL byte or a
 * Statement left by a refused text.
 */
#include "data/sql/Parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "StatementCases.h"
#include "TestNames.h"
#include "data/values/DataError.h"

namespace feldwerk::data::sql {
namespace {

using namespace cases;
using testnames::Plain;

// ---------------------------------------------------------------------------

struct ParseCase {
    // A plain C string, so a row cannot hold a text with a NUL byte in it: the text would end
    // there. Such texts have their own table of std::string in ANulByteIsNotTheEnd.
    const char* text;
    // Compared as a whole with ==, so a row fixes the table, the order of the conditions and the
    // kind and spelling of each literal.
    Statement expected;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it gtest would fall back to dumping the bytes of the struct, which say
// nothing about the SQL text.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << Plain(c.text);
}

// Empty, because it only ties the parameter type to the suite name. Several INSTANTIATE blocks
// feed this suite, so their prefixes must differ from one another; the same prefix may appear
// again under ParseRefuses, which is another suite.
class ParseAccepts : public testing::TestWithParam<ParseCase> {};

// There is no catch here: if an accepted text is refused, the exception leaves the body and gtest
// reports the test as failed.
TEST_P(ParseAccepts, BuildsTheTree) {
    // The text is added to the message because the row may stand far from this line, and a
    // difference between two trees does not tell which SQL led to it.
    EXPECT_EQ(Parsed(GetParam().text), GetParam().expected) << GetParam().text;
}

// These two conditions serve both KeyMatchQueries and CountQueries, so the same where clause has
// to give the same conditions under a Select and under a Count. The number is kept as the text
// "4711", not as a converted value.
const Condition kKdNr = Eq("KdNr", LK::Number, "4711");
const Condition kONeil = Like("Name", "O%Neil");

// Round brackets leave no trace in the tree: ((([KdNr]) = 4711)) gives the same condition as
// [KdNr] = 4711. The kind of a literal follows from how it is written, not from the field, so
// [name] gets a Text from 'abc' and a Number from 4711. Quotes and # signs are dropped, while a
// sign stays with its number, as in "-12.5". The closing semicolon may be missing, as in the last
// two rows.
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

// A table name in square brackets with nothing else is a Select without conditions. A name runs up
// to the first ']', and a '[' inside it is an ordinary character, so [a[b & c.d] names the table
// "a[b & c.d". Keywords match in any mix of case, while names keep their spelling, blanks and
// umlauts. A leading plus is kept as well: +3 gives the Number "+3".
INSTANTIATE_TEST_SUITE_P(
    SourcesAndNames, ParseAccepts,
    testing::Values(ParseCase{"[Kunden]", Select("Kunden")},
                    ParseCase{"[Asset Items]", Select("Asset Items")},
                    ParseCase{"Select * from [Umsätze]", Select("Umsätze")},
                    ParseCase{"  select\t*\r\nFROM   [a[b & c.d] ;  ", Select("a[b & c.d")},
                    ParseCase{"sElEcT * FrOm [t] WhErE [Straße Nr] like 'x' AnD [n] = +3",
                              Select("t", {Like("Straße Nr", "x"), Eq("n", LK::Number, "+3")})}));

// The second argument of Count is the column name taken from the alias. Without "as" it is the
// empty string, and the blank between COUNT and its bracket makes no difference. The long where
// clause repeats the first row of KeyMatchQueries.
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

// Fields and values are paired by position, and the blank after a comma may be missing. For
// '''x'', ''' the first quote opens the text, the next two give one quote, then comes x, two more
// give a quote, then a comma and a blank, two more give a quote, and the last one closes it: the
// value is 'x', ' with its three quotes. In the same way '''' is a text of one quote. The last row
// shows that the rule holds in a where clause too.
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
    // Must be refused as a whole: a text that the parser accepts fails the test, whatever tree it
    // gives.
    const char* text;
    // Looked up with find, so it may begin or end in the middle of the message. Rows that include
    // "character N" fix the position as well; the others fix just the wording, and a shift in the
    // position would not fail them.
    const char* fragment;  // part of the English half of the description
};

// Shows the SQL text alone. The expected fragment is left out here, and the test body does not
// print it either; on a mismatch it prints the text and the description that was given.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << Plain(c.text);
}

// Kept apart from ParseAccepts because its rows carry a fragment instead of a tree, and a fixture
// has one parameter type.
class ParseRefuses : public testing::TestWithParam<RefusedCase> {};

// Passes only if a DataError is thrown with the syntax error number and the fragment in its
// description. An exception of another type is not caught here and so fails the test.
TEST_P(ParseRefuses, WithSyntaxError) {
    try {
        Parsed(GetParam().text);
        // Reached when the parser took the text. FAIL records the failure and returns, so the
        // handler below does not run for it.
        FAIL() << "accepted: " << GetParam().text;
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kSyntax) << GetParam().text;
        // The number is the same for every refused row, so it is the fragment that tells whether
        // the text was refused for the expected reason and not for some other fault.
        EXPECT_NE(e.Description().find(GetParam().fragment), std::string::npos)
            << GetParam().text << "\n  gave: " << e.Description();
    }
}

// Positions count from 1. In the first row OR is the 39th character, though it starts at byte 40
// because of the umlaut before it. A text, name or date that is not closed is reported where it
// opens, so 'abc without its end gives character 31, the place of its quote. If the text stops too
// early, the message says that the statement ends here instead of quoting a token. Tokens are
// quoted with their own marks, hence ''Neil'' with doubled quotes. Dates need two digits for month
// and day, so #2/1/2004 00:00:00# is refused.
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

// The number of fields must equal the number of values, and both counts appear in the message. In
// ('x'', 'y') the doubled quote does not close the text: it goes on through the comma and the
// blank to the quote before y, giving the value x', and leaving y where a ')' should stand. Field
// names are compared without regard to case, so [a] and [A] count as the same field. A date is not
// accepted as a value, although a where clause takes one.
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

// Something that starts as a number swallows the letters, underscores, dots and umlauts that touch
// it and is refused as one token, so 5_ is the invalid number '5_' and not 5 followed by a symbol.
// A dot with no digit is no number at all, which is why it gives "value expected", whereas -.5 is
// accepted above. Longer words are not cut at a keyword: ANDX at character 47 is quoted in full.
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
    // The members are std::string, and the literals below carry the s suffix, because both keep
    // the length and so the bytes after a NUL. As C strings the first text would be a valid
    // "Select * from [T]" and the third would be empty. In the first text the NUL follows 17
    // characters, hence position 18.
    const struct {
        // In these literals a digit must not follow \0 directly, as it would be read as part of
        // the same octal escape.
        std::string text;
        std::string fragment;
    } cases[] = {
        {"Select * from [T]\0"s, "character 18: '\0' not expected"s},
        {"Select * from [T] where [a] = \0"s, "value ('text', number or #date#) expected instead"},
        {"\0[T]"s, "character 1: SELECT, INSERT or [table] expected instead"},
    };
    // These rows share one test, so a failing row has to leave the loop running for the rows after
    // it.
    for (const auto& c : cases) {
        try {
            Parsed(c.text);
            // ADD_FAILURE notes the failure and goes on, while FAIL would return and skip the
            // remaining rows.
            ADD_FAILURE() << "accepted: " << Plain(c.text);
        } catch (const DataError& e) {
            // The description is searched as a std::string, so a fragment with a NUL in it, as in
            // the first row, is compared over its full length.
            EXPECT_NE(e.Description().find(c.fragment), std::string::npos)
                << Plain(c.text) << "\n  gave: " << e.Description();
        }
    }
}

// The rows above look for a part of the English half; here the whole description is compared, so
// the order of the languages, the separator and the position in both halves are fixed. The word is
// quoted as written, in small letters, and stands at character 38 in either half.
TEST(ParseRefusesTest, DescriptionIsGermanThenEnglish) {
    try {
        Parsed("Select * from [Kunden] where [a] = 1 or [b] = 2");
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
    // Parsed first, to leave its table, conditions, fields or alias in the statement. Both texts
    // of a row must be valid; refused texts have their own test below.
    const char* before;
    // Parsed second, into the same object. It differs from the first text in form or in the number
    // of its parts, so that something left over would show in the comparison.
    const char* after;
};

// Prints both texts, since the order of the two is what makes the case.
void PrintTo(const RefillCase& c, std::ostream* os) {
    *os << Plain(c.before) << " then " << Plain(c.after);
}

class ParseIntoRefills : public testing::TestWithParam<RefillCase> {};

// The result of a refill must equal that of Parsed for the same text, so the tree itself need not
// be spelled out in the rows.
TEST_P(ParseIntoRefills, AsAFreshParse) {
    Statement s;
    ParseInto(GetParam().before, s);
    // Checks the starting state too. If the first parse were wrong, a failure after the second
    // could not be put down to the refill.
    EXPECT_EQ(s, Parsed(GetParam().before));
    ParseInto(GetParam().after, s);
    EXPECT_EQ(s, Parsed(GetParam().after)) << GetParam().before << "\n  then " << GetParam().after;
}

// The rows shrink and grow the statement: three conditions to none, none to five, an alias to no
// alias, three insert fields to one. Others change its form, from Insert to Count and from Select
// to Insert. Two literals are longer than sixteen characters, one in an old statement and one in a
// new one, so long texts are both replaced and written in.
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

// What the statement holds right after a refusal is left open here; the test asks only that the
// next good text gives the right result.
TEST(ParseIntoTest, AStatementLeftByARefusedTextCanBeParsedIntoAgain) {
    Statement s;
    ParseInto("Select * from [T] where [a] = 1 and [b] = 'x'", s);
    // Both texts fail late. The first breaks off after its last =, when one full condition has
    // been read, and the second is refused for having two fields but one value, which shows only
    // after its lists were read. The statement may therefore be half filled when the exception
    // leaves ParseInto.
    const char* refused[] = {"Select * from [U] where [c] = 2 and [d] = ",
                             "Insert into [V] ([e], [f]) VALUES ('y');"};
    for (const char* text : refused) {
        EXPECT_THROW(ParseInto(text, s), DataError) << text;
        ParseInto("Select count (*) from  [W]", s);
        // A plain count has no conditions, no fields and no alias, so a part left from the refused
        // text would make it unequal.
        EXPECT_EQ(s, Count("W", ""));
    }
}

// ---------------------------------------------------------------------------
}  // namespace
}  // namespace feldwerk::data::sql
