// The sqlite engine, the embedded default: SQLite 3 files, read and write.
// Statements of the Access SQL front end run as prepared, parameterised
// SQLite statements; text keys are answered from a case-folded hash.
#pragma once

#include <cstdint>
#include <memory>

#include "data/engine/Engine.h"

namespace feldwerk::data {

// All the memory SQLite may keep for the open files together (soft: it is
// what the page caches give back, never a refused allocation). A walk through
// a whole table maps as much of its file.
inline constexpr std::int64_t kPageCacheBudget = 128 * 1024 * 1024;

// Opens a SQLite file (never creates one). Throws DataError 3051 when the
// file cannot be opened, 3218 when another program holds it locked after the
// busy wait, 3343 when it is not a SQLite database. Opens read-only when the
// file or request does not allow writing.
std::unique_ptr<EngineConnection> OpenSqliteDatabase(const OpenRequest& request);

}  // namespace feldwerk::data
