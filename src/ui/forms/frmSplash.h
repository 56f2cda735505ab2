// The start-up window: its load runs the start-up sequence (data-access
// check, driver and data source, logon name, program folder, help file) and
// ends with the command-line dispatch. On an interactive start it waits for
// "Weiter", a click on the frame or a key, and then shows the main window.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "app/RegistryView.h"
#include "data/ado/Session.h"
#include "ui/forms/ClickableControl.h"
#include "ui/forms/Form.h"
#include "ui/forms/Image.h"
#include "ui/forms/Label.h"
#include "ui/forms/Navigation.h"
#include "ui/forms/TextBox.h"
#include "ui/forms/frmMain.h"

namespace feldwerk::forms {

// What the start-up sequence reaches outside the window. The references are
// not owned and must outlive the window.
struct StartupServices {
    app::Dialogs& dialogs;
    app::RegistryView& registry;
    // The data layer's version text; nullopt when it cannot be reached.
    std::function<std::optional<std::string>()> dataAccessVersion;
    // The logon name of the process owner; nullopt when the system has none.
    std::function<std::optional<std::string>()> systemLogon;
    // Makes a folder the current one.
    std::function<void(const std::filesystem::path&)> makeCurrentFolder;
};

class frmSplash : public Form {
  public:
    // commandLine is the text after the program name. context, session, main
    // and navigation (which runs the batch) are not owned and must outlive
    // the window.
    frmSplash(app::AppContext& context, data::Session& session, StartupServices services,
              frmMain& main, Navigation& navigation, std::string commandLine);

    // Loads the window: runs the start-up sequence. Returns only on an
    // interactive start; every other road throws ProgramExit.
    void Load();
    // Shows the loaded window (interactive start).
    void Show();

    // The command-line dispatch, the last step of loading.
    void batchverarbeitung();

    // Continue: each unloads the window, which shows the main window.
    void Command1_Click();
    void fraMainFrame_Click();
    void Form_KeyPress(int keyAscii);

    Frame fraMainFrame{"fraMainFrame"};
    Image KEMO_Logo{"KEMO_Logo"};
    Label Label1{"Label1"};
    Label lblProductName{"lblProductName"};
    Label lblVersion{"lblVersion"};
    Label lblPlatform{"lblPlatform"};
    Label Label2{"Label2"};
    TextBox Text1{"Text1"};
    CommandButton Command1{"Command1"};

  private:
    void Form_Load();
    void Unload();
    void Form_Unload();

    app::AppContext& context_;
    data::Session& session_;
    StartupServices services_;
    frmMain& main_;
    Navigation& navigation_;
    std::string commandLine_;
};

}  // namespace feldwerk::forms
