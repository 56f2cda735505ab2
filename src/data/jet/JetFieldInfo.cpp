#include "data/jet/JetFieldInfo.h"

#include <algorithm>
#include <cstring>

#include "data/jet/JetStoredValue.h"

namespace feldwerk::data {

namespace {

struct TypeRow {
    int mdbType;
    int adoType;
    bool fixed;
    bool isLong;
    long size;  // defined size of a fixed type
};

constexpr TypeRow kTypes[] = {
    {MDB_BOOL, adtype::kBoolean, true, false, 2},
    {MDB_BYTE, adtype::kUnsignedTinyInt, true, false, 1},
    {MDB_INT, adtype::kSmallInt, true, false, 2},
    {MDB_LONGINT, adtype::kInteger, true, false, 4},
    {MDB_MONEY, adtype::kCurrency, true, false, 8},
    {MDB_FLOAT, adtype::kSingle, true, false, 4},
    {MDB_DOUBLE, adtype::kDouble, true, false, 8},
    {MDB_DATETIME, adtype::kDBTimeStamp, true, false, 16},
    {MDB_BINARY, adtype::kVarBinary, false, false, 0},
    {MDB_TEXT, adtype::kVarChar, false, false, 0},
    {MDB_OLE, adtype::kLongVarBinary, false, true, 0},
    {MDB_MEMO, adtype::kLongVarChar, false, true, 0},
    {MDB_REPID, adtype::kGuid, true, false, 16},
    {MDB_NUMERIC, adtype::kNumeric, true, false, 19},
    {kJetExtendedDateTime, adtype::kDBTimeStamp, true, false, 16},
};

// A calculated text's stored length includes the wrapping of its result.
constexpr long kCalculatedOverhead = 23;

bool Required(const MdbColumn& column) {
    const char* value = mdb_col_get_prop(&column, "Required");
    return value != nullptr && (std::strcmp(value, "yes") == 0 || std::strcmp(value, "-1") == 0);
}

}  // namespace

FieldInfo JetFieldInfo(const MdbColumn& column, JetFormat format, std::optional<int> resultType) {
    FieldInfo info;
    info.name = column.name;
    const int type = resultType.value_or(column.col_type);
    TypeRow row{type, adtype::kLongVarBinary, false, true, 0};
    for (const auto& candidate : kTypes) {
        if (candidate.mdbType == type) row = candidate;
    }
    info.type = row.adoType;
    info.definedSize = row.size;
    if (type == MDB_TEXT || type == MDB_BINARY) {
        const long bytes = resultType ? std::max(0L, column.col_size - kCalculatedOverhead)
                                      : static_cast<long>(column.col_size);
        // Jet 4 and ACE store texts as UCS-2: the size is in bytes there.
        const bool wide = type == MDB_TEXT && format != JetFormat::Jet3;
        info.definedSize = wide ? bytes / 2 : bytes;
    }

    const bool autoNumber = (column.col_type == MDB_LONGINT && column.is_long_auto) ||
                            (column.col_type == MDB_REPID && column.is_uuid_auto);
    if (autoNumber) {
        info.autoNumber = true;
        info.attributes = adattr::kFixed;
        return info;
    }
    info.attributes = adattr::kUpdatable;
    if (row.fixed) info.attributes |= adattr::kFixed;
    if (row.isLong) info.attributes |= adattr::kLong;
    // A Yes/No field is never Null: its value is its null bit. A calculated
    // Yes/No stores its result as other values do, and may be Null.
    if (column.col_type != MDB_BOOL && !Required(column)) {
        info.attributes |= adattr::kIsNullable | adattr::kMayBeNull;
    }
    return info;
}

}  // namespace feldwerk::data
