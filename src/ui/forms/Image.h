// A picture on a window, named by the view's resource for it.
#pragma once

#include <string>

#include "ui/forms/Control.h"

namespace feldwerk::forms {

class Image : public Control {
  public:
    using Control::Control;
    const std::string& Picture() const noexcept { return picture_; }
    void SetPicture(std::string picture) { Assign(picture_, std::move(picture)); }

  private:
    std::string picture_;
};

}  // namespace feldwerk::forms
