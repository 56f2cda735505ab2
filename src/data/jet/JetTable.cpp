#include "data/jet/JetTable.h"

#include <algorithm>

#include "data/values/DataError.h"
#include "data/values/TextMatch.h"

namespace feldwerk::data {

void AppendKeyPart(std::string& joined, const std::string& part) {
    joined += std::to_string(part.size());
    joined += ':';
    joined += part;
}

JetTable::JetTable(std::string name, std::vector<FieldInfo> fields,
                   std::vector<std::vector<Value>> columns, std::vector<bool> calculated)
    : name_(std::move(name)),
      fields_(std::move(fields)),
      columns_(std::move(columns)),
      calculated_(std::move(calculated)) {
    columns_.resize(fields_.size());
    calculated_.resize(fields_.size(), false);
    rowCount_ = columns_.empty() ? 0 : columns_.front().size();
}

std::size_t JetTable::ColumnIndex(const std::string& name) const {
    const std::string folded = CaseFold(name);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (CaseFold(fields_[i].name) == folded) return i;
    }
    throw DataError(errc::kItemNotFound, "Das Feld '" + name + "' gibt es in der Tabelle '" +
                                             name_ + "' nicht / The table '" + name_ +
                                             "' has no field '" + name + "'");
}

bool JetTable::RowKey(std::uint32_t row, const std::vector<std::size_t>& columns,
                      std::string& key) const {
    key.clear();
    for (std::size_t column : columns) {
        const Value& v = columns_[column][row];
        if (v.IsNull()) return false;
        AppendKeyPart(key, sql::EqualityKey(v));
    }
    return true;
}

const JetTable::KeyIndex& JetTable::IndexFor(const std::vector<std::size_t>& columns) {
    auto found = indexes_.find(columns);
    if (found != indexes_.end()) return found->second;
    KeyIndex index;
    std::string key;
    for (std::uint32_t row = 0; row < rowCount_; ++row) {
        if (RowKey(row, columns, key)) index[key].push_back(row);
    }
    return indexes_.emplace(columns, std::move(index)).first->second;
}

void JetTable::Set(std::size_t row, std::size_t column, Value value) {
    const auto at = static_cast<std::uint32_t>(row);
    std::string key;
    for (auto& [columns, index] : indexes_) {
        if (std::find(columns.begin(), columns.end(), column) == columns.end()) continue;
        if (!RowKey(at, columns, key)) continue;
        auto hit = index.find(key);
        if (hit == index.end()) continue;
        std::erase(hit->second, at);
        if (hit->second.empty()) index.erase(hit);
    }
    columns_[column][row] = std::move(value);
    for (auto& [columns, index] : indexes_) {
        if (std::find(columns.begin(), columns.end(), column) == columns.end()) continue;
        if (!RowKey(at, columns, key)) continue;
        auto& rows = index[key];
        rows.insert(std::lower_bound(rows.begin(), rows.end(), at), at);
    }
}

std::uint32_t JetTable::AppendRow(std::vector<Value> values) {
    const auto at = static_cast<std::uint32_t>(rowCount_);
    values.resize(fields_.size());
    for (std::size_t c = 0; c < fields_.size(); ++c) columns_[c].push_back(std::move(values[c]));
    ++rowCount_;
    std::string key;
    for (auto& [columns, index] : indexes_) {
        if (RowKey(at, columns, key)) index[key].push_back(at);
    }
    return at;
}

void JetTable::RemoveLastRow() {
    if (rowCount_ == 0) return;
    const auto at = static_cast<std::uint32_t>(rowCount_ - 1);
    std::string key;
    for (auto& [columns, index] : indexes_) {
        if (!RowKey(at, columns, key)) continue;
        auto hit = index.find(key);
        if (hit == index.end()) continue;
        std::erase(hit->second, at);
        if (hit->second.empty()) index.erase(hit);
    }
    for (auto& column : columns_) column.pop_back();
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
    std::string equalKey;
    bool equalNull = false;
    for (const auto& condition : where) {
        const std::size_t column = ColumnIndex(condition.column);
        Value literal = sql::LiteralValue(condition.value, fields_[column]);
        if (condition.op == sql::Condition::Op::Equal) {
            equalColumns.push_back(column);
            if (literal.IsNull()) {
                equalNull = true;
            } else {
                AppendKeyPart(equalKey, sql::EqualityKey(literal));
            }
        } else {
            tests.push_back({column, condition.op, std::move(literal)});
        }
    }
    // Null never meets "=".
    if (equalNull) return {};

    auto passes = [&](std::uint32_t row) {
        for (const auto& test : tests) {
            if (!sql::Meets(columns_[test.column][row], test.op, test.literal)) return false;
        }
        return true;
    };
    std::vector<std::uint32_t> rows;
    if (!equalColumns.empty()) {
        const KeyIndex& index = IndexFor(equalColumns);
        auto hit = index.find(equalKey);
        if (hit == index.end()) return rows;
        for (std::uint32_t row : hit->second) {
            if (passes(row)) rows.push_back(row);
        }
        return rows;
    }
    for (std::uint32_t row = 0; row < rowCount_; ++row) {
        if (passes(row)) rows.push_back(row);
    }
    return rows;
}

}  // namespace feldwerk::data
