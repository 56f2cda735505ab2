#include "data/engine/KeyHashIndex.h"

#include <algorithm>
#include <cstring>

namespace feldwerk::data {

void KeyHasher::Add(std::string_view key) noexcept {
    // Eight bytes at a time, each key led by its length so that no two key
    // lists run together alike. The table's own mix spreads the result.
    auto mix = [this](std::uint64_t word) {
        h_ = (h_ ^ word) * 0x9e3779b97f4a7c15ULL;
        h_ ^= h_ >> 29;
    };
    const std::size_t n = key.size();
    mix(n);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + i, 8);
        mix(word);
    }
    if (i < n) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + i, n - i);
        mix(word);
    }
}

namespace {

// A hash of 0 marks a free slot and is kept as 1: the rows of both hashes
// become candidates of each other, which callers sort out by checking.
std::uint64_t Kept(std::uint64_t hash) noexcept {
    return hash == 0 ? 1 : hash;
}

// Room for entries at most five eighths full, and never fewer than 16 places.
std::size_t SlotsFor(std::size_t entries) {
    return std::max<std::size_t>(16, entries * 8 / 5 + 1);
}

}  // namespace

std::size_t KeyHashIndex::Home(std::uint64_t kept) const noexcept {
    // The final mix of MurmurHash3: every bit of the hash reaches the slot.
    std::uint64_t h = kept;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    // Onto [0, size) by the high half of a product: any table size will do.
    __extension__ using Wide = unsigned __int128;
    return static_cast<std::size_t>((static_cast<Wide>(h) * slots_.size()) >> 64);
}

std::size_t KeyHashIndex::Next(std::size_t slot) const noexcept {
    return slot + 1 == slots_.size() ? 0 : slot + 1;
}

void KeyHashIndex::Place(std::uint64_t kept, std::int64_t rowId) noexcept {
    std::size_t i = Home(kept);
    while (slots_[i].hash != 0) i = Next(i);
    slots_[i] = Slot{kept, rowId};
    ++used_;
}

void KeyHashIndex::Rebuild(std::size_t entries) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(SlotsFor(entries), Slot{});
    used_ = 0;
    for (const Slot& s : old) {
        if (s.hash != 0) Place(s.hash, s.rowId);
    }
}

void KeyHashIndex::Seal() {
    slots_.clear();
    used_ = 0;
    if (!building_.empty()) {
        slots_.assign(SlotsFor(building_.size()), Slot{});
        for (const auto& [hash, rowId] : building_) Place(Kept(hash), rowId);
    }
    building_.clear();
    building_.shrink_to_fit();
}

void KeyHashIndex::Add(std::uint64_t hash, std::int64_t rowId) {
    // Rows written later live in the same table, so that a look-up still
    // touches one place. It may fill to three quarters before it grows, so
    // that a table built full takes many writes without being built again.
    if ((used_ + 1) * 4 > slots_.size() * 3) Rebuild(used_ + used_ / 4 + 1);
    Place(Kept(hash), rowId);
}

std::vector<std::int64_t> KeyHashIndex::Candidates(std::uint64_t hash) const {
    std::vector<std::int64_t> out;
    Candidates(hash, out);
    return out;
}

void KeyHashIndex::Candidates(std::uint64_t hash, std::vector<std::int64_t>& out) const {
    out.clear();
    if (slots_.empty()) return;
    const std::uint64_t kept = Kept(hash);
    for (std::size_t i = Home(kept); slots_[i].hash != 0; i = Next(i)) {
        if (slots_[i].hash == kept) out.push_back(slots_[i].rowId);
    }
    if (out.size() > 1) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

std::size_t KeyHashIndex::MemoryBytes() const noexcept {
    return slots_.capacity() * sizeof(Slot) + building_.capacity() * sizeof(building_[0]);
}

}  // namespace feldwerk::data
