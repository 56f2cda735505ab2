// The jet engine: Access files (Jet 3, Jet 4, ACE) read through libmdb,
// read-only. Queries of the Access SQL front end are evaluated in memory.
#pragma once

#include <memory>

#include "data/engine/Engine.h"

namespace feldwerk::data {

// Opens an Access file. Throws DataError: 3051 unreadable, 3343 not an Access
// file or damaged, 3031 encrypted, -2147467259 password missing or wrong.
std::unique_ptr<EngineConnection> OpenJetDatabase(const OpenRequest& request);

}  // namespace feldwerk::data
