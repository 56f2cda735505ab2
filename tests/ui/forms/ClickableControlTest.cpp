/*
 * Pins down two rules of the form controls: a press runs the click handler set at that moment, and
 * the observer is called for changes, not for calls.
 */
#include "ui/forms/ClickableControl.h"

#include <gtest/gtest.h>

namespace feldwerk::forms {
namespace {

TEST(ClickableControlTest, PressRunsTheClickHandlerEveryTime) {
    CommandButton button("Command1");
    button.Press();  // without a handler: nothing happens
    int clicks = 0;
    button.Click = [&] { ++clicks; };
    button.Press();
    button.Press();
    EXPECT_EQ(clicks, 2);
}

TEST(ClickableControlTest, ObserverSeesEveryPropertyChange) {
    Frame frame("fraMainFrame");
    int mirrored = 0;
    frame.SetObserver([&] { ++mirrored; });
    frame.SetCaption("a");
    frame.SetCaption("a");
    frame.SetVisible(false);
    frame.SetEnabled(false);
    frame.Move(10, 20, 300, 400);
    frame.Move(10, 20, 300, 400);
    // Six calls but four changes: the repeated caption and the repeated position change nothing.
    EXPECT_EQ(mirrored, 4);
    EXPECT_EQ(frame.Width(), 300);
}

}  // namespace
}  // namespace feldwerk::forms
