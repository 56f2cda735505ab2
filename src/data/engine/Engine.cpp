#include "data/engine/Engine.h"

namespace feldwerk::data {

std::int64_t CountByExecuting(EngineConnection& engine, const sql::Statement& statement) {
    const std::unique_ptr<Cursor> rows = engine.Execute(statement);
    if (statement.kind == sql::Statement::Kind::Count) return rows->Read(0, 0).IntegerValue();
    return static_cast<std::int64_t>(rows->RowCount());
}

}  // namespace feldwerk::data
