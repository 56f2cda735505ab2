// Reads an Access table through libmdb into a JetTable. Values are taken
// from the stored bytes where libmdb's own reading would lose precision or
// get them wrong: dates, currency, decimals, GUIDs, memos and OLE objects at
// full length, calculated columns (read as their result), extended dates and
// Jet 3 texts in Windows-1252.
#pragma once

#include <memory>

#include "data/jet/JetHeader.h"
#include "data/jet/JetLibmdb.h"
#include "data/jet/JetTable.h"

namespace feldwerk::data {

// Loads every row of the table that entry names (an entry of mdb's catalogue).
// Throws DataError 3343 when the table's pages are damaged.
std::shared_ptr<JetTable> LoadJetTable(MdbHandle& mdb, MdbCatalogEntry& entry,
                                       const JetHeader& header);

}  // namespace feldwerk::data
