// Toolkit-free controls: value holders with the properties the windows use.
// A view registers an observer to mirror every change; the window model sets
// the handlers. A change made by code runs the control's handler at once, as
// a user's change does.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace feldwerk::forms {

class Control {
  public:
    explicit Control(std::string name) : name_(std::move(name)) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const noexcept { return name_; }
    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool visible) { Assign(visible_, visible); }
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled) { Assign(enabled_, enabled); }
    // Position and size in twips.
    int Left() const noexcept { return left_; }
    int Top() const noexcept { return top_; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    void Move(int left, int top, int width, int height);
    // Colours as 0xRRGGBB; kDefaultColour leaves the toolkit's own.
    static constexpr int kDefaultColour = -1;
    int BackColor() const noexcept { return backColor_; }
    void SetBackColor(int rgb) { Assign(backColor_, rgb); }
    int ForeColor() const noexcept { return foreColor_; }
    void SetForeColor(int rgb) { Assign(foreColor_, rgb); }
    const std::string& ToolTipText() const noexcept { return toolTip_; }
    void SetToolTipText(std::string text) { Assign(toolTip_, std::move(text)); }

    // Called after every change of a property (the view's mirror).
    void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }

  protected:
    void Notify() const {
        if (observer_) observer_();
    }
    template <typename T>
    bool Assign(T& field, T value) {
        if (field == value) return false;
        field = std::move(value);
        Notify();
        return true;
    }

  private:
    std::string name_;
    bool visible_ = true;
    bool enabled_ = true;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    int backColor_ = kDefaultColour;
    int foreColor_ = kDefaultColour;
    std::string toolTip_;
    std::function<void()> observer_;
};

inline void Control::Move(int left, int top, int width, int height) {
    if (left_ == left && top_ == top && width_ == width && height_ == height) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Notify();
}

}  // namespace feldwerk::forms
