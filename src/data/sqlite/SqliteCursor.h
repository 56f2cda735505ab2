// The keyset of one statement on a SQLite table: the row ids it matched,
// with values read from the file when a field is read.
#pragma once

#include <cstdint>
#include <vector>

#include "data/engine/Engine.h"
#include "data/engine/RowCache.h"
#include "data/sqlite/SqliteDatabase.h"

namespace feldwerk::data {

class SqliteCursor final : public Cursor {
  public:
    // db and table must outlive the cursor (the connection closes its cursors first).
    // rowIds may be shared with others: the cursor copies it before appending.
    SqliteCursor(SqliteDatabase& db, SqliteTable& table, std::shared_ptr<RowIds> rowIds)
        : db_(db), table_(table), rowIds_(std::move(rowIds)), generation_(db.Generation()) {}

    const std::vector<FieldInfo>& Fields() const override { return table_.fields; }
    std::size_t RowCount() const override { return rowIds_->size(); }
    const Value& Read(std::size_t row, std::size_t column) override;
    const std::vector<Value>& Values(std::size_t row) override;
    void Update(std::size_t row, const ColumnValues& changes) override;
    std::size_t Append(const ColumnValues& values) override;
    // The rows follow from the table, the conditions and the database's
    // generation alone, which every change moves on.
    bool Current() override { return db_.CurrentGeneration() == generation_; }

  private:
    SqliteDatabase& db_;
    SqliteTable& table_;
    std::shared_ptr<RowIds> rowIds_;
    RowCache cache_;
    std::uint64_t generation_;  // of the rows the keyset was made from
};

}  // namespace feldwerk::data
