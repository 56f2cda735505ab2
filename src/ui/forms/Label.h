// A label: a fixed text shown on a window.
#pragma once

#include <string>

#include "ui/forms/Control.h"

namespace feldwerk::forms {

class Label : public Control {
  public:
    using Control::Control;
    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) { Assign(caption_, std::move(caption)); }

  private:
    std::string caption_;
};

}  // namespace feldwerk::forms
