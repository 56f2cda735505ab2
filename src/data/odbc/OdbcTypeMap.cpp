/*
 * Translates a column as the driver describes it into the data layer's FieldInfo. MapOdbcColumn
 * settles auto-increment columns by itself and asks TypeOf for the type of the others; that type
 * then decides the attribute bits and where the defined size comes from.
 */
#include "data/odbc/OdbcTypeMap.h"

#include <sqlext.h>

#include <string>

#include "data/values/TextMatch.h"

namespace feldwerk::data {
namespace {

// Judges by the server's type name first and by the SQL type code after that; an unknown code
// counts as text. size comes in as the column size and is changed only for "text".
int TypeOf(const OdbcColumn& c, long& size) {
    auto name = CaseFold(c.typeName);
    if (name == "bool" || name == "boolean") return adtype::kBoolean;
    if (name == "uuid" || name == "uniqueidentifier") return adtype::kGuid;
    if (name == "text") {
        size = 0;  // unbounded, but not a memo
        return adtype::kVarChar;
    }
    switch (c.sqlType) {
        case SQL_BIT:
            return adtype::kBoolean;
        case SQL_TINYINT:
            return adtype::kUnsignedTinyInt;
        case SQL_SMALLINT:
            return adtype::kSmallInt;
        case SQL_INTEGER:
            return adtype::kInteger;
        case SQL_BIGINT:
            return adtype::kBigInt;
        case SQL_REAL:
            return adtype::kSingle;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return adtype::kDouble;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return adtype::kNumeric;
        // The date and time codes of ODBC 2 and ODBC 3 both occur here; a date or time alone also
        // becomes a timestamp.
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            return adtype::kDBTimeStamp;
        case SQL_GUID:
            return adtype::kGuid;
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            return adtype::kVarChar;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
            return adtype::kLongVarChar;
        case SQL_BINARY:
        case SQL_VARBINARY:
            return adtype::kVarBinary;
        case SQL_LONGVARBINARY:
            return adtype::kLongVarBinary;
        default:
            return adtype::kVarChar;
    }
}

}  // namespace

FieldInfo MapOdbcColumn(const OdbcColumn& c) {
    FieldInfo f;
    f.name = std::string(c.name);
    // Returns before the updatable and null bits are added, so nullable has no effect here. Any
    // integer type but SQL_BIGINT becomes kInteger.
    if (c.autoIncrement) {
        f.type = c.sqlType == SQL_BIGINT ? adtype::kBigInt : adtype::kInteger;
        f.attributes = adattr::kFixed;
        f.definedSize = AdoFixedSize(f.type);
        f.autoNumber = true;
        return f;
    }
    long size = c.columnSize > 0 ? c.columnSize : 0;
    // Must run before size is stored below, since it may reset it: a varchar of 50 keeps 50, a
    // "text" column gets 0.
    f.type = TypeOf(c, size);
    long attr = adattr::kUpdatable;
    switch (f.type) {
        case adtype::kVarChar:
        case adtype::kVarBinary:
            f.definedSize = size;
            break;
        case adtype::kLongVarChar:
        case adtype::kLongVarBinary:
            attr |= adattr::kLong;
            break;
        default:
            // The size follows from the type here; the driver's column size is not used.
            attr |= adattr::kFixed;
            f.definedSize = AdoFixedSize(f.type);
            break;
    }
    if (c.nullable) attr |= adattr::kIsNullable | adattr::kMayBeNull;
    f.attributes = attr;
    return f;
}

}  // namespace feldwerk::data
