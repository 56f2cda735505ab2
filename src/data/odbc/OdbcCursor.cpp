/*
 * Keeps a list of row locators and goes through the database object for reads and writes. With a
 * key, values come from a cache that is filled on demand and asked with the database's generation;
 * writes drop the cache first.
 */
#include "data/odbc/OdbcCursor.h"

#include "data/values/DataError.h"

namespace feldwerk::data {

const Value& OdbcCursor::Read(std::size_t row, std::size_t column) {
    return Values(row).at(column);
}

const std::vector<Value>& OdbcCursor::Values(std::size_t row) {
    const auto& at = rows_.at(row);
    if (table_.key.empty()) return at;
    return cache_.Get(row, db_.Generation(), [&] {
        Row values;
        // A row that is gone from the server is handed to the cache as an empty pointer.
        return db_.ReadRow(table_, at, values) ? std::make_shared<const Row>(std::move(values))
                                               : SharedRow();
    });
}

void OdbcCursor::Update(std::size_t row, const ColumnValues& changes) {
    cache_.Invalidate();
    // The locator goes in by reference: UpdateRow rewrites it when the change touches the key.
    db_.UpdateRow(table_, rows_.at(row), changes);
}

std::size_t OdbcCursor::Append(const ColumnValues& values) {
    cache_.Invalidate();
    // The new row is listed only once the insert has succeeded.
    rows_.push_back(db_.InsertRow(table_, values));
    return rows_.size() - 1;
}

}  // namespace feldwerk::data
