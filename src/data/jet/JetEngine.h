// The jet engine: Access files (Jet 3, Jet 4, ACE) read through libmdb, Jet 4
// and ACE files written by the engine's own writer. Queries of the Access SQL
// front end are evaluated in memory.
#pragma once

#include <memory>

#include "data/engine/Engine.h"

namespace feldwerk::data {

// Opens an Access file, first rolling back the journal of an interrupted
// commit. A file that cannot be written opens read-only, its connection
// saying why. Throws DataError: 3051 unreadable (or a journal that cannot be
// rolled back), 3343 not an Access file or damaged, 3031 encrypted,
// -2147467259 password missing or wrong, 3218 another writer holds the file.
std::unique_ptr<EngineConnection> OpenJetDatabase(const OpenRequest& request);

}  // namespace feldwerk::data
