// Moving one edge of a control while keeping the others, in twips.
#pragma once

#include "ui/forms/Control.h"

namespace feldwerk::forms {

inline void SetTop(Control& c, int top) {
    c.Move(c.Left(), top, c.Width(), c.Height());
}

inline void SetWidth(Control& c, int width) {
    c.Move(c.Left(), c.Top(), width, c.Height());
}

}  // namespace feldwerk::forms
