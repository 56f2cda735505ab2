// The main window, as far as start-up needs it: loaded on first reference,
// captioned with the program title, showing the logon name in Username.
// The database selection of this window arrives with its own work.
#pragma once

#include <filesystem>

#include "app/AppContext.h"
#include "ui/forms/Form.h"
#include "ui/forms/TextBox.h"

namespace feldwerk::forms {

class frmMain : public Form {
  public:
    // context is not owned and must outlive this object.
    explicit frmMain(const app::AppContext& context) : context_(context) {}

    // Loads the window once (Form_Load); later calls do nothing.
    void Load();
    // Loads when needed and shows the window.
    void Show();

    TextBox Username{"Username"};
    std::filesystem::path helpFile;  // the help file of CommonDialog1

  private:
    void Form_Load();
    const app::AppContext& context_;
};

}  // namespace feldwerk::forms
