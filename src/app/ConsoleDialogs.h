// The dialogs port on the console, for batch runs and command-line answers:
// every message is written as "title: text" and every question is answered
// with its default button, so a run never waits for a person.
#pragma once

#include <ostream>

#include "app/Dialogs.h"

namespace feldwerk::app {

class ConsoleDialogs : public Dialogs {
  public:
    // out is not owned and must outlive this object.
    explicit ConsoleDialogs(std::ostream& out) : out_(out) {}

    // Writes the message (character 13 becomes a line break) and returns the
    // answer of the style's default button.
    int MsgBox(std::string_view prompt, int style, std::string_view title) override;
    int MsgBoxAt(std::string_view prompt, int style, std::string_view title, int x, int y) override;
    // Writes the prompt and answers with the empty text.
    std::string InputBox(std::string_view prompt, std::string_view title, bool masked) override;
    // Nobody can choose at the console: writes the prompt, returns -1.
    int ChooseItem(std::string_view prompt, std::string_view title,
                   const std::vector<std::string>& items) override;
    void DoEvents() override {}
    void SetMousePointer(int) override {}

  private:
    void Write(std::string_view prompt, std::string_view title);
    std::ostream& out_;
};

}  // namespace feldwerk::app
