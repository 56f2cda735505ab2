// Reads an Access table through libmdb into a JetTable. Values are taken
// from the stored bytes where libmdb's own text conversion would lose
// precision: dates, currency, decimals, GUIDs, and memos and OLE objects at
// full length.
#pragma once

#include <memory>

#include "data/JetHeader.h"
#include "data/JetLibmdb.h"
#include "data/JetTable.h"

namespace feldwerk::data {

// Loads every row of the table that entry names (an entry of mdb's catalogue).
// Throws DataError 3343 when the table's pages are damaged.
std::shared_ptr<JetTable> LoadJetTable(MdbHandle& mdb, MdbCatalogEntry& entry,
                                       const JetHeader& header);

}  // namespace feldwerk::data
