// How an Access column shows to the program: the ADO type code, attribute
// bits and defined size the original's provider reported for it.
#pragma once

#include <optional>

#include "data/jet/JetHeader.h"
#include "data/jet/JetLibmdb.h"
#include "data/values/FieldInfo.h"

namespace feldwerk::data {

// The description of a libmdb column of a file in the given format. Text
// sizes are in characters. A calculated column is described by the type of
// its result (resultType, an Access column type code), not the type its
// definition names. Never throws; a type libmdb does not name reads as long
// binary.
FieldInfo JetFieldInfo(const MdbColumn& column, JetFormat format,
                       std::optional<int> resultType = std::nullopt);

}  // namespace feldwerk::data
