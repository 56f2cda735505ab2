#include "data/KeyHashIndex.h"

#include <algorithm>
#include <string>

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

std::uint64_t KeyHashIndex::Hash(const std::vector<std::string>& keys) noexcept {
    KeyHasher hasher;
    for (const auto& k : keys) hasher.Add(k);
    return hasher.Value();
}

void KeyHashIndex::Seal() {
    std::sort(base_.begin(), base_.end());
    directory_.clear();
    directoryBits_ = 0;
    if (base_.size() < 64 || base_.size() > UINT32_MAX) return;
    // About one entry per prefix: 4 bytes per row.
    while (directoryBits_ < 30 && (std::size_t{1} << (directoryBits_ + 1)) <= base_.size())
        ++directoryBits_;
    const std::size_t prefixes = std::size_t{1} << directoryBits_;
    directory_.resize(prefixes + 1);
    std::size_t at = 0;
    for (std::size_t p = 0; p < prefixes; ++p) {
        while (at < base_.size() && (base_[at].first >> (64 - directoryBits_)) < p) ++at;
        directory_[p] = static_cast<std::uint32_t>(at);
    }
    directory_[prefixes] = static_cast<std::uint32_t>(base_.size());
}

std::vector<std::int64_t> KeyHashIndex::Candidates(std::uint64_t hash) const {
    std::vector<std::int64_t> out;
    Candidates(hash, out);
    return out;
}

void KeyHashIndex::Candidates(std::uint64_t hash, std::vector<std::int64_t>& out) const {
    out.clear();
    auto first = base_.begin();
    auto last = base_.end();
    if (directoryBits_ > 0) {
        const std::size_t p = hash >> (64 - directoryBits_);
        first = base_.begin() + directory_[p];
        last = base_.begin() + directory_[p + 1];
    }
    auto lo = std::lower_bound(first, last, std::make_pair(hash, INT64_MIN));
    for (auto it = lo; it != last && it->first == hash; ++it) out.push_back(it->second);
    if (!added_.empty()) {
        auto [a, b] = added_.equal_range(hash);
        for (auto it = a; it != b; ++it) out.push_back(it->second);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

std::size_t KeyHashIndex::MemoryBytes() const noexcept {
    return base_.capacity() * sizeof(base_[0]) + directory_.capacity() * sizeof(directory_[0]) +
           added_.size() * 48;
}

}  // namespace feldwerk::data
