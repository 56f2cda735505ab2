/*
 * Checks the INSERT text and the count of auto values that BuildInsertStatement returns for a list
 * of fields. A case writes its fields as Field, Build turns them into the InsertField views the
 * function reads, and the test compares both results. The rule under test has two steps: an auto
 * value makes the statement worth running, and only then do the fields join that the target may
 * not leave empty.
 */
#include "compare/InsertStatement.h"

#include <gtest/gtest.h>

#include <vector>

#include "compare/FieldClass.h"

namespace feldwerk::compare {
namespace {

using data::Value;

// One field as the cases write it: its value and codes, the target's
// attributes (the target's type is the import's).
struct Field {
    const char* name;
    Value value;
    int type;
    long attributes;
    long targetAttributes;
    // Defaults to false so that a case names it only where the exclusion matters.
    bool excluded = false;
};

// The views point into the caller's fields, so the loop must go by reference: with a copy,
// &f.value would dangle after each round.
InsertStatement Build(const std::vector<Field>& fields) {
    std::vector<InsertField> views;
    for (const auto& f : fields) {
        views.push_back(
            {f.name, &f.value, f.type, f.attributes, f.type, f.targetAttributes, f.excluded});
    }
    return BuildInsertStatement("Artikel Liste", views);
}

// The target's attributes decide who joins: Name goes along with 4 but stays out with 100. The
// count covers auto values only, so three columns with one auto-number give 1. Columns keep the
// order of the list.
TEST(InsertStatementTest, CarriesTheAutoValuesAndWhatTheTargetMayNotLeaveEmpty) {
    const long nullable = kNullableFixed;
    const long notNull = kNotNullableFixed;
    // A GUID given as text; in a field of type 72 it counts as an auto value just as an
    // auto-number does.
    const Value guid = Value::Text("{11111111-1111-1111-1111-111111111111}");
    const struct Case {
        const char* label;
        std::vector<Field> fields;
        std::string sql;
        int autoValues;
    } cases[] = {
        {"no auto-value field: no INSERT",
         {{"Name", Value::Text("x"), 200, 100, 4}},
         "Insert into [Artikel Liste] () VALUES ();",
         0},
        {"the auto-number alone",
         {{"Nr", Value::Int32(7), 3, 16, 16}, {"Name", Value::Text("x"), 200, 100, 100}},
         "Insert into [Artikel Liste] ([Nr]) VALUES ('7');",
         1},
        {"a field the target may not leave empty goes along",
         {{"Nr", Value::Int32(7), 3, 16, 16},
          {"Name", Value::Text("O'Neil"), 200, 100, 4},
          {"Menge", Value::Double(2.25), 5, nullable, notNull}},
         "Insert into [Artikel Liste] ([Nr], [Name], [Menge]) VALUES ('7', 'O''Neil', '2,25');",
         1},
        {"but not without an auto value",
         {{"Name", Value::Text("x"), 200, 100, 4}, {"Menge", Value::Int32(1), 3, nullable, 20}},
         "Insert into [Artikel Liste] () VALUES ();",
         0},
        {"a GUID and an auto-number",
         {{"Id", guid, 72, nullable, nullable}, {"Nr", Value::Int32(3), 3, 16, 16}},
         "Insert into [Artikel Liste] ([Id], [Nr]) VALUES "
         "('{11111111-1111-1111-1111-111111111111}', '3');",
         2},
        {"excluded or Null fields stay out, auto values too",
         {{"Nr", Value::Int32(7), 3, 16, 16},
          {"Id", guid, 72, nullable, nullable, true},
          {"Name", Value::Null(), 200, 100, 4},
          {"Ort", Value::Text("x"), 200, 100, 4, true}},
         "Insert into [Artikel Liste] ([Nr]) VALUES ('7');",
         1},
        {"an excluded auto value alone: no INSERT",
         {{"Nr", Value::Int32(7), 3, 16, 16, true}, {"Name", Value::Text("x"), 200, 100, 4}},
         "Insert into [Artikel Liste] () VALUES ();",
         0},
        {"binary values have no text for the statement",
         {{"Nr", Value::Int32(7), 3, 16, 16},
          {"Bild", Value::Blob({1, 2}), 205, 132, 132},
          {"Code", Value::Blob({3}), 204, 4, 4}},
         "Insert into [Artikel Liste] ([Nr]) VALUES ('7');",
         1},
        {"a name or value that looks like SQL stays a name and a literal",
         {{"Nr", Value::Text("1'); DROP TABLE x; --"), 72, nullable, nullable}},
         "Insert into [Artikel Liste] ([Nr]) VALUES ('1''); DROP TABLE x; --');",
         1},
    };
    for (const auto& c : cases) {
        const auto statement = Build(c.fields);
        // The whole text is compared, including the decimal comma in '2,25' and the doubled quote
        // in 'O''Neil', which keeps the quote inside its literal.
        EXPECT_EQ(statement.sql, c.sql) << c.label;
        EXPECT_EQ(statement.autoValues, c.autoValues) << c.label;
    }
}

}  // namespace
}  // namespace feldwerk::compare
