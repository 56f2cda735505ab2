// The interface every database engine implements (sqlite, jet, odbc). The
// Connection and Recordset objects of the data layer sit on top of it and
// keep the ADO semantics in one place; engines only store and find rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/sql/Statement.h"
#include "data/values/DataError.h"
#include "data/values/FieldInfo.h"
#include "data/values/RecordTally.h"
#include "data/values/Value.h"

namespace feldwerk::data {

struct TableEntry {
    std::string name;
    std::string type;  // "TABLE", "SYSTEM TABLE", "VIEW", ...
};

// One column value to write: the column's position and the value, already in
// the natural kind of the column's type (ConvertTo).
using ColumnValues = std::vector<std::pair<std::size_t, Value>>;

// The rows of an executed Select or Count, as a keyset: the set of rows is
// fixed when the statement runs; values are read when asked for.
class Cursor {
  public:
    virtual ~Cursor() = default;
    // The same vector for the cursor's whole life.
    virtual const std::vector<FieldInfo>& Fields() const = 0;
    virtual std::size_t RowCount() const = 0;
    // The value of a column of a row (row < RowCount()), owned by the cursor
    // and valid until its next Read, Update or Append. Throws DataError when
    // the row is gone or the value cannot be read.
    virtual const Value& Read(std::size_t row, std::size_t column) = 0;
    // Writes changed columns of a row. Throws DataError (3027 read-only,
    // -2147217887, 3315, 3421, 3022) and writes nothing then.
    virtual void Update(std::size_t row, const ColumnValues& changes) = 0;
    // Appends a row with the given columns (the others Null or generated) and
    // adds it to the end of the keyset. Returns its row number.
    virtual std::size_t Append(const ColumnValues& values) = 0;
    // True when running the cursor's statement again now is known to yield
    // exactly the rows it holds, so that the cursor may stand for that run;
    // false when it may not (a cursor that keeps no account of changes
    // always answers false). Throws DataError as Execute does.
    virtual bool Current() = 0;
    // Every value of a row (row < RowCount()) in column order, owned by the
    // cursor and kept valid as Read's results are. Throws as Read.
    virtual const std::vector<Value>& Values(std::size_t row) = 0;
};

class EngineConnection {
  public:
    virtual ~EngineConnection() = default;
    // Tables and views in catalogue order.
    virtual std::vector<TableEntry> Tables() = 0;
    // Runs a statement. Select and Count return their rows; Insert writes and
    // returns nullptr. Throws DataError (3078 for a missing table, ...).
    virtual std::unique_ptr<Cursor> Execute(const sql::Statement& statement) = 0;
    // The number of rows a Count statement counts (the one value of
    // Execute's result) or a Select yields; engines that have no quicker way
    // run the statement (CountByExecuting). Requires a Select or Count.
    // Throws as Execute.
    virtual std::int64_t CountRows(const sql::Statement& statement) = 0;
    virtual bool ReadOnly() const = 0;
    // Why rows of table could not be written now (the 3027, 3218, ... a write
    // would raise, naming the cause), or nullopt. Engines whose tables are
    // all alike answer ReadOnlyRefusal(ReadOnly()). Throws DataError as
    // Execute does.
    virtual std::optional<DataError> WriteRefusal(const std::string& table) = 0;
    // Engine name and library version, for the data layer's Version text.
    virtual std::string VersionText() const = 0;

    // Durability: see Connection. Engines that cannot write may do nothing.
    // A commit that fails rolls its whole group back, counts the group's
    // records as lost and throws the cause.
    virtual void BeginRecord() = 0;
    virtual void ReleaseRecord() = 0;
    virtual void RollbackRecord() = 0;
    virtual void Commit() = 0;

    // What became of the released records; engines that write keep it.
    const RecordTally& Tally() const noexcept { return tally_; }

  protected:
    RecordTally tally_;
};

// WriteRefusal of a database whose tables are all alike: 3027 when it is
// opened read-only, else nullopt.
std::optional<DataError> ReadOnlyRefusal(bool readOnly);

// CountRows by running the statement: the rows of a Select, the value of a Count.
std::int64_t CountByExecuting(EngineConnection& engine, const sql::Statement& statement);

// What a connection string names, after parsing.
struct OpenRequest {
    std::string database;  // file path, or "odbc:" + ODBC connection string
    std::string password;  // "" when none
    bool readWrite = true;
};

}  // namespace feldwerk::data
