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
#include "ui/forms/frmMain.h"

namespace feldwerk::forms {

// What the report window reaches outside itself. The references are not
// owned and must outlive the window.
struct BerichtServices {
    app::Dialogs& dialogs;
    report::Printer& printer;
    // Opens the help file; a failure is ignored. May be empty.
    std::function<void(const std::filesystem::path&)> showHelp;
    // Runs until the window is unloaded (the Qt view's modal loop). Empty
    // without a display: a modal show then returns at once.
    std::function<void()> runModal;
};

class frmBericht : public Form {
  public:
    // context and main are not owned and must outlive the window.
    frmBericht(const app::AppContext& context, const frmMain& main, BerichtServices services);

    // Loads the window (Form_Load) unless it is loaded.
    void Load();
    // Loads when needed and shows the window; modal waits in runModal until
    // it is unloaded.
    void Show(bool modal);
    // Hides and unloads; the list is emptied.
    void Unload();

    // The menu items' handlers.
    void drucken_Click();
    void schliessen_Click();
    void hilfe_Click();

    int BackColor() const noexcept { return backColor_; }
    // The report file the window lists and prints.
    std::filesystem::path ReportFile() const;

    Label Label1{"Label1"};
    ListBox List1{"List1"};
    MenuItem drucken{"drucken"};
    MenuItem schliessen{"schließen"};
    MenuItem hilfe{"hilfe"};
    std::filesystem::path helpFile;  // the help file of CommonDialog1

  private:
    void Form_Load();

    const app::AppContext& context_;
    const frmMain& main_;
    BerichtServices services_;
    int backColor_ = -1;
};

}  // namespace feldwerk::forms
