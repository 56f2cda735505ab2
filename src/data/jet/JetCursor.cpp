/*
 * Turns positions in the keyset into row numbers of the shared table in memory: with rows_ {4, 9},
 * position 1 reads table row 9. Reads go straight to the table, while writes pass through the
 * connection.
 */
#include "data/jet/JetCursor.h"

#include "data/jet/JetConnection.h"

namespace feldwerk::data {

namespace {

[[noreturn]] void NoCurrentRecord() {
    throw DataError(errc::kNoCurrentRecord, "Kein aktueller Datensatz / No current record");
}

}  // namespace

JetCursor::JetCursor(JetConnection& connection, std::shared_ptr<JetTableEntry> entry,
                     std::vector<std::uint32_t> rows)
    : connection_(connection), entry_(std::move(entry)), rows_(std::move(rows)) {}

const std::vector<FieldInfo>& JetCursor::Fields() const {
    return entry_->table->Fields();
}

const Value& JetCursor::Read(std::size_t row, std::size_t column) {
    // A row appended by a record that was rolled back is gone.
    if (row >= rows_.size() || rows_[row] >= entry_->table->RowCount()) NoCurrentRecord();
    if (column >= entry_->table->Fields().size()) {
        throw DataError(errc::kItemNotFound, "Das Feld gibt es nicht / The field does not exist");
    }
    // Overwrites value_, so the reference returned by an earlier Read now shows this value; copy
    // it to keep it.
    entry_->table->Read(rows_[row], column, value_);
    return value_;
}

const std::vector<Value>& JetCursor::Values(std::size_t row) {
    if (row >= rows_.size() || rows_[row] >= entry_->table->RowCount()) NoCurrentRecord();
    const std::size_t columns = entry_->table->Fields().size();
    // The buffer is reused too: the next Values call replaces the row handed out before.
    values_.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) entry_->table->Read(rows_[row], c, values_[c]);
    return values_;
}

void JetCursor::Update(std::size_t row, const ColumnValues& changes) {
    if (row >= rows_.size() || rows_[row] >= entry_->table->RowCount()) NoCurrentRecord();
    connection_.UpdateRow(entry_, rows_[row], changes);
}

std::size_t JetCursor::Append(const ColumnValues& values) {
    // If AppendRow throws, nothing is pushed and the keyset stays as it was. A new row goes last,
    // whatever the statement's filter or order.
    rows_.push_back(connection_.AppendRow(entry_, values));
    return rows_.size() - 1;
}

}  // namespace feldwerk::data
