/*
 * Reads, changes and appends records through rows_. With a table key, values are fetched on demand
 * and reused while row and database generation stay the same; without one, rows_ holds the values
 * themselves.
 */
#include "data/OdbcCursor.h"

#include "data/DataError.h"

namespace feldwerk::data {

Value OdbcCursor::Read(std::size_t row, std::size_t column) {
    const auto& at = rows_.at(row);
    if (table_.key.empty()) return at.at(column);
    if (!rowValid_ || rowIndex_ != row || generation_ != db_.Generation()) {
        // Cleared before the fetch, so that a failed read cannot leave half-changed values marked
        // as valid.
        rowValid_ = false;
        if (!db_.ReadRow(table_, at, row_)) {
            throw DataError(errc::kNoCurrentRecord,
                            "Der Datensatz wurde gelöscht / the record has been deleted");
        }
        rowIndex_ = row;
        generation_ = db_.Generation();
        rowValid_ = true;
    }
    return row_.at(column);
}

void OdbcCursor::Update(std::size_t row, const ColumnValues& changes) {
    rowValid_ = false;
    db_.UpdateRow(table_, rows_.at(row), changes);
}

std::size_t OdbcCursor::Append(const ColumnValues& values) {
    rowValid_ = false;
    rows_.push_back(db_.InsertRow(table_, values));
    return rows_.size() - 1;
}

}  // namespace feldwerk::data
