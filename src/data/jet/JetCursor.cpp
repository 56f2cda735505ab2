/*
 * Reads a result's cells by turning a position in the result into a row of the shared table, and
 * answers each write with the same read-only error.
 */
#include "data/jet/JetCursor.h"

namespace feldwerk::data {

DataError JetReadOnlyError() {
    return DataError(errc::kReadOnly,
                     "Die Access-Datei ist schreibgeschützt geöffnet / The Access file is opened "
                     "read-only");
}

JetCursor::JetCursor(std::shared_ptr<const JetTable> table, std::vector<std::uint32_t> rows)
    : table_(std::move(table)), rows_(std::move(rows)) {}

const Value& JetCursor::Read(std::size_t row, std::size_t column) {
    // With rows_ holding 4 and 9, row 1 reads table row 9 and row 2 throws; an empty result throws
    // for every row.
    if (row >= rows_.size()) {
        throw DataError(errc::kNoCurrentRecord, "Kein aktueller Datensatz / No current record");
    }
    if (column >= table_->Fields().size()) {
        throw DataError(errc::kItemNotFound, "Das Feld gibt es nicht / The field does not exist");
    }
    return table_->At(rows_[row], column);
}

void JetCursor::Update(std::size_t, const ColumnValues&) {
    throw JetReadOnlyError();
}

std::size_t JetCursor::Append(const ColumnValues&) {
    throw JetReadOnlyError();
}

}  // namespace feldwerk::data
