// The rows of a Select on an Access table: a keyset over the table held in
// memory. Access files are opened read-only, so writes are refused.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/engine/Engine.h"
#include "data/jet/JetTable.h"
#include "data/values/DataError.h"

namespace feldwerk::data {

// The error every write to an Access file raises (3027).
DataError JetReadOnlyError();

class JetCursor final : public Cursor {
  public:
    // Shares the table, so the rows stay readable after the connection closes.
    JetCursor(std::shared_ptr<const JetTable> table, std::vector<std::uint32_t> rows);

    const std::vector<FieldInfo>& Fields() const override { return table_->Fields(); }
    std::size_t RowCount() const override { return rows_.size(); }
    // Throws 3021 for a row outside the keyset, 3265 for a column outside the table.
    const Value& Read(std::size_t row, std::size_t column) override;
    // Both throw 3027.
    void Update(std::size_t row, const ColumnValues& changes) override;
    std::size_t Append(const ColumnValues& values) override;

  private:
    std::shared_ptr<const JetTable> table_;
    std::vector<std::uint32_t> rows_;
};

}  // namespace feldwerk::data
