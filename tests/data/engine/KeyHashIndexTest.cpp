#include "data/engine/KeyHashIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace feldwerk::data {
namespace {

std::uint64_t HashOf(std::initializer_list<std::string_view> keys) {
    KeyHasher h;
    for (auto k : keys) h.Add(k);
    return h.Value();
}

// A look-up hashes the keys of its literals, the index those of each row:
// equal lists must hash alike, and lists that differ should rarely collide.
TEST(KeyHasherTest, EqualKeyListsHashAlikeAndNeighboursApart) {
    EXPECT_EQ(HashOf({"TART-10000000"}), HashOf({std::string("TART-") + "10000000"}));
    EXPECT_EQ(HashOf({"Ta", "N3"}), HashOf({"Ta", "N3"}));
    // Keys that would run together, empty keys, and a zero byte within a word.
    const std::vector<std::vector<std::string_view>> apart = {
        {"ab", "c"}, {"a", "bc"}, {"abc"},
        {"", "abc"}, {"abc", ""}, {""},
        {},          {"", ""},    {std::string_view("a\0", 2)},
        {"a"},
    };
    for (std::size_t i = 0; i < apart.size(); ++i) {
        for (std::size_t j = i + 1; j < apart.size(); ++j) {
            KeyHasher a, b;
            for (auto k : apart[i]) a.Add(k);
            for (auto k : apart[j]) b.Add(k);
            EXPECT_NE(a.Value(), b.Value()) << i << " / " << j;
        }
    }
    // One byte changed at every place of keys around the word size.
    for (std::size_t n = 1; n <= 25; ++n) {
        const std::string base(n, 'x');
        for (std::size_t at = 0; at < n; ++at) {
            std::string changed = base;
            changed[at] = 'y';
            EXPECT_NE(HashOf({base}), HashOf({changed})) << n << " at " << at;
        }
    }
}

struct IndexCase {
    const char* name;
    std::size_t rows;
    std::uint64_t hashRange;  // hashes drawn from [0, hashRange], 0 meaning the full range
};

class KeyHashIndexTest : public ::testing::TestWithParam<IndexCase> {};

// Every row id whose hash is h, ascending: what Candidates must return. The
// hashes 0 and 1 share their rows (0 marks a free place in the table).
std::vector<std::int64_t> Expected(const std::vector<std::uint64_t>& hashes, std::uint64_t h) {
    auto same = [h](std::uint64_t x) { return x == h || (h <= 1 && x <= 1); };
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        if (same(hashes[i])) out.push_back(static_cast<std::int64_t>(i) + 1);
    }
    return out;
}

TEST_P(KeyHashIndexTest, FindsEveryRowOfAHashAndNoOther) {
    const auto& c = GetParam();
    std::mt19937_64 random(42);
    std::uniform_int_distribution<std::uint64_t> draw(0,
                                                      c.hashRange == 0 ? UINT64_MAX : c.hashRange);
    std::vector<std::uint64_t> hashes;
    for (std::size_t i = 0; i < c.rows; ++i) hashes.push_back(draw(random));
    // The edges of the hash space and a hash shared by several rows.
    if (c.rows >= 4) {
        hashes[0] = 0;
        hashes[1] = UINT64_MAX;
        hashes[2] = hashes[3];
    }
    KeyHashIndex index;
    for (std::size_t i = 0; i < hashes.size(); ++i)
        index.AddBuilt(hashes[i], static_cast<std::int64_t>(i) + 1);
    index.Seal();

    std::vector<std::uint64_t> probes(hashes.begin(), hashes.end());
    for (int i = 0; i < 200; ++i) probes.push_back(draw(random));  // mostly absent
    probes.push_back(0);
    probes.push_back(1);
    probes.push_back(UINT64_MAX);
    probes.push_back(std::uint64_t{1} << 63);
    for (std::uint64_t h : probes) {
        ASSERT_EQ(index.Candidates(h), Expected(hashes, h)) << "hash " << h;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, KeyHashIndexTest,
    ::testing::Values(IndexCase{"Empty", 0, 0}, IndexCase{"One", 1, 0},
                      // The smallest table (16 places) takes nine; ten need a larger one.
                      IndexCase{"SmallestTable", 9, 0}, IndexCase{"JustAboveIt", 10, 0},
                      IndexCase{"FewDozen", 26, 0}, IndexCase{"Thousands", 5000, 0},
                      // Many rows on few hashes: long runs of taken places.
                      IndexCase{"Crowded", 3000, 40},
                      // Only small hashes, 0 and 1 among them.
                      IndexCase{"Skewed", 3000, 1000000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyHashIndexAdded, RowsAddedAfterSealingAreFoundOnceEach) {
    KeyHashIndex index;
    for (std::int64_t i = 1; i <= 1000; ++i)
        index.AddBuilt(static_cast<std::uint64_t>(i) * 7919, i);
    index.Seal();
    index.Add(7919 * 5, 2000);  // beside a built row of the same hash
    index.Add(7919 * 5, 5);     // the built row once more: no duplicate
    index.Add(3, 2001);         // a hash nobody had
    EXPECT_EQ(index.Candidates(7919 * 5), (std::vector<std::int64_t>{5, 2000}));
    EXPECT_EQ(index.Candidates(3), (std::vector<std::int64_t>{2001}));
    EXPECT_TRUE(index.Candidates(4).empty());
}

// Rows added after building grow the table as needed, from none at all to
// many times the built ones, and every row stays found.
TEST(KeyHashIndexAdded, AddingGrowsTheTableAndKeepsEveryRow) {
    struct Case {
        std::size_t built, added;
        std::uint64_t hashRange;
    } cases[] = {{0, 1, 0}, {0, 40, 0}, {9, 1, 0}, {9, 30, 0}, {1000, 5000, 0}, {100, 3000, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.built) + " built, " + std::to_string(c.added) + " added");
        std::mt19937_64 random(7);
        std::uniform_int_distribution<std::uint64_t> draw(
            0, c.hashRange == 0 ? UINT64_MAX : c.hashRange);
        std::vector<std::uint64_t> hashes;
        KeyHashIndex index;
        for (std::size_t i = 0; i < c.built; ++i) {
            hashes.push_back(draw(random));
            index.AddBuilt(hashes.back(), static_cast<std::int64_t>(hashes.size()));
        }
        index.Seal();
        for (std::size_t i = 0; i < c.added; ++i) {
            hashes.push_back(i % 7 == 0 ? 0 : draw(random));
            index.Add(hashes.back(), static_cast<std::int64_t>(hashes.size()));
        }
        for (std::uint64_t h : hashes) ASSERT_EQ(index.Candidates(h), Expected(hashes, h));
        // Never fuller than three quarters (a place holds 16 bytes).
        EXPECT_LE(hashes.size() * 4, index.MemoryBytes() / 16 * 3);
    }
}

}  // namespace
}  // namespace feldwerk::data
