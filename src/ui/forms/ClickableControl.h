// A button, a frame or a menu item: a control that reacts to a click. Press
// runs the Click handler, whether a person clicked or code pressed it; while
// the handler runs, the control knows who started it (the "active control").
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
    enum class Origin { Code, Person };
    // Runs Click. origin: a view passes Person for a real click.
    void Press(Origin origin = Origin::Code) {
        const Origin outer = origin_;
        const bool outerActive = active_;
        origin_ = origin;
        active_ = true;
        struct Restore {
            ClickableControl& c;
            Origin o;
            bool a;
            ~Restore() {
                c.origin_ = o;
                c.active_ = a;
            }
        } restore{*this, outer, outerActive};
        if (Click) Click();
    }
    // True while a Click started by a person's click on this control runs.
    bool ActiveByPerson() const noexcept { return active_ && origin_ == Origin::Person; }
    // True while any Click of this control runs, whoever started it.
    bool Active() const noexcept { return active_; }
    // Menu items only: a check mark.
    bool Checked() const noexcept { return checked_; }
    void SetChecked(bool checked) { Assign(checked_, checked); }

    std::function<void()> Click;

  private:
    std::string caption_;
    Origin origin_ = Origin::Code;
    bool active_ = false;
    bool checked_ = false;
};

using CommandButton = ClickableControl;
using Frame = ClickableControl;
using MenuItem = ClickableControl;

}  // namespace feldwerk::forms
