// A cursor over rows held in memory: catalogue rows and count results.
// Read-only; writes raise 3027.
#pragma once

#include <vector>

#include "data/engine/Engine.h"

namespace feldwerk::data {

class MemoryCursor : public Cursor {
  public:
    MemoryCursor(std::vector<FieldInfo> fields, std::vector<std::vector<Value>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}

    // A Count result: one row, one column of type 3 named alias (or "Expr1000").
    static std::unique_ptr<Cursor> CountResult(const std::string& alias, std::int64_t count);

    const std::vector<FieldInfo>& Fields() const override { return fields_; }
    std::size_t RowCount() const override { return rows_.size(); }
    const Value& Read(std::size_t row, std::size_t column) override {
        return rows_.at(row).at(column);
    }
    const std::vector<Value>& Values(std::size_t row) override { return rows_.at(row); }
    // Keeps no account of changes to what its rows came from.
    bool Current() override { return false; }
    void Update(std::size_t, const ColumnValues&) override;
    std::size_t Append(const ColumnValues&) override;

  private:
    std::vector<FieldInfo> fields_;
    std::vector<std::vector<Value>> rows_;
};

// The one-value result of a count; a run opens two for every record.
class CountCursor : public Cursor {
  public:
    CountCursor(FieldInfo field, Value count) : fields_{std::move(field)}, count_{count} {}
    const std::vector<FieldInfo>& Fields() const override { return fields_; }
    std::size_t RowCount() const override { return 1; }
    const Value& Read(std::size_t row, std::size_t column) override;
    const std::vector<Value>& Values(std::size_t row) override;
    bool Current() override { return false; }
    void Update(std::size_t, const ColumnValues&) override;
    std::size_t Append(const ColumnValues&) override;

  private:
    std::vector<FieldInfo> fields_;
    std::vector<Value> count_;  // the one value
};

}  // namespace feldwerk::data
