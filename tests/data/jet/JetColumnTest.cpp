// The packed column gives back every kind of value as it was stored, through
// replacements, removals and the rewrite of its arena.
#include "data/jet/JetColumn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace feldwerk::data {
namespace {

// Checks a JetColumn against a plain vector of the same values. One test pushes the list below and
// reads each row through both At and Read; the other replaces, appends and drops rows and compares
// only at the end, when harm done to a neighbouring row would show. Some values sit at limits:
// -9007199254740993 has no exact double, and 70000 bytes exceed a 16-bit length.
std::vector<Value> EveryKind() {
    return {Value::Null(),
            Value::Boolean(true),
            Value::Boolean(false),
            Value::Byte(255),
            Value::Int16(-32768),
            Value::Int32(-7),
            Value::Int64(-9007199254740993LL),
            Value::Single(-1.5f),
            Value::Double(0.1),
            Value::Money(Currency{-123456789}),
            Value::Dec(Decimal{"-12.345"}),
            Value::When(Date{45678.25}),
            Value::Id(Guid{"{01234567-89AB-CDEF-0123-456789ABCDEF}"}),
            Value::Text(""),
            Value::Text(std::string(200, 'x') + "ü"),
            Value::Blob(Bytes{0, 1, 255}),
            Value::Blob(Bytes(70000, 7))};
}

TEST(JetColumnTest, GivesBackEveryKindAsStored) {
    JetColumn column;
    const auto values = EveryKind();
    for (const auto& v : values) column.Push(v);
    ASSERT_EQ(column.Size(), values.size());
    // Passed to Read for every row, so each read must replace the kind and content left by the one
    // before: row 0 puts Null over this text.
    Value reused = Value::Text("a buffer to reuse");
    for (std::size_t row = 0; row < values.size(); ++row) {
        EXPECT_EQ(column.At(row), values[row]) << row;
        column.Read(row, reused);
        EXPECT_EQ(reused, values[row]) << row;
        EXPECT_EQ(column.IsNull(row), values[row].IsNull()) << row;
    }
}

TEST(JetColumnTest, KeepsTheOtherRowsThroughReplacementsAndRemovals) {
    // Enough replacements of long texts that the arena is rewritten often.
    JetColumn column;
    std::vector<Value> expected;
    for (int i = 0; i < 50; ++i) {
        expected.push_back(i % 5 == 0 ? Value::Null() : Value::Text("Zeile " + std::to_string(i)));
        column.Push(expected.back());
    }
    for (int round = 0; round < 20; ++round) {
        for (std::size_t row = 0; row < expected.size(); row += 3) {
            // Rounds 3, 7, 11, 15 and 19 put an integer where a text was, so rows 0, 3, ... 48 end
            // as 19.
            expected[row] = round % 4 == 3 ? Value::Int32(round)
                                           : Value::Text(std::string(100 + round, 'a' + round));
            column.Set(row, expected[row]);
        }
        // Has no counterpart in the expected rows: the pair must leave the column at 50 rows.
        column.Push(Value::Text("angehängt"));
        column.PopBack();
    }
    expected.pop_back();
    column.PopBack();
    column.Push(Value::Dec(Decimal{"1.5"}));
    expected.push_back(Value::Dec(Decimal{"1.5"}));
    ASSERT_EQ(column.Size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(column.At(row), expected[row]) << row;
    }
}

}  // namespace
}  // namespace feldwerk::data
