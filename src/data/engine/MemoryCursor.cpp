/*
 * Answers reads from values already held in memory: CountResult wraps a number as a cursor of one
 * row and one column, and a write to either kind of cursor ends in the same kReadOnly error.
 */
#include "data/engine/MemoryCursor.h"

#include <limits>

#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

// Being noreturn, it lets both Append methods end without a return value.
[[noreturn]] void ThrowReadOnlyResult() {
    throw DataError(errc::kReadOnly,
                    "Dieses Ergebnis kann nicht geändert werden / this result cannot be changed");
}

}  // namespace

std::unique_ptr<Cursor> MemoryCursor::CountResult(const std::string& alias, std::int64_t count) {
    FieldInfo f{alias.empty() ? "Expr1000" : alias, adtype::kInteger,
                adattr::kFixed | adattr::kIsNullable | adattr::kMayBeNull, 4};
    // 2147483647 is still stored as Int32; 2147483648 goes into an Int64, since the cast would cut
    // it.
    Value v = count <= std::numeric_limits<std::int32_t>::max()
                  ? Value::Int32(static_cast<std::int32_t>(count))
                  : Value::Int64(count);
    return std::make_unique<CountCursor>(std::move(f), v);
}

// The only valid place is row 0, column 0; anything else raises kItemNotFound.
const Value& CountCursor::Read(std::size_t row, std::size_t column) {
    if (row != 0 || column != 0) {
        throw DataError(errc::kItemNotFound, "Das Feld gibt es nicht / item cannot be found");
    }
    return count_[0];
}

const std::vector<Value>& CountCursor::Values(std::size_t row) {
    if (row != 0) {
        throw DataError(errc::kItemNotFound, "Das Feld gibt es nicht / item cannot be found");
    }
    return count_;
}

void CountCursor::Update(std::size_t, const ColumnValues&) {
    ThrowReadOnlyResult();
}

std::size_t CountCursor::Append(const ColumnValues&) {
    ThrowReadOnlyResult();
}

void MemoryCursor::Update(std::size_t, const ColumnValues&) {
    ThrowReadOnlyResult();
}

std::size_t MemoryCursor::Append(const ColumnValues&) {
    ThrowReadOnlyResult();
}

}  // namespace feldwerk::data
