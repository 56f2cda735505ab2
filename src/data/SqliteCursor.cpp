/*
 * Serves reads from a one-row cache: Read refills row_ when the row index or the database's
 * generation has changed, while Update and Append drop the cache before they write.
 */
#include "data/SqliteCursor.h"

#include "data/DataError.h"

namespace feldwerk::data {

Value SqliteCursor::Read(std::size_t row, std::size_t column) {
    if (!rowValid_ || rowIndex_ != row || generation_ != db_.Generation()) {
        // Cleared first, so that a throw below leaves no half-read row marked valid.
        rowValid_ = false;
        if (!db_.ReadRow(table_, rowIds_.at(row), row_)) {
            throw DataError(errc::kNoCurrentRecord,
                            "Der Datensatz wurde gelöscht / the record has been deleted");
        }
        rowIndex_ = row;
        generation_ = db_.Generation();
        rowValid_ = true;
    }
    return row_.at(column);
}

void SqliteCursor::Update(std::size_t row, const ColumnValues& changes) {
    rowValid_ = false;
    db_.UpdateRow(table_, rowIds_.at(row), changes);
}

std::size_t SqliteCursor::Append(const ColumnValues& values) {
    rowValid_ = false;
    rowIds_.push_back(db_.InsertRow(table_, values));
    return rowIds_.size() - 1;
}

}  // namespace feldwerk::data
