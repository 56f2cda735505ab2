// Values between ODBC parameters / result columns and the data layer's typed
// values, by the column's ADO type.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <deque>
#include <string>
#include <vector>

#include "data/values/FieldInfo.h"
#include "data/values/Value.h"

namespace feldwerk::data {

// The buffers of a statement's bound parameters: they must live until the
// statement has run, so they are owned here, one object per execution.
class OdbcParameters {
  public:
    explicit OdbcParameters(SQLHSTMT statement) : statement_(statement) {}
    // Binds v (in its column's natural kind, or Null) as the next parameter,
    // typed for the column. Throws DataError 3146 when the driver refuses.
    void Add(const Value& v, const FieldInfo& column);
    std::size_t Count() const noexcept { return indicators_.size(); }

  private:
    SQLHSTMT statement_;
    std::deque<std::string> texts_;
    std::deque<std::u16string> wides_;
    std::deque<std::vector<unsigned char>> bytes_;
    std::deque<SQLBIGINT> integers_;
    std::deque<double> doubles_;
    std::deque<unsigned char> bits_;
    std::deque<SQL_TIMESTAMP_STRUCT> stamps_;
    std::deque<SQLLEN> indicators_;
};

// The value of result column i (1-based, read in increasing order) of the
// fetched row, in the natural kind of the column's type. Throws DataError by
// the driver's SQLSTATE when it cannot be read.
Value ReadOdbcCell(SQLHSTMT statement, SQLUSMALLINT i, const FieldInfo& column);

}  // namespace feldwerk::data
