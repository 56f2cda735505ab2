// A list box: entries in the order added and at most one selected entry.
// Selecting (by code or by a person) runs Click when the selection changes;
// DblClick is run by the view, or by code through DoubleClick.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/forms/Control.h"

namespace feldwerk::forms {

class ListBox : public Control {
  public:
    using Control::Control;
    const std::vector<std::string>& Items() const noexcept { return items_; }
    std::size_t ListCount() const noexcept { return items_.size(); }
    void AddItem(std::string item) {
        items_.push_back(std::move(item));
        Notify();
    }
    void Clear() {
        if (items_.empty() && index_ == -1) return;
        items_.clear();
        index_ = -1;
        Notify();
    }
    // -1 when nothing is selected.
    int ListIndex() const noexcept { return index_; }
    void SetListIndex(int index) {
        if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
        if (Assign(index_, index) && Click) Click();
    }
    // The selected entry, "" when none.
    std::string Text() const { return index_ < 0 ? std::string() : items_[index_]; }
    // Selects the first entry equal to text; nothing when no entry is.
    void SetText(const std::string& text) {
        int found = -1;
        for (std::size_t i = 0; i < items_.size() && found < 0; ++i) {
            if (items_[i] == text) found = static_cast<int>(i);
        }
        SetListIndex(found);
    }
    void DoubleClick() {
        if (DblClick) DblClick();
    }

    std::function<void()> Click;
    std::function<void()> DblClick;

  private:
    std::vector<std::string> items_;
    int index_ = -1;
};

}  // namespace feldwerk::forms
