/*
 * Checks a cache that maps statement texts to shared, read-only parse results. Each returned
 * statement is compared in two ways: by value with a fresh sql::Parse, which shows it is correct,
 * and by pointer with an earlier result, which shows whether it was parsed again. Further tests
 * cover refused texts, the limit on entries and statements that outlive their entry.
 */
#include "data/StatementCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/DataError.h"

namespace feldwerk::data {
namespace {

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

std::vector<std::string> ManyTexts(std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back("Select * from [T] where [Nr] = " + std::to_string(i) + ";");
    return out;
}

TEST(StatementCacheTest, RepeatedTextsGiveTheStatementOfAFreshParseAndAreParsedOnce) {
    StatementCache cache;
    // Holding the first results keeps their addresses in use, so an equal pointer later can only
    // mean the same object. The cache must have room for all of kTexts, or the second pass would
    // parse again.
    std::vector<std::shared_ptr<const sql::Statement>> first;
    for (const auto& text : kTexts) first.push_back(cache.Get(text));
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        const auto again = cache.Get(kTexts[i]);
        EXPECT_EQ(*again, sql::Parse(kTexts[i])) << kTexts[i];
        EXPECT_EQ(again, first[i]) << "parsed again: " << kTexts[i];
    }
}

// The key is the exact text, including case and blanks. The second round asks again once both
// texts of a pair have been seen, when a mix-up between entries would show.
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
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(*cache.Get(c.a), sql::Parse(c.a)) << c.a;
            EXPECT_EQ(*cache.Get(c.b), sql::Parse(c.b)) << c.b;
        }
    }
}

// The size stays 1 because a text that fails to parse leaves no entry; each round parses it anew
// and must give the same number and description.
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
            if (round == 0) firstDescription = e.Description();
            EXPECT_EQ(e.Description(), firstDescription);
            EXPECT_NE(e.Description().find("operator '<>' not supported"), std::string::npos);
        }
        EXPECT_EQ(cache.Size(), 1u);
    }
    EXPECT_EQ(cache.Get(kept), statement);
}

TEST(StatementCacheTest, HoldsAtMostItsCapacityAndDropsTheTextUsedLongestAgo) {
    const auto texts = ManyTexts(StatementCache::kCapacity + 1);
    StatementCache cache;
    // Keeping the statements alive stops a new one from taking a freed address, which would spoil
    // the pointer comparison for texts[1] below.
    std::vector<std::shared_ptr<const sql::Statement>> held;
    for (std::size_t i = 0; i < StatementCache::kCapacity; ++i) held.push_back(cache.Get(texts[i]));
    EXPECT_EQ(cache.Size(), StatementCache::kCapacity);
    cache.Get(texts[0]);  // now texts[1] is the one used longest ago
    cache.Get(texts[StatementCache::kCapacity]);
    EXPECT_EQ(cache.Size(), StatementCache::kCapacity);
    // This hit is checked before texts[1], whose new parse needs room and drops another entry.
    EXPECT_EQ(cache.Get(texts[0]), held[0]);
    EXPECT_NE(cache.Get(texts[1]), held[1]);
    EXPECT_EQ(*cache.Get(texts[1]), sql::Parse(texts[1]));
}

// Four times the capacity in new texts pushes out the entry of kTexts[0]. The caller's shared
// pointer must keep that statement alive and unaltered.
TEST(StatementCacheTest, AStatementStillHeldNeverChangesWhenItsEntryIsReused) {
    const auto texts = ManyTexts(4 * StatementCache::kCapacity);
    StatementCache cache;
    const auto held = cache.Get(kTexts[0]);
    for (const auto& text : texts) EXPECT_EQ(*cache.Get(text), sql::Parse(text)) << text;
    EXPECT_EQ(*held, sql::Parse(kTexts[0]));
}

}  // namespace
}  // namespace feldwerk::data
