// The values of the row a cursor read last, kept while the database has not
// changed since, so that reading the fields of one record fetches it once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/DataError.h"
#include "data/Value.h"

namespace feldwerk::data {

class RowCache {
  public:
    // The values of row at the database's generation. fetch(values) fills the
    // vector and returns false when the row no longer exists, which raises
    // 3021. The reference is valid until the next call or Invalidate.
    template <class Fetch>
    const std::vector<Value>& Get(std::size_t row, std::uint64_t generation, Fetch&& fetch) {
        if (!valid_ || row_ != row || generation_ != generation) {
            valid_ = false;
            if (!fetch(values_)) {
                throw DataError(errc::kNoCurrentRecord,
                                "Der Datensatz wurde gelöscht / the record has been deleted");
            }
            row_ = row;
            generation_ = generation;
            valid_ = true;
        }
        return values_;
    }
    void Invalidate() noexcept { valid_ = false; }

  private:
    std::vector<Value> values_;
    std::size_t row_ = 0;
    std::uint64_t generation_ = 0;
    bool valid_ = false;
};

}  // namespace feldwerk::data
