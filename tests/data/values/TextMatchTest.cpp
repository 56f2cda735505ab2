/*
 * Tests Unicode case folding and what is built on the same idea of equality: comparison of folded
 * texts, counting of characters, and LIKE patterns with "%" and "_". CaseFold is the yardstick,
 * first checked against tables and byte by byte for ASCII, then used to judge FoldedEqual. Bytes
 * that are not valid UTF-8 are kept as they are, match themselves and count as one character each
 * in the cases here. The last test bounds the running time of a pattern with many wildcards.
 */
#include "data/values/TextMatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace feldwerk::data {
namespace {

TEST(TextMatchTest, CaseFoldFollowsFullUnicodeFolding) {
    const struct {
        std::string text;
        std::string folded;
    } cases[] = {
        {"", ""},
        {"Kunden 4711", "kunden 4711"},
        {"ÄRGER", "ärger"},
        {"Straße", "strasse"},
        {"STRASSE", "strasse"},
        {"ẞ", "ss"},             // capital sharp s
        {"ΣΊΣΥΦΟΣ", "σίσυφοσ"},  // final sigma folds like the others
        {"ς", "σ"},
        {"МОСКВА", "москва"},
        {"İ", "i\xCC\x87"},  // dotted capital I: i + combining dot
        {"ﬁ", "fi"},
        {"Ǆ", "ǆ"},
        {"𐐀", "𐐨"},  // Deseret, outside the basic plane
        {"日本語", "日本語"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CaseFold(c.text), c.folded);
    }
}

TEST(TextMatchTest, CaseFoldKeepsInvalidBytes) {
    // The two arrays run in parallel, so a new case needs an entry at the same place in both. The
    // last text passes its length of 3 because a string made from the bare literal would end at
    // the NUL.
    const std::string cases[] = {
        "A\xFF"
        "B",                 // a byte that never starts a character
        "\xC3",              // cut-off sequence at the end
        "\xC3(",             // lead byte without continuation
        "\xC0\x80",          // overlong NUL
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        std::string("a\0B", 3),
    };
    const std::string expected[] = {
        "a\xFF"
        "b",
        "\xC3",
        "\xC3(",
        "\xC0\x80",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        std::string("a\0b", 3),
    };
    // ASCII letters next to a broken sequence still fold, as "A" and "B" around 0xFF show. In
    // "\xC3(" the bracket must survive, so a lead byte may not swallow the byte after it.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(CaseFold(cases[i]), expected[i]) << i;
    }
}

TEST(TextMatchTest, CharCountCountsCodePoints) {
    const struct {
        std::string text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"Größe", 5},
        {"日本", 2},
        {"𐐀x", 2},
        {"\xFF\xFE", 2},
        {"\xC3", 1},
        {"Standardausfuehrung", 19},
        {"Standardausführung", 18},
        {"Standard\xC3", 9},
        {"Standard\xE2\x84\xAAx", 10},
    };
    // A byte that belongs to no valid character counts as one: "Standard\xC3" gives 8 + 1 = 9. The
    // Kelvin sign in the last case is a valid sequence of three bytes and also counts as one, so 8
    // + 1 + 1 = 10.
    for (const auto& c : cases) {
        EXPECT_EQ(CharCount(c.text), c.count) << c.text;
    }
}

TEST(TextMatchTest, CaseFoldOfEveryAsciiByteInEveryPlaceOfAWord) {
    // Folding works on four or eight bytes at once; each byte must fold as on its own.
    for (std::size_t length = 1; length <= 17; ++length) {
        // Lengths up to 17 cover two blocks of eight bytes and one left over, with the byte under
        // test in each place of them.
        for (std::size_t at = 0; at < length; ++at) {
            for (int c = 0; c < 0x80; ++c) {
                // The surrounding "Q"s must all turn into "q", which also shows that the byte
                // under test does not disturb its neighbours when several are folded together.
                std::string text(length, 'Q');
                text[at] = static_cast<char>(c);
                std::string folded(length, 'q');
                folded[at] =
                    c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c);
                ASSERT_EQ(CaseFold(text), folded) << c << " at " << at << " of " << length;
            }
        }
    }
}

