// The keyset of one statement on an ODBC table: the locators of the rows it
// matched; with a primary key values are read from the server when a field
// is read, without one the row's values are its locator.
#pragma once

#include <cstdint>
#include <vector>

#include "data/engine/Engine.h"
#include "data/engine/RowCache.h"
#include "data/odbc/OdbcDatabase.h"

namespace feldwerk::data {

class OdbcCursor : public Cursor {
  public:
    // db and table must outlive the cursor (the connection closes its cursors first).
    OdbcCursor(OdbcDatabase& db, OdbcTable& table, std::vector<RowLocator> rows)
        : db_(db), table_(table), rows_(std::move(rows)) {}

    const std::vector<FieldInfo>& Fields() const override { return table_.fields; }
    std::size_t RowCount() const override { return rows_.size(); }
    const Value& Read(std::size_t row, std::size_t column) override;
    const std::vector<Value>& Values(std::size_t row) override;
    // The server tells of no changes.
    bool Current() override { return false; }
    void Update(std::size_t row, const ColumnValues& changes) override;
    std::size_t Append(const ColumnValues& values) override;

  private:
    OdbcDatabase& db_;
    OdbcTable& table_;
    std::vector<RowLocator> rows_;
    RowCache cache_;
};

}  // namespace feldwerk::data
