/*
 * Runs the start-up sequence when the window loads and fills the shared context, the session and
 * the main window on the way. Form_Load puts the command-line dispatch last, so whatever it starts
 * finds the logon name, current folder and help file already set. The dispatch either returns, on
 * an interactive start, or leaves through a thrown ProgramExit. After an interactive start the
 * button, frame and key handlers all go through Unload, which brings up the main window.
 */
#include "ui/forms/frmSplash.h"

#include "app/CommandLine.h"
#include "app/DataAccessCheck.h"
#include "app/LogonName.h"
#include "app/MessageStyle.h"
#include "app/OdbcSetup.h"
#include "app/PlatformName.h"
#include "app/ProgramExit.h"
#include "app/ProgramFolder.h"

namespace feldwerk::forms {

frmSplash::frmSplash(app::AppContext& context, data::Session& session, StartupServices services,
                     frmMain& main, Navigation& navigation, std::string commandLine)
    : context_(context),
      session_(session),
      services_(std::move(services)),
      main_(main),
      navigation_(navigation),
      commandLine_(std::move(commandLine)) {
    KEMO_Logo.SetPicture("logo");
    Label1.SetCaption("Programmname:");
    // The system it runs on, not the one the window was first drawn for.
    lblPlatform.SetCaption("Plattform: " + app::PlatformName());
    Label2.SetCaption("Mdac Version");
    Text1.SetLocked(true);
    Command1.SetCaption("Weiter");
    Command1.Click = [this] { Command1_Click(); };
    fraMainFrame.Click = [this] { fraMainFrame_Click(); };
}

// The flag is set before Form_Load runs, so a second call returns at once, even from inside the
// sequence. When the sequence throws ProgramExit, the window stays marked as loaded.
void frmSplash::Load() {
    if (Loaded()) return;
    SetLoaded(true);
    Form_Load();
}

void frmSplash::Show() {
    Load();
    SetVisible(true);
}

void frmSplash::Form_Load() {
    auto& dialogs = services_.dialogs;
    const std::string& defaultTitle = context_.info.productName;

    const auto dataAccess =
        app::CheckDataAccess(dialogs, context_.info.productName, services_.dataAccessVersion);
    Label2.SetCaption(dataAccess.label2);

    app::SetUpDataSource(dialogs, services_.registry, defaultTitle);

    // The first reference to the main window loads it, so its caption is
    // there for the fallback's message.
    const auto systemName = services_.systemLogon ? services_.systemLogon() : std::nullopt;
    main_.Load();
    // The callback only hands back the name fetched above, nullopt included. The Username box is
    // filled after the main window's load, so that load cannot overwrite it.
    const auto logon = app::DetermineLogon(
        dialogs, services_.registry, [&] { return systemName; }, main_.Caption());
    session_.Anmeldename = logon.anmeldename;
    main_.Username.SetText(logon.usernameText);

    if (services_.makeCurrentFolder) services_.makeCurrentFolder(context_.programFolder);
    SetCaption(main_.Caption());
    lblProductName.SetCaption(context_.info.productName);
    lblVersion.SetCaption(context_.info.VersionText());
    Text1.SetText(context_.info.comments);

    if (services_.makeCurrentFolder) services_.makeCurrentFolder(context_.programFolder);
    context_.helpFile = app::FindDeliveredFile(context_, app::kHelpBook);
    main_.helpFile = context_.helpFile;

    // Must stay last: on a batch, usage or invalid start it throws, and no later step would run.
    batchverarbeitung();
}

void frmSplash::batchverarbeitung() {
    session_.Befehlszeile = commandLine_;
    const std::string title = context_.info.Title();
    switch (app::ClassifyCommandLine(session_.Befehlszeile)) {
        case app::CommandKind::Interactive:
            return;
        case app::CommandKind::Batch:
            // The batch result becomes the exit code. The throw unwinds through Load, so Show
            // never reaches its SetVisible.
            throw app::ProgramExit(navigation_.RunBatch());
        case app::CommandKind::Usage:
            services_.dialogs.MsgBox(app::UsageText(), app::kForeground, title);
            throw app::ProgramExit(app::kExitNormal);
        case app::CommandKind::Invalid:
            services_.dialogs.MsgBox(app::InvalidArgumentText(session_.Befehlszeile),
                                     app::kForeground, title);
            throw app::ProgramExit(app::kExitInvalidArgument);
    }
}

void frmSplash::Command1_Click() {
    Unload();
}

void frmSplash::fraMainFrame_Click() {
    Unload();
}

void frmSplash::Form_KeyPress(int) {
    Unload();
}

// Loaded is cleared before Form_Unload, so a further click or key press ends at the guard and does
// not show the main window again.
void frmSplash::Unload() {
    if (!Loaded()) return;
    SetVisible(false);
    SetLoaded(false);
    Form_Unload();
}

void frmSplash::Form_Unload() {
    main_.Show();
}

}  // namespace feldwerk::forms