TEST(TextMatchTest, AppendCaseFoldKeepsWhatIsThere) {
    // The capital "T" must stay, which shows that the text already in the key is not folded again.
    // The two calls differ in kind: ten ASCII letters, more than one block of eight, and then a
    // text with a character beyond ASCII.
    std::string key = "T";
    AppendCaseFold(key, "ABCDEFGHIJ");
    AppendCaseFold(key, "Straße");
    EXPECT_EQ(key, "Tabcdefghijstrasse");
}

TEST(TextMatchTest, FoldedEqualIsEqualityOfTheFolds) {
    const struct {
        std::string a;
        std::string b;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"ART-10000000", "art-10000000", true},
        {"ART-10000000", "ART-10000001", false},  // difference in the last byte of a word
        {"ART-1000000X", "ART-1000000Y", false},
        {"Artikel 1 Standardausfuehrung", "ARTIKEL 1 STANDARDAUSFUEHRUNG", true},
        {"Artikel 1 Standardausfuehrung", "ARTIKEL 1 STANDARDAUSFUEHRUNx", false},
        {"ABC", "abc", true},
        {"ABC", "abd", false},
        {"ABCDE", "abcde", true},
        {"ABCDE", "abcdf", false},
        {"ABCDEFGH", "abcdefgh", true},
        {"ABCDEFGH", "abcdefgi", false},
        {"ABCDEFGHIJKLMNOP", "abcdefghijklmnop", true},
        {"ABCDEFGHIJKLMNOP", "abcdefghijklmnoq", false},
        {"abc", "abcd", false},
        {"@[`{", "@[`{", true},  // the neighbours of the letters do not fold
        {"@", "`", false},
        {"[", "{", false},
        {"Straße", "STRASSE", true},  // lengths differ, the folds do not
        {"\xE2\x84\xAA", "k", true},  // Kelvin sign
        {"\xC5\xBF", "S", true},      // long s
        {"ÄRGER", "ärger", true},
        {"ÄRGER", "arger", false},
        {"A\xFF", "a\xFF", true},
        {"A\xFF", "a\xFE", false},
        {std::string("a\0b", 3), std::string("A\0B", 3), true},
        {std::string("a\0b", 3), "a", false},
    };
    // Equality is checked in both directions and against the folds themselves, so a wrong entry in
    // the table shows up as well. Byte lengths cannot decide the matter early: the Kelvin sign has
    // three bytes and equals the single byte "k".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(FoldedEqual(c.a, c.b), c.equal);
        EXPECT_EQ(FoldedEqual(c.b, c.a), c.equal);
        EXPECT_EQ(CaseFold(c.a) == CaseFold(c.b), c.equal);
    }
}

TEST(TextMatchTest, FoldedEqualOfEveryAsciiPairInEveryPlaceOfAWord) {
    // The places lie at the end of a group of four (6, 3), at the end of a group of eight (10, 7),
    // behind it (10, 9) and inside a second one (16, 12), besides two short texts.
    const struct {
        std::size_t length, at;
    } places[] = {{1, 0}, {3, 1}, {6, 3}, {10, 7}, {10, 9}, {16, 12}};
    for (const auto& place : places) {
        for (int x = 0; x < 0x80; ++x) {
            for (int y = 0; y < 0x80; ++y) {
                // The filling differs in case, so a plain comparison of bytes cannot succeed and
                // the folding comparison has to do the work around the tested pair.
                std::string a(place.length, 'm'), b(place.length, 'M');
                a[place.at] = static_cast<char>(x);
                b[place.at] = static_cast<char>(y);
                // CaseFold supplies the expected answer here, so this test rests on the one that
                // checks it for single ASCII bytes. With 128 * 128 pairs in six places a table
                // would be out of reach.
                ASSERT_EQ(FoldedEqual(a, b), CaseFold(a) == CaseFold(b))
                    << x << " " << y << " at " << place.at << " of " << place.length;
            }
        }
    }
}

struct LikeCase {
    const char* text;
    const char* pattern;
    bool matches;
};

// GoogleTest finds this by the namespace of its argument, so it must stay beside LikeCase. Without
// it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const LikeCase& c, std::ostream* os) {
    *os << "\"" << c.text << "\" LIKE \"" << c.pattern << "\"";
}

