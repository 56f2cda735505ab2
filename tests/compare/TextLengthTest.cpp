#include "compare/TextLength.h"

#include <gtest/gtest.h>

namespace feldwerk::compare {
namespace {

TEST(CharacterCountTest, CountsCharactersNotBytes) {
    const struct {
        const char* text;
        std::size_t characters;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {" \xC3\xA4", 2},         // " ä"
        {"\xE2\x82\xAC", 1},      // "€", three bytes
        {"\xF0\x9D\x84\x9E", 1},  // a character beyond 16 bits, four bytes
        {"1.1.04\xC3\xA4", 7},    // eight bytes
        {"a\xFF"
         "b",
         3},  // a stray byte is one character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterCount(c.text), c.characters) << c.text;
    }
}

}  // namespace
}  // namespace feldwerk::compare
