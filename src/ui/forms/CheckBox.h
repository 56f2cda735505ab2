// A check box (value 0 off, 1 on) and an option button (true or false):
// setting the value by code runs the Click handler as a person's click does,
// but only when the value actually changes.
#pragma once

#include <functional>
#include <string>

#include "ui/forms/Control.h"

namespace feldwerk::forms {

class CheckBox : public Control {
  public:
    using Control::Control;
    int Value() const noexcept { return value_; }
    void SetValue(int value) {
        if (Assign(value_, value) && Click) Click();
    }
    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) { Assign(caption_, std::move(caption)); }

    std::function<void()> Click;

  private:
    int value_ = 0;
    std::string caption_;
};

class OptionButton : public Control {
  public:
    using Control::Control;
    bool Value() const noexcept { return value_; }
    // Click runs when the button becomes selected.
    void SetValue(bool value) {
        if (Assign(value_, value) && value_ && Click) Click();
    }
    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) { Assign(caption_, std::move(caption)); }

    std::function<void()> Click;

  private:
    bool value_ = false;
    std::string caption_;
};

}  // namespace feldwerk::forms
