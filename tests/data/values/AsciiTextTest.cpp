/*
 * Checks byte-wise text helpers against tables of cases: a comparison that lets ASCII letters
 * match in either case, the test for pure ASCII, and the length of the leading ASCII run. Bytes
 * from 0x80 up are compared as they stand, whether they come from UTF-8 or from a single-byte
 * character set. The tests share no state, and each failure prints the text it concerns.
 */
#include "data/values/AsciiText.h"

#include <gtest/gtest.h>

namespace feldwerk::data {
namespace {

TEST(AsciiTextTest, LettersCompareWithoutTheirCaseOtherBytesAsTheyAre) {
    const struct Case {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"ODBC.INI", "odbc.ini", true},
        {"Pwd", "PWD", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"a-b", "a_b", false},
        // Outside ASCII nothing is a letter: "Ä" and "ä" differ, as do their bytes.
        {"\xC3\x84", "\xC3\xA4", false},
        {"\xC4", "\xE4", false},
        {"\xC3\xA4x", "\xC3\xA4X", true},
        // '@' and '`' lie next to the capitals and the small letters, and are neither.
        {"@", "`", false},
        {"[", "{", false},
    };
    // "@" and "`" are 0x40 and 0x60, and so differ in bit 0x20 just as "A" and "a" do. A
    // comparison that merely ignored that bit would call them equal.
    for (const auto& c : cases) {
        EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

TEST(AsciiTextTest, AsciiIsEveryByteBelow0x80) {
    const std::pair<std::string_view, bool> cases[] = {
        {"", true},      {"Batch.cfg\r\n", true}, {"\x7F", true},
        {"\x80", false}, {"K\xC3\xB6ln", false},  {"K\xF6ln", false},
    };
    for (const auto& [text, ascii] : cases) EXPECT_EQ(IsAscii(text), ascii) << text;
}

TEST(AsciiTextTest, EqualIgnoringAsciiCaseFoldsOnlyAsciiLetters) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Select * from", "sELECT * FROM", true},
        {"Select * from", "Select + from", false},
        {"Select * from", "Select * fro", false},
        {"Größe über alles", "gRößE üBER ALLES", true},  // beyond ASCII: bytes as they are
        {"Größe", "GRÖSSE", false},
        {"\xC3\xA4"
         "bc",
         "\xC3\xA4"
         "BC",
         true},
        {"\xC3\xA4", "\xC3\x84", false},  // ä and Ä differ here
        {"@[`{", "`{@[", false},          // neighbours of the letters are no letters
        {"", "", true},
    };
    // "Größe" and "GRÖSSE" both take seven bytes, so their lengths do not settle it; they first
    // differ in the second byte of the umlaut, 0xB6 against 0x96.
    for (const auto& c : cases) {
        EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

TEST(AsciiTextTest, AsciiPrefixLengthStopsAtTheFirstHighByte) {
    const struct {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"abcdefgh", 8},
        {"abcdefghijklmnopq", 17},
        {"ab\xFF", 2},
        {"abc\xFF", 3},
        {"\xFF"
         "bcd",
         0},
        {"abcde\xFF", 5},
        {"abcdefg\xC3\xA4", 7},
        {"abcdefgh\xC3\xA4", 8},
        {"abcdefghi\xFF", 9},
        {"\xFF"
         "abcdefghi",
         0},
    };
    // The high byte sits before, on and after the fourth and eighth place, so a scan that reads
    // several bytes at once must still report the exact byte.
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiPrefixLength(c.text), c.length) << c.text;
    }
}

}  // namespace
}  // namespace feldwerk::data
