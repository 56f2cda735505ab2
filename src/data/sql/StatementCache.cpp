#include "data/sql/StatementCache.h"

#include <algorithm>
#include <cstring>

#include "data/sql/Parser.h"

namespace feldwerk::data {

namespace {

// Eight bytes at a time, each step a bijection of the state, so that texts of
// one length differing in a single word never collide. The last word may
// overlap the one before it.
std::uint64_t OwnHash(std::string_view text) noexcept {
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15u;
    const std::size_t size = text.size();
    std::uint64_t h = (size + 1) * kOdd;
    auto step = [&h](std::uint64_t word) { h = (h ^ word) * kOdd; };
    if (size < 8) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < size; ++i)
            word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
        step(word);
    } else {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i + 8 < size; i += 8) {
            std::memcpy(&word, text.data() + i, 8);
            step(word);
        }
        std::memcpy(&word, text.data() + size - 8, 8);
        step(word);
    }
    return h ^ (h >> 32);
}

}  // namespace

StatementCache::StatementCache(TextHash hash) noexcept : hash_(hash) {}

std::uint64_t StatementCache::Hash(std::string_view text) const noexcept {
    return hash_ ? hash_(text) : OwnHash(text);
}

std::shared_ptr<const sql::Statement> StatementCache::Get(std::string_view text) {
    // Most often the text is the one just used: an Open and its Requery.
    Entry& last = entries_[last_];
    if (last.statement && last.text == text) {
        last.lastUse = ++clock_;
        return last.statement;
    }
    return GetOther(text);
}

std::shared_ptr<const sql::Statement> StatementCache::GetOther(std::string_view text) {
    const std::uint64_t hash = Hash(text);
    Entry* oldest = &entries_.front();
    for (Entry& e : entries_) {
        if (e.hash == hash && e.statement && e.text == text) {
            e.lastUse = ++clock_;
            last_ = static_cast<std::size_t>(&e - entries_.data());
            return e.statement;
        }
        if (e.lastUse < oldest->lastUse) oldest = &e;
    }
    // A statement still held elsewhere must not change under its holder.
    if (!spare_ || spare_.use_count() != 1) spare_ = std::make_shared<sql::Statement>();
    sql::ParseInto(text, *spare_);  // a refused text leaves the entries as they were
    oldest->text.assign(text);
    oldest->hash = hash;
    oldest->statement.swap(spare_);
    oldest->lastUse = ++clock_;
    last_ = static_cast<std::size_t>(oldest - entries_.data());
    return oldest->statement;
}

std::size_t StatementCache::Size() const noexcept {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const Entry& e) { return e.statement != nullptr; }));
}

}  // namespace feldwerk::data
