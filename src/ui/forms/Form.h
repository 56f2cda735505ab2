// What every window model shares: its caption and whether it is loaded and
// shown. A view observes the form to mirror these.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace feldwerk::forms {

class Form {
  public:
    Form() = default;
    virtual ~Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) {
        if (caption_ == caption) return;
        caption_ = std::move(caption);
        Notify();
    }
    bool Loaded() const noexcept { return loaded_; }
    bool Visible() const noexcept { return visible_; }

    // Called after every change of caption, loaded or visible state.
    void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }

  protected:
    void SetLoaded(bool loaded) {
        if (loaded_ == loaded) return;
        loaded_ = loaded;
        Notify();
    }
    void SetVisible(bool visible) {
        if (visible_ == visible) return;
        visible_ = visible;
        Notify();
    }
    void Notify() const {
        if (observer_) observer_();
    }

  private:
    std::string caption_;
    bool loaded_ = false;
    bool visible_ = false;
    std::function<void()> observer_;
};

}  // namespace feldwerk::forms
