#include "data/sqlite/SqliteCursor.h"

#include "data/values/DataError.h"

namespace feldwerk::data {

const Value& SqliteCursor::Read(std::size_t row, std::size_t column) {
    return Values(row).at(column);
}

const std::vector<Value>& SqliteCursor::Values(std::size_t row) {
    // The fields of one record are read one after another from the row held.
    if (cache_.Holds(row, db_.Generation())) return cache_.Held();
    const std::int64_t rowId = rowIds_->at(row);
    return cache_.Get(row, db_.Generation(), [&] { return db_.FetchRow(table_, rowId); });
}

void SqliteCursor::Update(std::size_t row, const ColumnValues& changes) {
    cache_.Invalidate();
    db_.UpdateRow(table_, rowIds_->at(row), changes);
}

std::size_t SqliteCursor::Append(const ColumnValues& values) {
    cache_.Invalidate();
    const std::int64_t rowId = db_.InsertRow(table_, values);
    // The keyset of other cursors stays as it was opened.
    if (rowIds_.use_count() > 1) rowIds_ = std::make_shared<RowIds>(*rowIds_);
    rowIds_->push_back(rowId);
    return rowIds_->size() - 1;
}

}  // namespace feldwerk::data
