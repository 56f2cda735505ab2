// A scroll bar: a value between Min and Max; setting it (by code or by a
// person) runs Change when the value actually changes. Values outside the
// range are clamped to it.
#pragma once

#include <algorithm>
#include <functional>

#include "ui/forms/Control.h"

namespace feldwerk::forms {

class ScrollBar : public Control {
  public:
    using Control::Control;
    int Min() const noexcept { return min_; }
    int Max() const noexcept { return max_; }
    int Value() const noexcept { return value_; }
    int SmallChange() const noexcept { return small_; }
    int LargeChange() const noexcept { return large_; }
    void SetRange(int min, int max) {
        min_ = min;
        max_ = std::max(min, max);
        Notify();
        SetValue(value_);
    }
    void SetSmallChange(int n) { Assign(small_, n); }
    void SetLargeChange(int n) { Assign(large_, n); }
    void SetValue(int value) {
        if (Assign(value_, std::clamp(value, min_, max_)) && Change) Change();
    }

    std::function<void()> Change;

  private:
    int min_ = 0;
    int max_ = 32767;
    int value_ = 0;
    int small_ = 1;
    int large_ = 1;
};

}  // namespace feldwerk::forms
