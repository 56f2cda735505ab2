#include "app/AsciiText.h"

#include <gtest/gtest.h>

namespace feldwerk::app {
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

}  // namespace
}  // namespace feldwerk::app
