#include "data/KeyHashIndex.h"

#include <algorithm>

namespace feldwerk::data {

void KeyHasher::Add(std::string_view key) noexcept {
    // FNV-1a over the keys, each prefixed by its length so that no two key
    // lists run together alike.
    auto mix = [this](unsigned char c) {
        h_ ^= c;
        h_ *= 1099511628211ULL;
    };
    const auto n = key.size();
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(n >> (8 * i)));
    for (char c : key) mix(static_cast<unsigned char>(c));
}

namespace {

// A hash of 0 marks a free slot and is kept as 1: the rows of both hashes
// become candidates of each other, which callers sort out by checking.
std::uint64_t Kept(std::uint64_t hash) noexcept {
    return hash == 0 ? 1 : hash;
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

void KeyHashIndex::Seal() {
    slots_.clear();
    if (!building_.empty()) {
        slots_.assign(std::max<std::size_t>(16, building_.size() * 8 / 5 + 1), Slot{});
        for (const auto& [hash, rowId] : building_) {
            const std::uint64_t kept = Kept(hash);
            std::size_t i = Home(kept);
            while (slots_[i].hash != 0) i = Next(i);
            slots_[i] = Slot{kept, rowId};
        }
    }
    building_.clear();
    building_.shrink_to_fit();
}

std::vector<std::int64_t> KeyHashIndex::Candidates(std::uint64_t hash) const {
    std::vector<std::int64_t> out;
    Candidates(hash, out);
    return out;
}

void KeyHashIndex::Candidates(std::uint64_t hash, std::vector<std::int64_t>& out) const {
    out.clear();
    if (!slots_.empty()) {
        const std::uint64_t kept = Kept(hash);
        for (std::size_t i = Home(kept); slots_[i].hash != 0; i = Next(i)) {
            if (slots_[i].hash == kept) out.push_back(slots_[i].rowId);
        }
    }
    if (!added_.empty()) {
        auto [a, b] = added_.equal_range(hash);
        for (auto it = a; it != b; ++it) out.push_back(it->second);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

std::size_t KeyHashIndex::MemoryBytes() const noexcept {
    return slots_.capacity() * sizeof(Slot) + building_.capacity() * sizeof(building_[0]) +
           added_.size() * 48;
}

}  // namespace feldwerk::data
