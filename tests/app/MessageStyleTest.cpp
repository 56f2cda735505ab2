/*
 * Checks how DecodeStyle splits a message box style number into an icon, the possible answers, the
 * default answer and the foreground flag.
 */
#include "app/MessageStyle.h"

#include <gtest/gtest.h>

#include <vector>

namespace feldwerk::app {
namespace {

struct StyleCase {
    int style;
    MessageIcon icon;
    std::vector<int> answers;
    int defaultAnswer;
    bool foreground;
};

TEST(MessageStyleTest, StyleNumbersDecodeIntoTheirParts) {
    // The parts add up: in 4 + 32 + 256 the 4 gives the answers {6, 7}, the 32 the question icon,
    // and the 256 moves the default from the first answer to the second, so 7. With 3 + 48 + 512
    // the default is the third answer, 2.
    const StyleCase cases[] = {
        {0, MessageIcon::None, {1}, 1, false},
        {16, MessageIcon::Critical, {1}, 1, false},
        {17, MessageIcon::Critical, {1, 2}, 1, false},
        {64, MessageIcon::Information, {1}, 1, false},
        {65536, MessageIcon::None, {1}, 1, true},
        {65552, MessageIcon::Critical, {1}, 1, true},
        {4 + 32, MessageIcon::Question, {6, 7}, 6, false},
        {4 + 32 + 256, MessageIcon::Question, {6, 7}, 7, false},
        {3 + 48 + 512, MessageIcon::Exclamation, {6, 7, 2}, 2, false},
        {2, MessageIcon::None, {3, 4, 5}, 3, false},
        {5 + 256, MessageIcon::None, {4, 2}, 2, false},
        // A default button the set does not have falls back to the first.
        {1 + 512, MessageIcon::None, {1, 2}, 1, false},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeStyle(c.style);
        EXPECT_EQ(decoded.icon, c.icon) << c.style;
        EXPECT_EQ(decoded.answers, c.answers) << c.style;
        EXPECT_EQ(decoded.defaultAnswer, c.defaultAnswer) << c.style;
        EXPECT_EQ(decoded.foreground, c.foreground) << c.style;
    }
}

}  // namespace
}  // namespace feldwerk::app
