// An in-memory index from the equality keys of some columns to row ids: a
// sorted array built in one pass plus the rows added since. It may name rows
// that no longer match (callers check every candidate), never miss one.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace feldwerk::data {

// Hashes the column keys of one row, added in column order.
class KeyHasher {
  public:
    void Add(std::string_view key) noexcept;
    std::uint64_t Value() const noexcept { return h_; }

  private:
    std::uint64_t h_ = 1469598103934665603ULL;
};

class KeyHashIndex {
  public:
    // The hash of one row's column keys, in column order (as KeyHasher).
    static std::uint64_t Hash(const std::vector<std::string>& keys) noexcept;

    // Adds an entry while building; call Seal() once all are in.
    void Reserve(std::size_t n) { base_.reserve(n); }
    void AddBuilt(std::uint64_t hash, std::int64_t rowId) { base_.emplace_back(hash, rowId); }
    void Seal();

    // Adds an entry after building (a row written by this program).
    void Add(std::uint64_t hash, std::int64_t rowId) { added_.emplace(hash, rowId); }

    // Row ids whose keys may hash to hash, ascending, without duplicates.
    std::vector<std::int64_t> Candidates(std::uint64_t hash) const;
    // The same into out, whose earlier contents are dropped (its storage is reused).
    void Candidates(std::uint64_t hash, std::vector<std::int64_t>& out) const;

    std::size_t MemoryBytes() const noexcept;

  private:
    std::vector<std::pair<std::uint64_t, std::int64_t>> base_;
    // Where the entries of each leading-bits prefix of a hash start, so that a
    // look-up touches two places instead of searching the whole array.
    std::vector<std::uint32_t> directory_;
    int directoryBits_ = 0;
    std::unordered_multimap<std::uint64_t, std::int64_t> added_;
};

}  // namespace feldwerk::data
