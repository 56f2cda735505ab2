// How a SQLite declared column type maps onto an ADO type code, attributes
// and defined size: a fixed table of type names matched as whole words, then
// SQLite's own affinity rules.
#pragma once

#include <string_view>

#include "data/values/FieldInfo.h"

namespace feldwerk::data {

// The field description of a SQLite column. rowIdAlias: the column is the
// table's INTEGER PRIMARY KEY (an auto-number). notNull: declared NOT NULL.
FieldInfo MapSqliteColumn(std::string_view name, std::string_view declaredType, bool notNull,
                          bool rowIdAlias);

}  // namespace feldwerk::data
