// The rows of a Select on an Access table: a keyset over the table held in
// memory. Writes go through the connection, which keeps the table in step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/engine/Engine.h"
#include "data/jet/JetTable.h"
#include "data/values/DataError.h"

namespace feldwerk::data {

class JetConnection;
struct JetTableEntry;

class JetCursor final : public Cursor {
  public:
    // connection must outlive the cursor (the connection closes its cursors
    // first); the entry is shared, so the rows stay readable.
    JetCursor(JetConnection& connection, std::shared_ptr<JetTableEntry> entry,
              std::vector<std::uint32_t> rows);

    const std::vector<FieldInfo>& Fields() const override;
    std::size_t RowCount() const override { return rows_.size(); }
    // Throws 3021 for a row outside the keyset, 3265 for a column outside the table.
    const Value& Read(std::size_t row, std::size_t column) override;
    // The row's values gathered from the table's columns. Throws as Read.
    const std::vector<Value>& Values(std::size_t row) override;
    // Rows written through this cursor or another are not told apart: a
    // requery always runs the statement again.
    bool Current() override { return false; }
    // Throw 3021 for a row outside the keyset and JetConnection's errors.
    void Update(std::size_t row, const ColumnValues& changes) override;
    std::size_t Append(const ColumnValues& values) override;

  private:
    JetConnection& connection_;
    std::shared_ptr<JetTableEntry> entry_;
    std::vector<std::uint32_t> rows_;
    std::vector<Value> values_;  // of the row Values gathered last
    Value value_;                // the last one read
};

}  // namespace feldwerk::data
