// One Access table held in memory, column by column (packed: JetColumn), and
// the evaluation of the conditions of a statement on it: "=" conditions are answered from a
// hash over their equality keys, built once per set of columns (candidates
// checked against the values); LIKE scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/engine/KeyHashIndex.h"
#include "data/jet/JetColumn.h"
#include "data/sql/Statement.h"
#include "data/values/FieldInfo.h"
#include "data/values/Value.h"

namespace feldwerk::data {

class JetTable {
  public:
    // A table without rows (AppendRow fills it). calculated[c] is true for a
    // column whose values Access computes from an expression (empty: none is).
    JetTable(std::string name, std::vector<FieldInfo> fields, std::vector<bool> calculated = {});

    const std::string& Name() const noexcept { return name_; }
    const std::vector<FieldInfo>& Fields() const noexcept { return fields_; }
    // True for a calculated column, whose stored results only Access can
    // keep in step with the other columns. Requires column < Fields().size().
    bool Calculated(std::size_t column) const { return calculated_[column]; }
    std::size_t RowCount() const noexcept { return rowCount_; }
    // Requires row < RowCount() and column < Fields().size().
    Value At(std::size_t row, std::size_t column) const { return columns_[column].At(row); }
    // The same into out, reusing the storage of a text it holds.
    void Read(std::size_t row, std::size_t column, Value& out) const {
        columns_[column].Read(row, out);
    }
    // Room for rows without growing.
    void Reserve(std::size_t rows);

    // The rows as read, and the engine's own writes, kept in step with the
    // file: a value set (row < RowCount(), column < Fields().size(), the
    // value as the file now reads), a row appended at the end (values by
    // field, the fields beyond them Null; returns its row), and the last row
    // removed again when its write was undone. The look-up hashes follow.
    void Set(std::size_t row, std::size_t column, const Value& value);
    std::uint32_t AppendRow(std::span<const Value> values);
    void RemoveLastRow();

    // The rows meeting every condition, in table order. Literals are converted
    // to their column's type first. Throws DataError 3265 for a column the
    // table lacks and LiteralValue's 3421 for a literal that does not fit.
    std::vector<std::uint32_t> Matching(const std::vector<sql::Condition>& where);

  private:
    std::size_t ColumnIndex(const std::string& name) const;
    KeyHashIndex& IndexFor(const std::vector<std::size_t>& columns);
    // The hash of the equality keys of a row's values; nullopt when one is Null.
    std::optional<std::uint64_t> RowHash(std::uint32_t row,
                                         const std::vector<std::size_t>& columns);
    // Adds row to every index over column (all indexes: nullopt).
    void IndexRow(std::uint32_t row, std::optional<std::size_t> column);

    std::string name_;
    std::vector<FieldInfo> fields_;
    std::vector<JetColumn> columns_;
    std::vector<bool> calculated_;
    std::size_t rowCount_ = 0;
    // A row changed or removed keeps its old entries: candidates are checked.
    std::map<std::vector<std::size_t>, KeyHashIndex> indexes_;
    std::string scratch_;  // an equality key being hashed
    Value cell_;           // a value being looked at
    std::vector<std::int64_t> candidates_;
};

}  // namespace feldwerk::data
