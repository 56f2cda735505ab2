/*
 * Checks the translation of a driver's column description into the type, attributes, size and
 * auto-number flag of an ADO field, one table row per description.
 */
#include "data/odbc/OdbcTypeMap.h"

#include <gtest/gtest.h>

#include <sqlext.h>

namespace feldwerk::data {
namespace {

// The attributes are ADO's bits: 4 updatable, 16 fixed length, 32 and 64 nullable, 128 long. A
// nullable int4 gives 4+16+32+64 = 116, an auto-number just 16, a memo 4+32+64+128 = 228. Sizes of
// fixed types are bytes, not the driver's digits. The type name can overrule the SQL type: text
// and memo share SQL_WLONGVARCHAR but map to 200 and 201, and a VARCHAR named bool is a Boolean.
TEST(OdbcTypeMapTest, DriverDescriptionsGiveAdoTypesAttributesAndSizes) {
    struct Case {
        OdbcColumn column;
        int type;
        long attributes;
        long size;
    } cases[] = {
        {{"a", SQL_INTEGER, "int4", 10, false, true}, 3, 16, 4},
        {{"a", SQL_BIGINT, "int8", 19, false, true}, 20, 16, 8},
        {{"a", SQL_INTEGER, "int4", 10, true, false}, 3, 116, 4},
        {{"a", SQL_WVARCHAR, "varchar", 40, true, false}, 200, 100, 40},
        {{"a", SQL_VARCHAR, "varchar", 40, false, false}, 200, 4, 40},
        {{"a", SQL_WCHAR, "bpchar", 5, true, false}, 200, 100, 5},
        {{"a", SQL_WLONGVARCHAR, "text", 8190, true, false}, 200, 100, 0},
        {{"a", SQL_WLONGVARCHAR, "memo", 0, true, false}, 201, 228, 0},
        {{"a", SQL_LONGVARCHAR, "clob", 0, true, false}, 201, 228, 0},
        {{"a", SQL_VARCHAR, "bool", 1, false, false}, 11, 20, 2},
        {{"a", SQL_BIT, "bit", 1, true, false}, 11, 116, 2},
        {{"a", SQL_TYPE_TIMESTAMP, "timestamp", 26, true, false}, 135, 116, 16},
        {{"a", SQL_DOUBLE, "float8", 17, true, false}, 5, 116, 8},
        {{"a", SQL_REAL, "float4", 8, true, false}, 4, 116, 4},
        {{"a", SQL_NUMERIC, "numeric", 10, true, false}, 131, 116, 19},
        {{"a", SQL_GUID, "uuid", 37, true, false}, 72, 116, 16},
        {{"a", SQL_VARBINARY, "varbinary", 8, true, false}, 204, 100, 8},
        {{"a", SQL_LONGVARBINARY, "bytea", 0, true, false}, 205, 228, 0},
        {{"a", SQL_SMALLINT, "int2", 5, true, false}, 2, 116, 2},
    };
    for (const auto& c : cases) {
        auto f = MapOdbcColumn(c.column);
        EXPECT_EQ(f.type, c.type) << c.column.typeName;
        EXPECT_EQ(f.attributes, c.attributes) << c.column.typeName;
        EXPECT_EQ(f.definedSize, c.size) << c.column.typeName;
        EXPECT_EQ(f.autoNumber, c.column.autoIncrement) << c.column.typeName;
    }
}

}  // namespace
}  // namespace feldwerk::data
