// The values of the row a cursor read last, kept while the database has not
// changed since, so that reading the fields of one record fetches it once.
// Rows are shared: the engine's own last-row memo and every cursor that read
// the same row hold one copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/values/DataError.h"
#include "data/values/Value.h"

namespace feldwerk::data {

using Row = std::vector<Value>;
// The row ids of a keyset, in its order.
using RowIds = std::vector<std::int64_t>;
using SharedRow = std::shared_ptr<const Row>;

class RowCache {
  public:
    // The values of row at the database's generation. fetch() returns the row,
    // or nullptr when it no longer exists, which raises 3021. The reference is
    // valid until the next call or Invalidate.
    template <class Fetch>
    const Row& Get(std::size_t row, std::uint64_t generation, Fetch&& fetch) {
        if (!Holds(row, generation)) {
            values_.reset();
            SharedRow fetched = fetch();
            if (!fetched) {
                throw DataError(errc::kNoCurrentRecord,
                                "Der Datensatz wurde gelöscht / the record has been deleted");
            }
            values_ = std::move(fetched);
            row_ = row;
            generation_ = generation;
        }
        return *values_;
    }
    void Invalidate() noexcept { values_.reset(); }
    // True when Get would answer without fetching.
    bool Holds(std::size_t row, std::uint64_t generation) const noexcept {
        return values_ && row_ == row && generation_ == generation;
    }
    // The row held; requires Holds.
    const Row& Held() const noexcept { return *values_; }

  private:
    SharedRow values_;
    std::size_t row_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace feldwerk::data
