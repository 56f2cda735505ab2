/*
 * Keeps a table's values by column and finds the rows that meet a statement's conditions. Matching
 * builds a hash index the first time a combination of "=" columns is asked for, and Set and
 * AppendRow then add entries to the indexes that exist. Old entries are never taken out, so an
 * index only proposes rows and Matching compares the current values. Look-ups write to the shared
 * members cell_, scratch_, candidates_ and indexes_, so calls on one table must not overlap.
 */
#include "data/jet/JetTable.h"
#include "data/sql/LiteralValue.h"

#include <algorithm>

#include "data/values/DataError.h"
#include "data/values/EqualityKey.h"
#include "data/values/TextMatch.h"

namespace feldwerk::data {

JetTable::JetTable(std::string name, std::vector<FieldInfo> fields, std::vector<bool> calculated)
    : name_(std::move(name)),
      fields_(std::move(fields)),
      columns_(fields_.size()),
      calculated_(std::move(calculated)) {
    // Pads a short or empty list with false, so that Calculated can be asked for every field.
    calculated_.resize(fields_.size(), false);
}

void JetTable::Reserve(std::size_t rows) {
    for (auto& column : columns_) column.Reserve(rows);
}

std::size_t JetTable::ColumnIndex(const std::string& name) const {
    // Names are compared case-folded; if two fields fold to the same name, the first one wins.
    const std::string folded = CaseFold(name);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (CaseFold(fields_[i].name) == folded) return i;
    }
    throw DataError(errc::kItemNotFound, "Das Feld '" + name + "' gibt es in der Tabelle '" +
                                             name_ + "' nicht / The table '" + name_ +
                                             "' has no field '" + name + "'");
}

std::optional<std::uint64_t> JetTable::RowHash(std::uint32_t row,
                                               const std::vector<std::size_t>& columns) {
    return KeyHashOf(
        columns.size(),
        [&](std::size_t k) -> const Value& {
            // Every key part is read into the same cell_, so a reference handed out here holds its
            // value only until the next read.
            columns_[columns[k]].Read(row, cell_);
            return cell_;
        },
        scratch_);
}

KeyHashIndex& JetTable::IndexFor(const std::vector<std::size_t>& columns) {
    // The key is the ordered list of columns: conditions on a then b and on b then a use two
    // separate indexes.
    auto found = indexes_.find(columns);
    if (found != indexes_.end()) return found->second;
    KeyHashIndex index;
    for (std::uint32_t row = 0; row < rowCount_; ++row) {
        // A row with a Null among these columns has no hash and is left out, which loses nothing
        // because "=" never matches Null.
        if (const auto hash = RowHash(row, columns)) index.AddBuilt(*hash, row);
    }
    index.Seal();
    // Map nodes do not move, so the reference stays valid when further indexes are added.
    return indexes_.emplace(columns, std::move(index)).first->second;
}

void JetTable::IndexRow(std::uint32_t row, std::optional<std::size_t> column) {
    for (auto& [columns, index] : indexes_) {
        // An index without the changed column still has the right hash for this row and needs no
        // new entry.
        if (column && std::find(columns.begin(), columns.end(), *column) == columns.end()) continue;
        if (const auto hash = RowHash(row, columns)) index.Add(*hash, row);
    }
}

void JetTable::Set(std::size_t row, std::size_t column, const Value& value) {
    // The value is stored first because IndexRow reads it back from the column to hash it.
    columns_[column].Set(row, value);
    IndexRow(static_cast<std::uint32_t>(row), column);
}

std::uint32_t JetTable::AppendRow(std::span<const Value> values) {
    const auto at = static_cast<std::uint32_t>(rowCount_);
    // Every column gets exactly one value, so all stay rowCount_ long. Values beyond the fields
    // are ignored.
    for (std::size_t c = 0; c < fields_.size(); ++c) {
        if (c < values.size()) {
            columns_[c].Push(values[c]);
        } else {
            columns_[c].Push(Value::Null());
        }
    }
    ++rowCount_;
    IndexRow(at, std::nullopt);
    return at;
}

void JetTable::RemoveLastRow() {
    if (rowCount_ == 0) return;
    // The indexes keep the removed row's entries. The next AppendRow reuses its number, and the
    // value check in Matching then rejects entries that no longer fit.
    for (auto& column : columns_) column.PopBack();
    --rowCount_;
}

std::vector<std::uint32_t> JetTable::Matching(const std::vector<sql::Condition>& where) {
    struct Test {
        std::size_t column;
        sql::Condition::Op op;
        Value literal;
    };
    std::vector<Test> tests;
    std::vector<std::size_t> equalColumns;
    std::vector<Value> equalValues;
    bool equalNull = false;
    for (const auto& condition : where) {
        const std::size_t column = ColumnIndex(condition.column);
        Value literal = sql::LiteralValue(condition.value, fields_[column]);
        if (condition.op == sql::Condition::Op::Equal) {
            equalColumns.push_back(column);
            // Only noted here, so that an unknown column or unfitting literal in a later condition
            // still throws.
            if (literal.IsNull()) equalNull = true;
            equalValues.push_back(std::move(literal));
        } else {
            tests.push_back({column, condition.op, std::move(literal)});
        }
    }
    // Null never meets "=".
    if (equalNull) return {};

    auto passes = [&](std::uint32_t row) {
        // Without tests every row passes, so an empty where returns the whole table.
        for (const auto& test : tests) {
            columns_[test.column].Read(row, cell_);
            if (!sql::Meets(cell_, test.op, test.literal)) return false;
        }
        return true;
    };
    std::vector<std::uint32_t> rows;
    if (!equalColumns.empty()) {
        const KeyHashIndex& index = IndexFor(equalColumns);
        // No literal is Null here, so the hash exists.
        const auto hash = KeyHashOf(
            equalValues.size(), [&](std::size_t k) -> const Value& { return equalValues[k]; },
            scratch_);
        index.Candidates(*hash, candidates_);
        for (const std::int64_t candidate : candidates_) {
            if (candidate >= static_cast<std::int64_t>(rowCount_)) continue;  // removed
            const auto row = static_cast<std::uint32_t>(candidate);
            // An entry may be a hash collision or date from before a Set, so each "=" column is
            // compared again; its value may even have become Null since.
            bool equal = true;
            for (std::size_t k = 0; k < equalColumns.size() && equal; ++k) {
                const JetColumn& c = columns_[equalColumns[k]];
                if (c.IsNull(row)) {
                    equal = false;
                } else {
                    c.Read(row, cell_);
                    equal = KeysEqual(cell_, equalValues[k]);
                }
            }
            if (equal && passes(row)) rows.push_back(row);
        }
        return rows;
    }
    // Without an "=" condition no index helps, and every row is tested.
    for (std::uint32_t row = 0; row < rowCount_; ++row) {
        if (passes(row)) rows.push_back(row);
    }
    return rows;
}

}  // namespace feldwerk::data
