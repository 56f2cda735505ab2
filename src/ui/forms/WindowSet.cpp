/*
 * Builds the windows around one set of shared services and turns each window's request into a call
 * on the window that answers it. The windows, the error handling and the batch runner are given
 * the committing dialogs_, not the raw port. RunBatch drives these same windows, so a batch run
 * works on their context and session.
 */
#include "ui/forms/WindowSet.h"

#include <system_error>

#include "app/LogonName.h"
#include "data/ado/Connection.h"
#include "ui/forms/Batchverarbeitung.h"

namespace feldwerk::forms {
namespace {

StartupServices Startup(app::Dialogs& dialogs, app::RegistryView& registry) {
    return StartupServices{
        dialogs,
        registry,
        [] { return std::optional<std::string>(data::DataLayerVersion()); },
        app::SystemLogonName,
        [](const std::filesystem::path& folder) {
            std::error_code ignored;  // a missing folder shows when its files are used
            std::filesystem::current_path(folder, ignored);
        },
    };
}

}  // namespace

// Members are built in the order the header declares them: ports_ before dialogs_, and both before
// the windows. The parameter ports is moved from at once, hence the reads from ports_ further
// down. The callbacks given to errors_ reach windows that do not exist yet, so they may run only
// after construction.
WindowSet::WindowSet(app::AppContext& context, data::Session& session, WindowPorts ports,
                     std::string commandLine)
    : context_(context),
      session_(session),
      ports_(std::move(ports)),
      dialogs_(ports_.dialogs, session),
      errors_(
          dialogs_, context, session, [this] { return MainCaption(); },
          [this] { UnloadLaterWindows(); }),
      main(context, dialogs_, session, *this),
      tables(context, session, dialogs_, main, *this,
             [this](const app::ErrorInfo& e) { errors_.Fehlerauswertung(e); }),
      search(context, session, dialogs_, main, *this, ports_.textWidth),
      comparison(VergleichInputs{session, context, dialogs_, *this, ports_.screenWidth,
                                 ports_.screenHeight, &ports_.progress}),
      report(context, dialogs_, ports_.printer, *this),
      splash(context, session, Startup(dialogs_, ports_.registry), main, *this,
             std::move(commandLine)) {}

std::string WindowSet::MainCaption() const {
    return main.Caption();
}

std::string WindowSet::TableName() const {
    return tables.List1.Text();
}

void WindowSet::ShowTables() {
    tables.Show();
}

void WindowSet::ShowComparison() {
    comparison.Show();
}

void WindowSet::OpenSearch() {
    search.Oeffnen();
}

void WindowSet::ShowReport() {
    report.Show(true);
}

bool WindowSet::OtherWindowsLoaded() const {
    return tables.Loaded() || search.Loaded() || comparison.Loaded();
}

// The comparison window goes first, before the table window it was opened from. The search and
// report windows are left alone.
void WindowSet::UnloadLaterWindows() {
    if (comparison.Loaded()) comparison.Unload();
    tables.Unload();
}

void WindowSet::ShowHelp(const std::filesystem::path& file) {
    ShowHelpFile(ports_.help, dialogs_, file, MainCaption());
}

int WindowSet::RunBatch() {
    Batchverarbeitung runner(context_, session_, dialogs_, *this, ports_.summary, ports_.progress);
    return runner.Batchlauf();
}

}  // namespace feldwerk::forms
