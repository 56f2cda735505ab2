/*
 * Checks the steps from raw file bytes to displayable lines: recognising UTF-8, decoding it or
 * Windows-1252, splitting into lines, and making control characters visible.
 */
#include "app/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace feldwerk::app {
namespace {

TEST(TextDecodingTest, RecognisesValidUtf8) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"\xC3\xA4", true},           // ä
        {"\xE2\x82\xAC", true},       // €
        {"\xF0\x9F\x98\x80", true},   // four bytes
        {"\xE4", false},              // ä in Windows-1252
        {"\xC3", false},              // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"ok\xC3\xA4\x80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextDecodingTest, DecodesWindows1252AndKeepsUtf8) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The literals are split before e because a hex escape takes in all hex digits that follow,
    // and e is one. Byte 0x81 has no character in Windows-1252 and becomes U+0081, in UTF-8 C2 81.
    const Case cases[] = {
        {"Gr\xF6\xDF"
         "e",
         "Größe"},
        {"\x80 \x84\x93\x9F", "€ „“Ÿ"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "Größe"},
        {"\xEF\xBB\xBFmit BOM", "mit BOM"},
        {"\x81", "\xC2\x81"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeFileText(c.bytes), c.text);
}

TEST(TextDecodingTest, SplitsAtEveryKindOfLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF counts as one end, so a\n\r\nb has a single empty line in the middle. An end closes a
    // line and opens none: \r\n alone gives one empty line, an empty text gives none.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines);
}

TEST(TextDecodingTest, ControlCharactersAreShownAsTheirCodes) {
    // The explicit length 3 keeps the text from ending at the embedded zero.
    const std::pair<std::string, std::string> cases[] = {
        {"Größe 1,5", "Größe 1,5"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1B[2J\r\n\t\x7F", "\\x1B[2J\\x0D\\x0A\\x09\\x7F"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(EscapeControls(text), shown);
}

}  // namespace
}  // namespace feldwerk::app
