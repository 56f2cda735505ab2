// How an ODBC driver's column description (SQL data type, the server's type
// name, size, nullability, auto-increment) maps onto an ADO type code,
// attribute bits and defined size.
#pragma once

#include <sql.h>

#include <string_view>

#include "data/values/FieldInfo.h"

namespace feldwerk::data {

struct OdbcColumn {
    std::string_view name;
    SQLSMALLINT sqlType = SQL_VARCHAR;  // DATA_TYPE of SQLColumns
    std::string_view typeName;          // TYPE_NAME, the server's own name
    long columnSize = 0;                // COLUMN_SIZE (characters for texts)
    bool nullable = true;
    bool autoIncrement = false;  // identity / serial
};

// The field description of a column. Wide-character types count as their
// plain ones; the server's type names "bool", "text" and "uuid" win over a
// driver that reports them as texts or long texts. An auto-increment column
// has Attributes exactly 16. Never throws.
FieldInfo MapOdbcColumn(const OdbcColumn& column);

}  // namespace feldwerk::data
