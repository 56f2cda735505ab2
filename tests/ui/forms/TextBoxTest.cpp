/*
 * Pins down when a text box reports changes to its Change handler and to its observer.
 */
#include "ui/forms/TextBox.h"

#include <gtest/gtest.h>

namespace feldwerk::forms {
namespace {

TEST(TextBoxTest, ChangeRunsOnlyWhenTheTextActuallyChanges) {
    TextBox box("Text2");
    std::vector<std::string> seen;
    int mirrored = 0;
    box.Change = [&] { seen.push_back(box.Text()); };
    box.SetObserver([&] { ++mirrored; });
    // Five calls make three changes: the second "1" and the second "" equal the current text and
    // notify nobody.
    for (const char* text : {"1", "1", "2", "", ""}) box.SetText(text);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", ""}));
    EXPECT_EQ(mirrored, 3);
    box.SetLocked(true);
    box.SetLocked(true);
    EXPECT_EQ(mirrored, 4);
    EXPECT_EQ(seen.size(), 3u) << "other properties run no change handling";
}

TEST(TextBoxTest, ChangeHandlerMaySetTheTextAgain) {
    TextBox box("Text1");
    box.Change = [&] {
        // The condition ends the nesting: once "1" is set, a further run does nothing.
        if (box.Text() == "0") box.SetText("1");
    };
    box.SetText("0");
    EXPECT_EQ(box.Text(), "1");
}

}  // namespace
}  // namespace feldwerk::forms
