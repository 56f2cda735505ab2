// The batch runner: replays every rule of Batch.cfg unattended by driving
// the main, table and comparison window models as a user would, one rule
// after the other, and reports per rule whether its run reached the end of
// the import table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "batch/BatchRule.h"
#include "data/ado/Session.h"
#include "ui/forms/WindowSet.h"

namespace feldwerk::forms {

class Batchverarbeitung {
  public:
    // Each rule goes through the main, table and comparison window of
    // windows. summary receives one line per rule when it ends and the
    // closing line naming the rules that did not finish; progress the rule
    // being started. Nothing is owned; everything must outlive the runner.
    Batchverarbeitung(const app::AppContext& context, data::Session& session, app::Dialogs& dialogs,
                      WindowSet& windows, std::ostream& summary, std::ostream& progress);

    // Runs every rule in file order, then shows the final message when
    // Batchmodus.txt asks for it. Returns 0 when every rule's run reached the
    // end of its import table, 1 otherwise. Throws ProgramExit(1) after its
    // message when the rule file is missing, a rule line is malformed, an
    // error reaches the runner, or the identical-paths question is not
    // answered Yes; lets through the ProgramExit of a window's fatal message.
    // In each of those cases the summary of the rules run so far is written
    // first.
    int Batchlauf();

  private:
    // One rule through the three windows; true when its run reached the end
    // of the import table.
    bool RunRule(int number, const batch::BatchRule& rule);
    void Summary(int number, const std::string& table, bool finished);
    void ClosingLine();
    [[noreturn]] void ErrorInRuleFile();
    void UnloadWindows();

    const app::AppContext& context_;
    data::Session& session_;
    app::Dialogs& dialogs_;
    WindowSet& windows_;
    std::ostream& summary_;
    std::ostream& progress_;
    std::vector<int> unfinished_;
    double reconciled_ = 0;  // by the rule that ends next
};

}  // namespace feldwerk::forms
