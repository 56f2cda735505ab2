// Point reads that keep one statement open: an eponymous virtual table whose
// next row, each time SQLite asks for one, is the row id offered last. A
// statement joining it to a table reads one row of the table per step, with
// no reset and no new cursor between reads.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace feldwerk::data {

class SqliteRowFeed {
  public:
    // The table's name; only this program's own statements may use it.
    static constexpr const char* kName = "feldwerk_feed";

    // Registers the table on db for this feed, which must outlive db's
    // statements. Returns SQLite's result code.
    int Register(sqlite3* db);

    // The row id the next step of a joined statement reads.
    void Offer(std::int64_t rowId) noexcept {
        pending_ = rowId;
        offered_ = true;
    }
    // For the table: the offered id, once; false when none waits.
    bool Take(std::int64_t& rowId) noexcept {
        if (!offered_) return false;
        offered_ = false;
        rowId = pending_;
        return true;
    }

  private:
    std::int64_t pending_ = 0;
    bool offered_ = false;
};

}  // namespace feldwerk::data
