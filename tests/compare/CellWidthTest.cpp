/*
 * Checks the width of a value cell, which grows with the number of characters up to a given
 * maximum.
 */
#include "compare/CellWidth.h"

#include <gtest/gtest.h>

namespace feldwerk::compare {
namespace {

// One or two characters take 280 each, but three take 140 each, so "abc" (420) is narrower than
// "ab" (560). Ten would need 1400 and are cut to a maximum of 1000.
TEST(ValueCellWidthTest, FollowsTheTextLengthUpToTheMaximum) {
    const struct {
        const char* text;
        int max;
        int width;
    } cases[] = {
        {"", 5000, 0},
        {"a", 5000, 280},
        {"ab", 5000, 560},
        {"abc", 5000, 420},
        {"  ", 5000, 560},
        {"abcdefghij", 5000, 1400},
        {"abcdefghij", 1000, 1000},
        {"äöü", 5000, 420},  // characters, not bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueCellWidth(c.text, c.max), c.width) << c.text;
    }
}

}  // namespace
}  // namespace feldwerk::compare
