// A button or a frame: a control that reacts to a click. Press runs the
// Click handler, whether a person clicked or code pressed it.
#pragma once

#include <functional>
#include <string>

#include "ui/forms/Control.h"

namespace feldwerk::forms {

class ClickableControl : public Control {
  public:
    using Control::Control;
    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) { Assign(caption_, std::move(caption)); }
    void Press() {
        if (Click) Click();
    }

    std::function<void()> Click;

  private:
    std::string caption_;
};

using CommandButton = ClickableControl;
using Frame = ClickableControl;

}  // namespace feldwerk::forms
