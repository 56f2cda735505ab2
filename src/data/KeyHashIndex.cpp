#include "data/KeyHashIndex.h"

#include <algorithm>
#include <string>

namespace feldwerk::data {

std::uint64_t KeyHashIndex::Hash(const std::vector<std::string>& keys) noexcept {
    // FNV-1a over the keys, each followed by a separator that cannot occur in
    // a key's length-prefixed form.
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ULL;
    };
    for (const auto& k : keys) {
        auto n = k.size();
        for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(n >> (8 * i)));
        for (char c : k) mix(static_cast<unsigned char>(c));
    }
    return h;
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
    auto first = base_.begin();
    auto last = base_.end();
    if (directoryBits_ > 0) {
        const std::size_t p = hash >> (64 - directoryBits_);
        first = base_.begin() + directory_[p];
        last = base_.begin() + directory_[p + 1];
    }
    auto lo = std::lower_bound(first, last, std::make_pair(hash, INT64_MIN));
    for (auto it = lo; it != last && it->first == hash; ++it) out.push_back(it->second);
    auto [a, b] = added_.equal_range(hash);
    for (auto it = a; it != b; ++it) out.push_back(it->second);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::size_t KeyHashIndex::MemoryBytes() const noexcept {
    return base_.capacity() * sizeof(base_[0]) + directory_.capacity() * sizeof(directory_[0]) +
           added_.size() * 48;
}

}  // namespace feldwerk::data
