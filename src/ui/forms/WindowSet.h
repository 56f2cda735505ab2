// The program's windows and the moves between them: owns every window model,
// wires each to the others once, and carries out what one window asks of
// another (Navigation). The windows road and the batch road build the same
// set; they differ only in the ports given to it.
#pragma once

#include <ostream>
#include <string>

#include "app/AppContext.h"
#include "app/CommittingDialogs.h"
#include "app/Dialogs.h"
#include "app/Fehlermeldungen.h"
#include "app/RegistryView.h"
#include "data/ado/Session.h"
#include "report/Printer.h"
#include "ui/forms/Help.h"
#include "ui/forms/Navigation.h"
#include "ui/forms/frmBericht.h"
#include "ui/forms/frmMain.h"
#include "ui/forms/frmSplash.h"
#include "ui/forms/frmSuchformular.h"
#include "ui/forms/frmTabellen.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {

// The implementations the windows work through. The references are not
// owned and must outlive the set.
struct WindowPorts {
    app::Dialogs& dialogs;
    report::Printer& printer;
    Help& help;
    app::RegistryView& registry;
    TextWidth textWidth;      // of the search window's result list
    int screenWidth = 15360;  // twips
    int screenHeight = 11520;
    std::ostream& summary;   // the batch runner's line per rule
    std::ostream& progress;  // progress of a batch run
};

class WindowSet final : public Navigation {
  public:
    // commandLine is the text after the program name. context and session
    // are not owned and must outlive the set.
    WindowSet(app::AppContext& context, data::Session& session, WindowPorts ports,
              std::string commandLine);

    // The dialogs every window uses: the given port, with what the two
    // connections wrote committed before each message or prompt.
    app::Dialogs& Dialogs() noexcept { return dialogs_; }

    std::string MainCaption() const override;
    std::string TableName() const override;
    void ShowTables() override;
    void ShowComparison() override;
    void OpenSearch() override;
    void ShowReport() override;
    bool OtherWindowsLoaded() const override;
    void UnloadLaterWindows() override;
    void ShowHelp(const std::filesystem::path& file) override;
    // Runs Batch.cfg through these windows (Batchverarbeitung).
    int RunBatch() override;

  private:
    // Declared before the windows, which are made with them.
    app::AppContext& context_;
    data::Session& session_;
    WindowPorts ports_;
    app::CommittingDialogs dialogs_;
    app::Fehlermeldungen errors_;

  public:
    frmMain main;
    frmTabellen tables;
    frmSuchformular search;
    frmVergleich comparison;
    frmBericht report;
    frmSplash splash;
};

}  // namespace feldwerk::forms
