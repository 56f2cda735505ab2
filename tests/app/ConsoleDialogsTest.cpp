/*
 * Checks dialogs that write to a stream and answer themselves, so nothing waits for a person. A
 * message becomes "title: text" and a line end, with \r turned into \n; an empty title takes its
 * colon with it.
 */
#include "app/ConsoleDialogs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace feldwerk::app {
namespace {

TEST(ConsoleDialogsTest, WritesTitleAndTextWithLineBreaks) {
    std::ostringstream out;
    ConsoleDialogs dialogs(out);
    dialogs.MsgBox("eins\rzwei\r\rdrei", 65536, "KEMO-Feldwerk Version: 1.2.3");
    dialogs.MsgBox("ohne Titel", 0, "");
    EXPECT_EQ(out.str(),
              "KEMO-Feldwerk Version: 1.2.3: eins\nzwei\n\ndrei\n"
              "ohne Titel\n");
}

TEST(ConsoleDialogsTest, AnswersWithTheDefaultButton) {
    struct Case {
        int style;
        int answer;
    };
    // The style is a sum whose 256 or 512 makes the second or third button the default: 4 + 32
    // answers 6 (Yes), 4 + 32 + 256 answers 7 (No).
    const Case cases[] = {{0, 1}, {17, 1}, {4 + 32, 6}, {4 + 32 + 256, 7}, {3 + 512, 2}};
    std::ostringstream out;
    ConsoleDialogs dialogs(out);
    for (const auto& c : cases) {
        EXPECT_EQ(dialogs.MsgBox("?", c.style, "t"), c.answer) << c.style;
        EXPECT_EQ(dialogs.MsgBoxAt("?", c.style, "t", 5, 90), c.answer) << c.style;
    }
}

TEST(ConsoleDialogsTest, PromptAnswersWithTheEmptyText) {
    std::ostringstream out;
    ConsoleDialogs dialogs(out);
    EXPECT_EQ(dialogs.InputBox("Passwort:", "Titel", true), "");
    EXPECT_EQ(out.str(), "Titel: Passwort:\n");
}

}  // namespace
}  // namespace feldwerk::app
