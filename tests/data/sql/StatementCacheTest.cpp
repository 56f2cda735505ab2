/*
 * Checks the cache that hands out parsed statements by their SQL text. Two comparisons do the
 * work: the pointed-to statement against a fresh Parsed shows that the content is right, and the
 * shared pointers against each other show whether a text was answered from the cache or parsed
 * again. The tests therefore hold on to earlier pointers, so that a new statement cannot turn up
 * at an old address. The last two tests run once for each of three hash functions, two of which
 * collide on purpose.
 */
#include "data/sql/StatementCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "StatementCases.h"
#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

using sql::cases::Parsed;

// The texts a comparison run opens, and the other forms.
const std::vector<std::string> kTexts = {
    "Select * from [Artikel] where [ArtNr] = 'A000123';",
    "Select count (*) from  [Artikel] where [ArtNr] = 'A000123';",
    "Select * from [T] where ((([ID]) = 42));",
    "Select * from [T] where [a] LIKE 'x%' and (([b]) = '7')",
    "SELECT COUNT(*) as [ID] FROM [T];",
    "Insert into [T] ([a], [b]) VALUES ('x', '1');",
    "[T]",
    "Select * from [Artikelstammdaten] where [Bezeichnung] = 'ein Text länger als sechzehn';",
};

// The number makes each text unique, and none of them equals an entry of kTexts. Asking for enough
// of them therefore pushes older texts out of the cache.
std::vector<std::string> ManyTexts(std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back("Select * from [T] where [Nr] = " + std::to_string(i) + ";");
    return out;
}

TEST(StatementCacheTest, RepeatedTextsGiveTheStatementOfAFreshParseAndAreParsedOnce) {
    StatementCache cache;
    // Works only while the cache has room for the eight entries of kTexts; the static_assert
    // further down states that lower bound for its own eight texts.
    std::vector<std::shared_ptr<const sql::Statement>> first;
    for (const auto& text : kTexts) first.push_back(cache.Get(text));
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        const auto again = cache.Get(kTexts[i]);
        EXPECT_EQ(*again, Parsed(kTexts[i])) << kTexts[i];
        // Compares the pointers, not the statements: equal content at another address means a
        // second parse.
        EXPECT_EQ(again, first[i]) << "parsed again: " << kTexts[i];
    }
}

TEST(StatementCacheTest, TextsDifferingInOneByteAreKeptApart) {
    struct Case {
        const char* a;
        const char* b;
    } cases[] = {
        {"Select * from [T] where [Nr] = 'A000123';", "Select * from [T] where [Nr] = 'A000124';"},
        {"Select * from [T] where [Nr] = 'abc';", "Select * from [T] where [Nr] = 'ABC';"},
        {"Select * from [T] where [Nr] = 1;", "Select * from [T] where [Nr] = '1';"},
        {"[T]", "[t]"},
        {"Select * from [T]", "Select count (*) from [T]"},
        // The same statement under two texts.
        {"Select * from [T];", "select * from [T]  "},
    };
    StatementCache cache;
    for (const auto& c : cases) {
        // The second round asks again for texts the cache has already seen, in turn, so an entry
        // mixed up with its near twin would show.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(*cache.Get(c.a), Parsed(c.a)) << c.a;
            EXPECT_EQ(*cache.Get(c.b), Parsed(c.b)) << c.b;
        }
    }
}

// A refusal must leave the cache as it was, with its one entry still the same object.
TEST(StatementCacheTest, ARefusedTextFailsAlikeEveryTimeAndIsNotKept) {
    const std::string refused = "Select * from [T] where [a] <> 1";
    const std::string kept = "Select * from [T] where [a] = 1";
    StatementCache cache;
    const auto statement = cache.Get(kept);
    std::string firstDescription;
    for (int round = 0; round < 3; ++round) {
        try {
            cache.Get(refused);
            FAIL() << "accepted: " << refused;
        } catch (const DataError& e) {
            EXPECT_EQ(e.Number(), errc::kSyntax);
            // Round 0 sets the reference, so the comparison below says something only from round 1
            // on.
            if (round == 0) firstDescription = e.Description();
            EXPECT_EQ(e.Description(), firstDescription);
            EXPECT_NE(e.Description().find("operator '<>' not supported"), std::string::npos);
        }
        // The one entry is the accepted text; a refused text that was stored would make it two.
        EXPECT_EQ(cache.Size(), 1u);
    }
    EXPECT_EQ(cache.Get(kept), statement);
}

