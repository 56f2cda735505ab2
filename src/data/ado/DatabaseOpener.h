// Chooses the engine for a database by its content, never by its name:
// "SQLite format 3" is sqlite, a Jet or ACE header is jet, "odbc:" is odbc.
#pragma once

#include <memory>

#include "data/engine/Engine.h"

namespace feldwerk::data {

// Opens the database the request names. Throws DataError: 3051 when the file
// is missing or unreadable, 3343 when it is no database the layer can read,
// and whatever the chosen engine raises.
std::unique_ptr<EngineConnection> OpenDatabase(const OpenRequest& request);

}  // namespace feldwerk::data
