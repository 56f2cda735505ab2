/*
 * Checks how MapSqliteColumn turns a declared SQLite column type into an ADO type number, an
 * attribute mask and a defined size. One parameterised test body runs once for each TypeCase. One
 * value set covers names that have their own row, and the other covers names resolved by affinity.
 * A separate plain test covers the integer primary key, whose flag the parameterised body leaves
 * false.
 */
#include "data/sqlite/SqliteTypeMap.h"

#include <gtest/gtest.h>

namespace feldwerk::data {
namespace {

struct TypeCase {
    // Spelled as in a CREATE TABLE statement, in mixed case and with any length in parentheses.
    // Whole names matter: BOOLEAN expects type 11, but BOOLEANISH falls through to 131.
    const char* declared;
    bool notNull;
    int type;
    // Compared as an exact number, so one extra or missing bit fails the case. NOT NULL takes 96
    // off: INTEGER expects 116 and a NOT NULL INT 20, while the BIT family stays at 20 either way.
    long attributes;
    // For text and binary this is the declared length, so VARCHAR(20) expects 20 and plain TEXT 0.
    // Numeric types ignore the parentheses: DECIMAL(10,2) expects 19, the same as NUMERIC.
    long definedSize;
};

class SqliteTypeMapTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(SqliteTypeMapTest, MapsDeclaredTypeToAdoTypeAttributesAndSize) {
    const auto& c = GetParam();
    auto f = MapSqliteColumn("f", c.declared, c.notNull, false);
    // EXPECT rather than ASSERT lets all three values be reported in one run, and the streamed
    // declaration shows which case failed.
    EXPECT_EQ(f.type, c.type) << c.declared;
    EXPECT_EQ(f.attributes, c.attributes) << c.declared;
    EXPECT_EQ(f.definedSize, c.definedSize) << c.declared;
}

// Nullable fixed 116, not nullable fixed 20, nullable text 100, long 228.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, SqliteTypeMapTest,
    ::testing::Values(
        TypeCase{"GUID", false, 72, 116, 16}, TypeCase{"uniqueidentifier", false, 72, 116, 16},
        TypeCase{"BIT", false, 11, 20, 2}, TypeCase{"bool", false, 11, 20, 2},
        TypeCase{"BOOLEAN", true, 11, 20, 2}, TypeCase{"YesNo", false, 11, 20, 2},
        TypeCase{"LOGICAL", false, 11, 20, 2}, TypeCase{"BYTE", false, 17, 116, 1},
        TypeCase{"TINYINT", false, 17, 116, 1}, TypeCase{"SMALLINT", false, 2, 116, 2},
        TypeCase{"SHORT", false, 2, 116, 2}, TypeCase{"INTEGER", false, 3, 116, 4},
        TypeCase{"INT", true, 3, 20, 4}, TypeCase{"LONG", false, 3, 116, 4},
        TypeCase{"BIGINT", false, 20, 116, 8}, TypeCase{"SINGLE", false, 4, 116, 4},
        TypeCase{"REAL", false, 5, 116, 8}, TypeCase{"DOUBLE", false, 5, 116, 8},
        TypeCase{"DOUBLE PRECISION", false, 5, 116, 8}, TypeCase{"FLOAT", false, 5, 116, 8},
        TypeCase{"CURRENCY", false, 6, 116, 8}, TypeCase{"MONEY", false, 6, 116, 8},
        TypeCase{"DECIMAL(10,2)", false, 131, 116, 19}, TypeCase{"NUMERIC", false, 131, 116, 19},
        TypeCase{"DATETIME", false, 135, 116, 16}, TypeCase{"DATE", false, 135, 116, 16},
        TypeCase{"TIMESTAMP", false, 135, 116, 16}, TypeCase{"VARCHAR(20)", false, 200, 100, 20},
        TypeCase{"nvarchar(255)", true, 200, 4, 255}, TypeCase{"CHAR(3)", false, 200, 100, 3},
        TypeCase{"NCHAR(2)", false, 200, 100, 2}, TypeCase{"CHARACTER(8)", false, 200, 100, 8},
        TypeCase{"TEXT", false, 200, 100, 0}, TypeCase{"TEXT(50)", false, 200, 100, 50},
        TypeCase{"MEMO", false, 201, 228, 0}, TypeCase{"LONGTEXT", false, 201, 228, 0},
        TypeCase{"LONGCHAR", false, 201, 228, 0}, TypeCase{"CLOB", false, 201, 228, 0},
        TypeCase{"BLOB", false, 205, 228, 0}, TypeCase{"LONGBINARY", false, 205, 228, 0},
        TypeCase{"OLEOBJECT", false, 205, 228, 0}, TypeCase{"IMAGE", false, 205, 228, 0},
        TypeCase{"BINARY(16)", false, 204, 100, 16},
        TypeCase{"VARBINARY(100)", false, 204, 100, 100}));

// Names no row holds fall back to SQLite's affinity rules.
INSTANTIATE_TEST_SUITE_P(Fallback, SqliteTypeMapTest,
                         ::testing::Values(TypeCase{"MEDIUMINT", false, 3, 116, 4},
                                           TypeCase{"UNSIGNED BIG INT", false, 3, 116, 4},
                                           TypeCase{"VARYING CHARACTER(10)", false, 200, 100, 10},
                                           TypeCase{"NATIVE STRING", false, 131, 116, 19},
                                           TypeCase{"STRINGTEXT", false, 200, 100, 0},
                                           TypeCase{"", false, 205, 228, 0},
                                           TypeCase{"FLOATING", false, 5, 116, 8},
                                           TypeCase{"DOUBLEWIDE", false, 5, 116, 8},
                                           TypeCase{"BOOLEANISH", false, 131, 116, 19}));

TEST(SqliteTypeMapRowId, IntegerPrimaryKeyIsAnAutoNumberWithAttributesExactly16) {
    auto f = MapSqliteColumn("KdNr", "INTEGER", false, true);
    EXPECT_EQ(f.type, 3);
    // The key flag overrides the usual mask: the same nullable INTEGER without it expects 116, and
    // a NOT NULL one 20.
    EXPECT_EQ(f.attributes, 16);
    EXPECT_TRUE(f.autoNumber);
}

}  // namespace
}  // namespace feldwerk::data
