// A text box: an editable text; its Change handler runs whenever the text
// actually changes, by a person or by code.
#pragma once

#include <functional>
#include <string>

#include "ui/forms/Control.h"

namespace feldwerk::forms {

class TextBox : public Control {
  public:
    using Control::Control;
    const std::string& Text() const noexcept { return text_; }
    void SetText(std::string text) {
        if (Assign(text_, std::move(text)) && Change) Change();
    }
    bool Locked() const noexcept { return locked_; }
    void SetLocked(bool locked) { Assign(locked_, locked); }

    std::function<void()> Change;

  private:
    std::string text_;
    bool locked_ = false;
};

}  // namespace feldwerk::forms
