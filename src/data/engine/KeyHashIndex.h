// An in-memory index from the equality keys of some columns to row ids: a
// hash table built in one pass (a look-up touches one place in memory) plus
// the rows added since. It may name rows that no longer match (callers check
// every candidate), never miss one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/values/EqualityKey.h"
#include "data/values/Value.h"

namespace feldwerk::data {

// Hashes the column keys of one row, added in column order.
class KeyHasher {
  public:
    void Add(std::string_view key) noexcept;
    std::uint64_t Value() const noexcept { return h_; }

  private:
    std::uint64_t h_ = 1469598103934665603ULL;
};

// The hash of the equality keys of n values, value(k) giving the k-th;
// nullopt when one is Null (such a row meets no "=" condition).
// scratch is working storage, reused so that hashing allocates nothing.
template <class ValueAt>
std::optional<std::uint64_t> KeyHashOf(std::size_t n, ValueAt&& value, std::string& scratch) {
    KeyHasher hasher;
    for (std::size_t k = 0; k < n; ++k) {
        const Value& v = value(k);
        if (v.IsNull()) return std::nullopt;
        scratch.clear();
        AppendEqualityKey(scratch, v);
        hasher.Add(scratch);
    }
    return hasher.Value();
}

class KeyHashIndex {
  public:
    // Adds an entry while building; call Seal() once all are in.
    void AddBuilt(std::uint64_t hash, std::int64_t rowId) { building_.emplace_back(hash, rowId); }
    void Seal();

    // Adds an entry after building (a row written by this program); the
    // table grows when it would be too full.
    void Add(std::uint64_t hash, std::int64_t rowId);

    // Row ids whose keys may hash to hash, ascending, without duplicates.
    std::vector<std::int64_t> Candidates(std::uint64_t hash) const;
    // The same into out, whose earlier contents are dropped (its storage is reused).
    void Candidates(std::uint64_t hash, std::vector<std::int64_t>& out) const;

    std::size_t MemoryBytes() const noexcept;

  private:
    struct Slot {
        std::uint64_t hash = 0;  // 0: free; a hash of 0 is kept as 1
        std::int64_t rowId = 0;
    };
    std::size_t Home(std::uint64_t kept) const noexcept;
    std::size_t Next(std::size_t slot) const noexcept;
    void Place(std::uint64_t kept, std::int64_t rowId) noexcept;
    void Rebuild(std::size_t entries);

    std::vector<std::pair<std::uint64_t, std::int64_t>> building_;
    // Open addressing with linear probing: five eighths full when built, at
    // most three quarters with the rows added since.
    std::vector<Slot> slots_;
    std::size_t used_ = 0;  // slots taken
};

}  // namespace feldwerk::data
