// The report window: lists berichtstext.txt between a header and an end
// line, prints it (default printer, else a PDF beside the file) and shows
// the help. It keeps no state of its own; every load reads the file anew.
#pragma once

#include <filesystem>
#include <functional>

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "report/Printer.h"
#include "ui/forms/ClickableControl.h"
#include "ui/forms/Form.h"
#include "ui/forms/Label.h"
#include "ui/forms/ListBox.h"
#include "ui/forms/Navigation.h"

namespace feldwerk::forms {

class frmBericht : public Form {
  public:
    // Nothing is owned; everything must outlive the window.
    frmBericht(const app::AppContext& context, app::Dialogs& dialogs, report::Printer& printer,
               Navigation& navigation);

    // Loads the window (Form_Load) unless it is loaded.
    void Load();
    // Loads when needed and shows the window; modal waits in RunModal until
    // it is unloaded.
    void Show(bool modal);
    // Hides and unloads; the list is emptied.
    void Unload();

    // The menu items' handlers.
    void drucken_Click();
    void schließen_Click();
    void hilfe_Click();

    int BackColor() const noexcept { return backColor_; }
    // The report file the window lists and prints.
    std::filesystem::path ReportFile() const;

    // Set by a view: runs until the window is unloaded (its modal loop).
    // Unset without a display: a modal show then returns at once.
    std::function<void()> RunModal;

    Label Label1{"Label1"};
    ListBox List1{"List1"};
    MenuItem drucken{"drucken"};
    MenuItem schließen{"schließen"};
    MenuItem hilfe{"hilfe"};
    std::filesystem::path helpFile;  // the help file of CommonDialog1

  private:
    void Form_Load();

    const app::AppContext& context_;
    app::Dialogs& dialogs_;
    report::Printer& printer_;
    Navigation& navigation_;
    int backColor_ = -1;
};

}  // namespace feldwerk::forms
