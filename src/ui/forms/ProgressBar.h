// A progress bar: how far a long action has come, as a value between a
// minimum and a maximum. The window models set it; a view only shows it.
#pragma once

#include <algorithm>

#include "ui/forms/Control.h"

namespace feldwerk::forms {

class ProgressBar : public Control {
  public:
    using Control::Control;
    double Min() const noexcept { return min_; }
    double Max() const noexcept { return max_; }
    double Value() const noexcept { return value_; }
    // A maximum below the minimum is raised to it; the value is kept in range.
    void SetRange(double min, double max) {
        const bool a = Assign(min_, min);
        const bool b = Assign(max_, std::max(min, max));
        if (a || b) SetValue(value_);
    }
    // Clamped to the range.
    void SetValue(double value) { Assign(value_, std::clamp(value, min_, max_)); }

  private:
    double min_ = 0;
    double max_ = 100;
    double value_ = 0;
};

}  // namespace feldwerk::forms
