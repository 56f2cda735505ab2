// The dialogs port: every message box, input prompt, "let pending events be
// processed" and mouse pointer change goes through it, so that the window
// models run the same with Qt, on the console (batch) and under tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace feldwerk::app {

inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerHourglass = 11;

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // Shows a modal message (style numbers of MessageStyle.h; character 13 in
    // the prompt is a line break) and returns the answer of the pressed button.
    virtual int MsgBox(std::string_view prompt, int style, std::string_view title) = 0;
    // The same, with the box's top left corner at the given screen pixel.
    virtual int MsgBoxAt(std::string_view prompt, int style, std::string_view title, int x,
                         int y) = 0;
    // An input prompt; masked hides the typed characters. Returns the text
    // entered, or "" when the prompt is cancelled.
    virtual std::string InputBox(std::string_view prompt, std::string_view title, bool masked) = 0;
    // A choice of one entry of items. Returns its index, or -1 when the
    // choice is cancelled or nobody can choose.
    virtual int ChooseItem(std::string_view prompt, std::string_view title,
                           const std::vector<std::string>& items) = 0;
    // Lets pending window events be processed.
    virtual void DoEvents() = 0;
    // kPointerDefault or kPointerHourglass.
    virtual void SetMousePointer(int pointer) = 0;
};

}  // namespace feldwerk::app