// Fills the cache exactly, uses texts[0] again and then adds one text more. That has to push out
// texts[1], while texts[0] stays although it was added first.
TEST(StatementCacheTest, HoldsAtMostItsCapacityAndDropsTheTextUsedLongestAgo) {
    const auto texts = ManyTexts(StatementCache::kCapacity + 1);
    StatementCache cache;
    std::vector<std::shared_ptr<const sql::Statement>> held;
    for (std::size_t i = 0; i < StatementCache::kCapacity; ++i) held.push_back(cache.Get(texts[i]));
    EXPECT_EQ(cache.Size(), StatementCache::kCapacity);
    cache.Get(texts[0]);  // now texts[1] is the one used longest ago
    cache.Get(texts[StatementCache::kCapacity]);
    EXPECT_EQ(cache.Size(), StatementCache::kCapacity);
    EXPECT_EQ(cache.Get(texts[0]), held[0]);
    // held[1] still owns the old statement, so a different pointer proves a new parse. This miss
    // drops another entry in turn.
    EXPECT_NE(cache.Get(texts[1]), held[1]);
    EXPECT_EQ(*cache.Get(texts[1]), Parsed(texts[1]));
}

// Four times the capacity is enough to push the first text out and reuse the entries several times
// over. The cache must not refill a statement in place while a caller still shares it.
TEST(StatementCacheTest, AStatementStillHeldNeverChangesWhenItsEntryIsReused) {
    const auto texts = ManyTexts(4 * StatementCache::kCapacity);
    StatementCache cache;
    const auto held = cache.Get(kTexts[0]);
    for (const auto& text : texts) EXPECT_EQ(*cache.Get(text), Parsed(text)) << text;
    EXPECT_EQ(*held, Parsed(kTexts[0]));
}

// Texts are told apart by a hash before their bytes are compared; texts that
// collide must still be kept apart. Every text parsed under the cache's own
// hash, under one that makes all texts collide, and one that makes texts of a
// length collide.
std::uint64_t AllCollide(std::string_view) {
    return 0;
}
// Splits the eight texts of the next test into groups: five of 41 bytes, two of 3 bytes and one
// alone.
std::uint64_t LengthOnly(std::string_view text) {
    return text.size();
}

class StatementCacheHashes : public testing::TestWithParam<StatementCache::TextHash> {};

// Colliding texts must not replace each other either, so after the repeats the first pointers
// still have to match.
TEST_P(StatementCacheHashes, CollidingTextsAreKeptApartAndEachIsParsedOnce) {
    // Same length, differing in one byte: first, middle, last.
    const std::vector<std::string> texts = {
        "Select * from [T] where [Nr] = 'A000123';",
        "Select * from [T] where [Nr] = 'A000124';",
        "Select * from [T] where [Nr] = 'B000123';",
        "select * from [T] where [Nr] = 'A000123';",
        "Select * from [U] where [Nr] = 'A000123';",
        "[T]",
        "[U]",
        "Select count (*) from  [T]",
    };
    // With less room, texts would be dropped and parsed again, and the pointer comparison would
    // fail for a reason other than collisions.
    static_assert(StatementCache::kCapacity >= 8);
    StatementCache cache(GetParam());
    std::vector<std::shared_ptr<const sql::Statement>> first;
    for (const auto& text : texts) first.push_back(cache.Get(text));
    // Repeats in every order: the one used last, and one used long ago.
    const std::size_t order[] = {7, 7, 0, 1, 0, 3, 2, 6, 5, 4, 4, 1};
    // The order contains all eight indices, so no text goes without a repeat.
    for (const std::size_t i : order) {
        const auto again = cache.Get(texts[i]);
        EXPECT_EQ(*again, Parsed(texts[i])) << texts[i];
        EXPECT_EQ(again, first[i]) << "parsed again: " << texts[i];
    }
    EXPECT_EQ(cache.Size(), texts.size());
}

// Dropping an entry must also work among colliding texts. The first text is followed by 2 *
// kCapacity - 1 others, more than the cache can hold, so it has to be gone when it is asked for
// again.
TEST_P(StatementCacheHashes, ATextDroppedAndComingBackIsParsedAgain) {
    const auto texts = ManyTexts(2 * StatementCache::kCapacity);
    StatementCache cache(GetParam());
    const auto held = cache.Get(texts[0]);
    for (std::size_t i = 1; i < texts.size(); ++i) {
        EXPECT_EQ(*cache.Get(texts[i]), Parsed(texts[i])) << texts[i];
    }
    const auto again = cache.Get(texts[0]);
    EXPECT_NE(again, held);
    EXPECT_EQ(*again, Parsed(texts[0]));
    EXPECT_EQ(cache.Size(), StatementCache::kCapacity);
}

// gtest needs unique test names of letters, digits and underscores. A further hash needs a branch
// of its own here, as it would otherwise be named LengthOnly a second time.
std::string HashName(const testing::TestParamInfo<StatementCache::TextHash>& info) {
    return info.param == nullptr ? "Own" : info.param == &AllCollide ? "AllCollide" : "LengthOnly";
}

INSTANTIATE_TEST_SUITE_P(Hashes, StatementCacheHashes,
                         testing::Values(nullptr, &AllCollide, &LengthOnly), HashName);

}  // namespace
}  // namespace feldwerk::data
