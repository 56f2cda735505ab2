#include "ui/forms/frmMain.h"

namespace feldwerk::forms {

void frmMain::Load() {
    if (Loaded()) return;
    SetLoaded(true);
    Form_Load();
}

void frmMain::Show() {
    Load();
    SetVisible(true);
}

void frmMain::Form_Load() {
    SetCaption(context_.info.Title());
}

}  // namespace feldwerk::forms