class LikeMatchTest : public testing::TestWithParam<LikeCase> {};

TEST_P(LikeMatchTest, Matches) {
    const LikeCase& c = GetParam();
    EXPECT_EQ(LikeMatch(c.text, c.pattern), c.matches);
}

// Two rules meet here. Literal text is compared by its folds, so "%SS%" finds the sharp s in
// "Straße", while "_" counts characters of the unfolded text, so "Ma_" fits "Maß" and "Ma__" does
// not. "%abd" on "abcabd" needs a second start: the try at the first "a" fails at "c", the one at
// the fourth character succeeds.
INSTANTIATE_TEST_SUITE_P(
    TextMatchTest, LikeMatchTest,
    testing::Values(
        // plain text: equality without regard to case
        LikeCase{"Meier", "meier", true}, LikeCase{"Meier", "Meie", false}, LikeCase{"", "", true},
        LikeCase{"a", "", false}, LikeCase{"", "a", false},
        // "%" matches any run, also an empty one
        LikeCase{"", "%", true}, LikeCase{"Meier", "%", true}, LikeCase{"Meier", "M%", true},
        LikeCase{"Meier", "%R", true}, LikeCase{"Meier", "%ei%", true},
        LikeCase{"Meier", "Mei%er", true}, LikeCase{"Meier", "%x%", false},
        LikeCase{"Meier", "%%%", true}, LikeCase{"abcabd", "%abd", true},
        LikeCase{"mississippi", "%sip%", true}, LikeCase{"mississippi", "%iss%ppi", true},
        LikeCase{"mississippi", "m%s%s%s%s%i", true},
        LikeCase{"mississippi", "m%s%s%s%s%s%i", false},
        // "_" is exactly one character
        LikeCase{"Meier", "M_ier", true}, LikeCase{"Meier", "M__er", true},
        LikeCase{"Meier", "M_er", false}, LikeCase{"Meier", "_____", true},
        LikeCase{"Meier", "______", false}, LikeCase{"", "_", false},
        LikeCase{"Größe", "Gr__e", true}, LikeCase{"日本語", "_本_", true},
        LikeCase{"Maß", "Ma_", true},  // ß folds to "ss" but is still one character
        LikeCase{"Maß", "Ma__", false},
        // letter case by Unicode folding, so it agrees with "="
        LikeCase{"ÄRGER", "ärger", true}, LikeCase{"Straße", "STRASSE", true},
        LikeCase{"STRASSE", "straße", true}, LikeCase{"Straße", "%SS%", true},
        LikeCase{"ΣΊΣΥΦΟΣ", "σίσυφος", true}, LikeCase{"Москва", "%СКВ%", true},
        // everything else is literal
        LikeCase{"a*b", "a*b", true}, LikeCase{"axb", "a*b", false}, LikeCase{"a?b", "a?b", true},
        LikeCase{"axb", "a?b", false}, LikeCase{"[a]", "[a]", true}, LikeCase{"a", "[a]", false},
        LikeCase{"a#b", "a#b", true}, LikeCase{"a1b", "a#b", false},
        LikeCase{"50%", "50%", true},  // "%" stays a wildcard, matching the empty run
        // invalid bytes match only themselves
        LikeCase{"a\xFF"
                 "b",
                 "A\xFF"
                 "B",
                 true},
        LikeCase{"a\xFE"
                 "b",
                 "a\xFF"
                 "b",
                 false},
        LikeCase{"a\xFF"
                 "b",
                 "a_b", true}));

TEST(TextMatchTest, PathologicalPatternStaysFast) {
    // The text has no "b", so the first match must fail after ten "%a" groups that could be spread
    // over 20000 letters in countless ways. With "b" appended the same pattern matches, and both
    // calls share the time limit.
    const std::string text(20000, 'a');
    const std::string pattern = "%a%a%a%a%a%a%a%a%a%a%b";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LikeMatch(text, pattern));
    EXPECT_TRUE(LikeMatch(text + "b", pattern));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Backtracking over every "%" would take longer than the universe has.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

}  // namespace
}  // namespace feldwerk::data
