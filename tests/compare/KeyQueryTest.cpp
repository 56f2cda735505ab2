/*
 * Pins the SQL text that key fields turn into, then runs such queries on a real table. The form of
 * a condition depends on the field's type number and on the value it holds, so the text cases pair
 * the two and compare whole strings. Helpers turn the entries of the cases into the views that the
 * query writer takes. The execution fixture goes one step further and compares the row numbers
 * found, which shows what a wildcard, a time of day or a quoted number does once the database
 * reads it.
 */
#include "compare/KeyQuery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>

#include "TestDatabase.h"
#include "data/ado/Recordset.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueText.h"

namespace feldwerk::compare {
namespace {

using data::Value;

// The conversion result is dereferenced unchecked, so a case must pass a real calendar date.
// Left-out time parts mean midnight.
Value When(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return Value::When(*data::DateFromCivil({y, mo, d, h, mi, s}));
}

// A key field with its value, as the cases write it.
struct KeyEntry {
    // The entry owns its name and value, so views may point into it for as long as the list of
    // entries lives.
    std::string name;
    int type = 0;
    Value value;
};

// The condition is appended to an empty string, so the result is the bare condition, without the
// select head, the joining "and" or the closing semicolon.
std::string KeyCondition(const KeyEntry& entry) {
    std::string out;
    AppendKeyCondition(out, entry.name, entry.type, entry.value);
    return out;
}

// The query as the comparison window builds it: from views of its key fields.
std::string KeyMatchQuery(std::string_view table, const std::vector<KeyEntry>& keys) {
    std::vector<KeyView> views;
    // The loop variable must stay a reference: each view keeps the address of the value, and with
    // a copy that address would dangle after every round. The caller's list outlives the query
    // writing.
    for (const auto& k : keys) views.push_back({k.name, k.type, &k.value});
    // WriteKeyMatchQuery must replace what the string holds, unlike AppendKeyCondition, which adds
    // to it. If it appended, these words would stand before "Select" and the comparisons of the
    // whole query would fail.
    std::string query = "left over from the last query";
    WriteKeyMatchQuery(query, table, views);
    return query;
}

struct ConditionCase {
    // Becomes the last part of the test's name, so it must be unique in the list and consist of
    // letters, digits and underscores.
    const char* label;
    KeyEntry entry;
    std::string condition;
};

// Needs no state of its own; it only ties the parameter type to the tests below.
class KeyConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(KeyConditionTest, WritesTheConditionOfTheKeyType) {
    EXPECT_EQ(KeyCondition(GetParam().entry), GetParam().condition);
}

// Three outlines recur. Type 200 gives the bare form and changes from = to LIKE as soon as a
// character was replaced: Meier gives = 'Meier', O'Neil gives LIKE 'O%Neil'. The form in double
// parentheses keeps = even then, so a % in it is an ordinary character. Type 3 adds a third pair
// of parentheses when the value reads as a number, as 4711 or +12 do; a lone "-" falls back to two
// pairs and quotes. A double is written 3.5 in a field of type 5 but '3,5' in one of type 200.
INSTANTIATE_TEST_SUITE_P(
    Types, KeyConditionTest,
    ::testing::Values(
        ConditionCase{"Integer", {"KdNr", 3, Value::Int32(4711)}, "((([KdNr]) = 4711))"},
        ConditionCase{"TextEqual", {"Name", 200, Value::Text("Meier")}, "[Name] = 'Meier'"},
        ConditionCase{"TextQuote", {"Name", 200, Value::Text("O'Neil")}, "[Name] LIKE 'O%Neil'"},
        ConditionCase{"TextDegree", {"name", 200, Value::Text("50°C")}, "[name] LIKE '50%C'"},
        ConditionCase{
            "TextTwoWildcards", {"name", 200, Value::Text("a^b[c")}, "[name] LIKE 'a%b%c'"},
        ConditionCase{"EmptyText", {"name", 200, Value::Text("")}, "[name] = ''"},
        ConditionCase{"WideText", {"name", 202, Value::Text("abc")}, "(([name]) = 'abc')"},
        ConditionCase{"CharDigits", {"name", 129, Value::Text("4711")}, "(([name]) = 4711)"},
        ConditionCase{"MemoWithSql",
                      {"name", 201, Value::Text("x') or 1=1 [and] y")},
                      "(([name]) = 'x%) or 1=1 %and] y')"},
        ConditionCase{"False", {"name", 11, Value::Boolean(false)}, "[name] = 0"},
        ConditionCase{"True", {"name", 11, Value::Boolean(true)}, "[name] = -1"},
        ConditionCase{
            "DateWithoutTime", {"name", 135, When(2004, 2, 1)}, "[name] = #02/01/2004 00:00:00#"},
        ConditionCase{"DateWithTime",
                      {"name", 135, When(2003, 12, 24, 13, 45, 0)},
                      "[name] = #12/24/2003 13:45:00#"},
        ConditionCase{"DateOfTheTimeAlone",
                      {"name", 135, When(1899, 12, 30, 8, 5, 0)},
                      "[name] = #12/30/1899 08:05:00#"},
        ConditionCase{"Guid",
                      {"id", 72, Value::Id({"{0A1B2C3D-0000-1111-2222-333344445555}"})},
                      "(([id]) = '{0A1B2C3D-0000-1111-2222-333344445555}')"},
        // A German decimal comma is no SQL: numbers are written with a point.
        ConditionCase{"DoubleWithPoint", {"preis", 5, Value::Double(3.5)}, "(([preis]) = 3.5)"},
        ConditionCase{
            "CurrencyWithPoint", {"preis", 6, Value::Money({35000})}, "(([preis]) = 3.5)"},
        ConditionCase{"NegativeSmallInt", {"n", 2, Value::Int16(-7)}, "(([n]) = -7)"},
        // A text that merely looks like a comma number stays a quoted text.
        ConditionCase{"CommaNumberInText", {"code", 202, Value::Text("3,5")}, "(([code]) = '3,5')"},
        ConditionCase{"PointNumberInText", {"code", 130, Value::Text("3.5")}, "(([code]) = '3.5')"},
        ConditionCase{"IntegerFieldHoldingText",
                      {"KdNr", 3, Value::Text("1 or 1=1")},
                      "(([KdNr]) = '1 or 1=1')"},
        // Every branch once more with the values at its edges, to pin the text exactly.
        ConditionCase{
            "IntegerFieldDigitText", {"KdNr", 3, Value::Text("4711")}, "((([KdNr]) = 4711))"},
        ConditionCase{
            "IntegerFieldSignedText", {"KdNr", 3, Value::Text("+12")}, "((([KdNr]) = +12))"},
        ConditionCase{"IntegerFieldSignAlone", {"KdNr", 3, Value::Text("-")}, "(([KdNr]) = '-')"},
        ConditionCase{
            "IntegerFieldWildcardText", {"KdNr", 3, Value::Text("1'2")}, "(([KdNr]) = '1%2')"},
        ConditionCase{"IntegerFieldDouble", {"KdNr", 3, Value::Double(2.5)}, "((([KdNr]) = 2.5))"},
        ConditionCase{
            "IntegerFieldBoolean", {"KdNr", 3, Value::Boolean(true)}, "(([KdNr]) = 'Wahr')"},
        ConditionCase{"IntegerFieldBigInt",
                      {"KdNr", 3, Value::Int64(9007199254740993)},
                      "((([KdNr]) = 9007199254740993))"},
        ConditionCase{"BooleanFieldFalschText", {"b", 11, Value::Text("Falsch")}, "[b] = 0"},
        ConditionCase{"BooleanFieldZeroText", {"b", 11, Value::Text("0")}, "[b] = -1"},
        ConditionCase{"BooleanFieldZeroNumber", {"b", 11, Value::Int16(0)}, "[b] = -1"},
        ConditionCase{"DateFieldText",
                      {"d", 135, Value::Text("24.12.2003 13:45")},
                      "[d] = #12/24/2003 13:45:00#"},
        ConditionCase{"DateFieldLastSecond",
                      {"d", 135, When(9999, 12, 31, 23, 59, 59)},
                      "[d] = #12/31/9999 23:59:59#"},
        ConditionCase{"TextFieldDouble", {"n", 200, Value::Double(3.5)}, "[n] = '3,5'"},
        ConditionCase{"TextFieldInteger", {"n", 200, Value::Int32(-7)}, "[n] = '-7'"},
        ConditionCase{"TextFieldAllWildcards", {"n", 200, Value::Text("'^[°")}, "[n] LIKE '%%%%'"},
        ConditionCase{"TextFieldLongValue",
                      {"Bezeichnung", 200, Value::Text(std::string(300, 'x') + "'")},
                      "[Bezeichnung] LIKE '" + std::string(300, 'x') + "%'"},
        ConditionCase{"TextFieldLoneLeadByte", {"n", 200, Value::Text("x\xC2")}, "[n] = 'x\xC2'"},
        ConditionCase{"MemoFieldDegree", {"n", 201, Value::Text("°C")}, "(([n]) = '%C')"},
        ConditionCase{"NameNotEscaped", {"a]b", 200, Value::Text("x")}, "[a]b] = 'x'"},
        ConditionCase{"GuidFieldWildcardText", {"id", 72, Value::Text("a'b")}, "(([id]) = 'a%b')"},
        ConditionCase{"DecimalField", {"d", 131, Value::Dec({"-0.25"})}, "(([d]) = -0.25)"},
        // Very large and very small numbers keep every digit in an exponent;
        // an infinity or NaN, which no SQL number is, stands as its text.
        ConditionCase{"DoubleExponent", {"x", 5, Value::Double(1e50)}, "(([x]) = 1E+50)"},
        ConditionCase{"DoubleSmallestDenormal",
                      {"x", 5, Value::Double(std::numeric_limits<double>::denorm_min())},
                      "(([x]) = 5E-324)"},
        ConditionCase{"DoubleInfinity",
                      {"x", 5, Value::Double(std::numeric_limits<double>::infinity())},
                      "(([x]) = 'INF')"},
        ConditionCase{"DoubleNaN",
                      {"x", 5, Value::Double(std::numeric_limits<double>::quiet_NaN())},
                      "(([x]) = 'NAN')"},
        ConditionCase{"IntegerFieldMinusInfinity",
                      {"n", 3, Value::Double(-std::numeric_limits<double>::infinity())},
                      "(([n]) = '-INF')"},
        ConditionCase{"ByteField", {"d", 17, Value::Byte(255)}, "(([d]) = 255)"},
        ConditionCase{"WideTextFieldDate", {"d", 202, When(2004, 2, 1)}, "(([d]) = '01.02.2004')"},
        ConditionCase{"WideTextFieldEmpty", {"d", 202, Value::Text("")}, "(([d]) = '')"},
        ConditionCase{"UnknownTypeDigits", {"d", 0, Value::Text("-12")}, "(([d]) = -12)"}),
    [](const auto& info) { return info.param.label; });

// Four characters turn into %: the apostrophe, ^, [ and the degree sign. The last is the byte pair
// C2 B0 in UTF-8 and shrinks to one %, so the replacement must look at both bytes: ½ is C2 BD and
// has to survive. A % already in the text does not raise the flag, since nothing was replaced.
TEST(PrepareWildcardsTest, ReplacesEachCharacterAndRaisesTheFlag) {
    const struct {
        const char* text;
        const char* prepared;
        bool wildcard;
    } cases[] = {
        {"Meier", "Meier", false},
        {"O'Neil", "O%Neil", true},
        {"a^b[c", "a%b%c", true},
        {"°°", "%%", true},
        {"", "", false},
        {"a%b", "a%b", false},
        // Other characters of the same first UTF-8 byte stay as they are.
        {"Müller", "Müller", false},
        {"½ Liter", "½ Liter", false},
        {"x°y½", "x%y½", true},
        // A lead byte alone, at the end or before another degree sign.
        {"a\xC2", "a\xC2", false},
        {"\xC2\xC2\xB0", "\xC2%", true},
        {"°'^[°", "%%%%%", true},
        {"'", "%", true},
    };
    for (const auto& c : cases) {
        // Starting from the opposite of the expected flag shows that the function sets it both
        // ways. Were it only ever raised, a text such as Meier would keep the true from here and
        // fail.
        bool wildcard = !c.wildcard;
        EXPECT_EQ(PrepareWildcards(c.text, wildcard), c.prepared) << c.text;
        EXPECT_EQ(wildcard, c.wildcard) << c.text;
    }
}

TEST(KeyDateTextTest, ConvertsADateTextAndRefusesOtherText) {
    // Day first goes in, month first comes out, and the missing seconds are filled in: 24.12.
    // becomes 12/24 and 13:45 becomes 13:45:00.
    EXPECT_EQ(KeyDateText(Value::Text("24.12.2003 13:45")), "12/24/2003 13:45:00");
    EXPECT_THROW(KeyDateText(Value::Text("kein Datum")), data::DataError);
}

// Conditions are joined by " and " with a single semicolon at the end, and a lone key gets no
// "and". The table name stands in brackets, which lets it contain a space.
TEST(KeyMatchQueryTest, JoinsTheConditionsInListOrder) {
    EXPECT_EQ(KeyMatchQuery("Kunden", {{"KdNr", 3, Value::Int32(4711)},
                                       {"Name", 200, Value::Text("O'Neil")}}),
              "Select * from [Kunden] where ((([KdNr]) = 4711)) and [Name] LIKE 'O%Neil';");
    EXPECT_EQ(KeyMatchQuery("K", {{"a", 200, Value::Text("x")}}),
              "Select * from [K] where [a] = 'x';");
    // Three types in one query: each condition keeps its own outline, and the order is that of the
    // list, not of the types.
    EXPECT_EQ(KeyMatchQuery("Artikel Liste", {{"Nr", 3, Value::Int32(1)},
                                              {"Seit", 135, When(2004, 2, 1)},
                                              {"Aktiv", 11, Value::Boolean(false)}}),
              "Select * from [Artikel Liste] where ((([Nr]) = 1)) and [Seit] = "
              "#02/01/2004 00:00:00# and [Aktiv] = 0;");
    // An empty table name and an empty value are both written out as they are; neither is refused
    // while the text is built.
    EXPECT_EQ(KeyMatchQuery("", {{"a", 202, Value::Text("")}}),
              "Select * from [] where (([a]) = '');");
    // A date key that is no date refuses the whole query.
    EXPECT_THROW(
        KeyMatchQuery("K", {{"a", 200, Value::Text("x")}, {"d", 135, Value::Text("kein Datum")}}),
        data::DataError);
}

// The query texts run on a SQLite table and find exactly the intended rows.
class KeyQueryExecutionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The rows are near misses of each other. Rows 1 and 2 share KdNr and the day in Seit but
        // not the time, so a date key at midnight must find row 1 alone. OxNeil fits the pattern
        // O%Neil, and meier differs from Meier in case only. Row 4 has an empty Code and row 5 a
        // NULL one, so an empty key must tell them apart.
        testing::RunSql(
            dir.File("k.sqlite"),
            "CREATE TABLE Kunden (Nr INTEGER, KdNr INTEGER, Name VARCHAR(50), Aktiv BIT, "
            "Seit DATETIME, Preis DOUBLE, Code VARCHAR(10), Notiz MEMO);"
            "INSERT INTO Kunden VALUES "
            "(1, 4711, 'O''Neil', 1, '2004-02-01 00:00:00', 3.5, '3,5', 'x'),"
            "(2, 4711, 'Meier', 0, '2004-02-01 10:00:00', 2.0, '35', 'a b'),"
            "(3, 4712, '50°C', 1, '2003-12-24 13:45:00', 3.5, 'a^b[c', 'x''y'),"
            "(4, 4713, 'OxNeil', 0, NULL, NULL, '', NULL),"
            "(5, 4714, 'meier', 1, NULL, NULL, NULL, NULL);");
        testing::OpenFile(con, dir.File("k.sqlite"));
    }
    // Collects the Nr of each row found. A set suits this because the query asks for no order. A
    // query that the database refuses leaves here as an exception.
    std::set<int> Rows(const std::string& query) {
        data::Recordset rs;
        rs.Open(query, &con, data::kOpenDynamic, data::kLockOptimistic, -1);
        std::set<int> nrs;
        for (; !rs.Eof(); rs.MoveNext()) {
            // Select * returns the columns in table order, so Nr must stay the first column of the
            // table.
            nrs.insert(static_cast<int>(rs.GetFields().Item(0).GetValue().IntegerValue()));
        }
        return nrs;
    }
    // Declared before the connection, and so destroyed after it: the connection to the file is
    // gone before its folder object is.
    testing::TempFolder dir;
    data::Connection con;
};

