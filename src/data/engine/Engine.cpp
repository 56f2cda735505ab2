/*
 * Fallbacks that engines can share: a write refusal decided by one flag alone, and a row count got
 * by running the whole statement.
 */
#include "data/engine/Engine.h"

namespace feldwerk::data {

std::optional<DataError> ReadOnlyRefusal(bool readOnly) {
    if (!readOnly) return std::nullopt;
    return DataError(errc::kReadOnly,
                     "Die Datenbank ist schreibgeschützt geöffnet / the database is opened "
                     "read-only");
}

std::int64_t CountByExecuting(EngineConnection& engine, const sql::Statement& statement) {
    const std::unique_ptr<Cursor> rows = engine.Execute(statement);
    // A Count over 500 rows yields a single row holding 500, so the value is read; RowCount()
    // would give 1.
    if (statement.kind == sql::Statement::Kind::Count) return rows->Read(0, 0).IntegerValue();
    return static_cast<std::int64_t>(rows->RowCount());
}

}  // namespace feldwerk::data