// Some keys match by the rules of the database rather than by equal text. Meier also finds meier,
// since = ignores case here, and a true key is written as -1 yet finds the rows stored as 1.
// Adding KdNr 4711 to the name O'Neil narrows rows 1 and 4 down to row 1.
TEST_F(KeyQueryExecutionTest, FindsTheMatchingRows) {
    const struct {
        std::vector<KeyEntry> keys;
        std::set<int> rows;
        // Defaults to false, so only the refused case has to name it; its row set stays empty and
        // is not compared.
        bool refused = false;
    } cases[] = {
        {{{"KdNr", 3, Value::Int32(4711)}, {"Name", 200, Value::Text("O'Neil")}}, {1}},
        // The wildcard that replaces the quote also matches another name.
        {{{"Name", 200, Value::Text("O'Neil")}}, {1, 4}},
        {{{"Name", 200, Value::Text("Meier")}}, {2, 5}},
        {{{"Name", 200, Value::Text("50°C")}}, {3}},
        {{{"Code", 200, Value::Text("a^b[c")}}, {3}},
        {{{"Code", 200, Value::Text("")}}, {4}},
        {{{"Aktiv", 11, Value::Boolean(false)}}, {2, 4}},
        {{{"Aktiv", 11, Value::Boolean(true)}}, {1, 3, 5}},
        {{{"Seit", 135, When(2004, 2, 1)}}, {1}},
        {{{"Seit", 135, When(2003, 12, 24, 13, 45, 0)}}, {3}},
        {{{"Preis", 5, Value::Double(3.5)}}, {1, 3}},
        {{{"Code", 202, Value::Text("3,5")}}, {1}},
        {{{"Code", 202, Value::Text("35")}}, {2}},
        // Outside LIKE the wildcard is a plain character: such a key finds nothing.
        {{{"Notiz", 201, Value::Text("x'y")}}, {}},
        {{{"Notiz", 201, Value::Text("a b")}}, {2}},
        // A text in a number field is one literal, which the database refuses.
        {{{"KdNr", 3, Value::Text("4711 or 1=1")}}, {}, true},
    };
    for (const auto& c : cases) {
        // Built outside EXPECT_THROW, so an exception while writing the text would fail the test.
        // The refusal has to come from running the query.
        const std::string query = KeyMatchQuery("Kunden", c.keys);
        if (c.refused) {
            EXPECT_THROW(Rows(query), data::DataError) << query;
        } else {
            EXPECT_EQ(Rows(query), c.rows) << query;
        }
    }
}

}  // namespace
}  // namespace feldwerk::compare
