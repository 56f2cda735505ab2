/*
 * Replays the rules of the batch file by filling and pressing the controls of the window models.
 * Batchlauf reads the file, hands each well-formed entry to RunRule, notes the numbers of rules
 * that did not finish and writes a summary line per rule. RunRule judges a press by whether the
 * next window is loaded afterwards, and unloads the windows before it returns. The number of
 * reconciled records travels through reconciled_, which RunRule fills near its end and Summary
 * prints and resets. A ProgramExit raised inside the rule loop is held only long enough to write
 * the summary, then passed on.
 */
#include "ui/forms/Batchverarbeitung.h"

#include <exception>

#include "app/MessageStyle.h"
#include "app/ProgramExit.h"
#include "app/SameDatabase.h"
#include "app/TextDecoding.h"
#include "batch/RuleFile.h"
#include "batch/SettingFiles.h"
#include "data/values/ValueText.h"
#include "ui/forms/KeyText.h"
#include "ui/forms/RecordNumber.h"

namespace feldwerk::forms {
namespace {

// Which record of the import table stopped the rule at the key check, and why.
std::string KeyFindingLine(int number, const std::string& table, const KeyFinding& finding) {
    std::string line = "Regel / Rule " + std::to_string(number) + ": " + table +
                       ", Importsatz / import record " + RecordNumberText(finding.importRecord) +
                       ", Schlüssel / key" + KeyText(finding.key);
    const std::string count = RecordNumberText(finding.count);
    switch (finding.kind) {
        case KeyFinding::Kind::NoImportRecord:
            line += ": findet keinen Satz der Importtabelle / finds no import record";
            break;
        case KeyFinding::Kind::SeveralImportRecords:
            line += ": " + count + " Sätze der Importtabelle / " + count + " import records";
            break;
        case KeyFinding::Kind::SeveralTargetRecords:
            line += ": " + count + " Sätze der Zieltabelle / " + count + " target records";
            break;
    }
    return line;
}

}  // namespace

Batchverarbeitung::Batchverarbeitung(const app::AppContext& context, data::Session& session,
                                     app::Dialogs& dialogs, WindowSet& windows,
                                     std::ostream& summary, std::ostream& progress)
    : context_(context),
      session_(session),
      dialogs_(dialogs),
      windows_(windows),
      summary_(summary),
      progress_(progress) {}

int Batchverarbeitung::Batchlauf() {
    // Set before the rule file is read and not reset by this class on any way out, so the session
    // keeps the mark after Batchlauf returns or throws.
    session_.Batchlauf = 1;
    const auto path = batch::RuleFilePath(context_.programFolder);
    app::FileReadFailure failure = app::FileReadFailure::None;
    const auto entries = batch::ReadRuleFile(path, &failure);
    if (!entries) {
        const std::string name = path.string();
        if (failure != app::FileReadFailure::Missing) {
            // The message says "not found" for all of these; the reason goes with it.
            progress_ << name << ": " << app::FileReadFailureText(failure, app::kRuleFileLimit)
                      << '\n';
        }
        dialogs_.MsgBox(name + " wurde nicht gefunden!\r" + name + " not found!", app::kOkOnly,
                        context_.info.productName);
        // Thrown ahead of the try block below: no rule has started, so there is nothing to
        // summarise.
        throw app::ProgramExit(app::kExitFatal);
    }

    int number = 0;
    // True only while RunRule is at work. The handlers below use it to tell a rule that was cut
    // off, which still needs its summary line, from a malformed line between two rules.
    bool inRule = false;
    try {
        for (const auto& entry : *entries) {
            // Entries are checked as they are reached. If the third one is malformed, rules 1 and
            // 2 have already run and have their summary lines.
            if (!entry.parsed.Ok()) {
                progress_ << path.filename().string() << ", Zeile / line " << entry.lineNumber
                          << ": " << batch::ShownRuleLine(entry.text) << '\n';
                ErrorInRuleFile();
            }
            // Counts entries, not lines of the file, so rule 1 is element 0 of the vector; the
            // handlers rely on this when they index with number - 1.
            ++number;
            inRule = true;
            const bool finished = RunRule(number, entry.parsed.rule);
            inRule = false;
            // A rule that stopped without an exception does not end the batch; the next one still
            // starts.
            if (!finished) unfinished_.push_back(number);
            Summary(number, entry.parsed.rule.table, finished);
        }
    } catch (const app::ProgramExit&) {
        if (inRule) {
            unfinished_.push_back(number);
            Summary(number, (*entries)[static_cast<std::size_t>(number - 1)].parsed.rule.table,
                    false);
        }
        ClosingLine();
        throw;
    } catch (const std::exception& e) {
        // The message box that follows has a fixed text, so the actual error is written to
        // progress.
        progress_ << e.what() << '\n';
        if (inRule) {
            unfinished_.push_back(number);
            Summary(number, (*entries)[static_cast<std::size_t>(number - 1)].parsed.rule.table,
                    false);
        }
        // ErrorInRuleFile leaves by a ProgramExit, and the handler above does not catch what is
        // thrown inside this one. The inner try gets the closing line out after the message.
        try {
            ErrorInRuleFile();
        } catch (const app::ProgramExit&) {
            ClosingLine();
            throw;
        }
    }

    // Reached only when the loop ran through. Unfinished rules do not suppress this message, an
    // exception does.
    if (batch::ReadBatchmodus(context_.programFolder)) {
        const std::string& product = context_.info.productName;
        dialogs_.MsgBox(product + " Batch-Modus beendet!\r" + product + " End of Batch-Modus",
                        app::kForeground, context_.info.Title());
    }
    ClosingLine();
    return unfinished_.empty() ? app::kExitNormal : app::kExitFatal;
}

// Press runs its Click handler before it returns, so the state of the next window can be tested on
// the following line. An early return leaves reconciled_ at 0, and the caller adds the number to
// unfinished_.
bool Batchverarbeitung::RunRule(int number, const batch::BatchRule& rule) {
    // A server database's text may hold its password, which nothing shows.
    const std::string target = batch::RulePathText(rule.targetPath);
    progress_ << "Regel / Rule " << number << ": " << rule.table << " (" << target << " <- "
              << batch::RulePathText(rule.importPath) << ")\n";
    frmMain& main = windows_.main;
    main.Load();
    main.Zieldatenbank.SetText(rule.targetPath);
    main.Importdatenbank.SetText(rule.importPath);
    // Any answer but Yes ends the whole batch, not just this rule, because the ProgramExit passes
    // through Batchlauf.
    if (app::SameDatabase(rule.targetPath, rule.importPath)) {
        const int answer = dialogs_.MsgBox(
            "Warnung! Ziel- und Importdatenbank sind identisch! Fortfahren?\r"
            "Danger! Target- and Importdatabase are the same! Continue?",
            app::kYesNo + app::kDefaultButton2 + app::kForeground, context_.info.Title());
        if (answer != app::kAnswerYes) {
            dialogs_.MsgBox("Programm beendet / Programm stopped", app::kForeground,
                            context_.info.Title());
            throw app::ProgramExit(app::kExitFatal);
        }
    }
    main.Tables.Press();

    frmTabellen& tables = windows_.tables;
    if (!tables.Loaded() || !tables.Listed()) {
        // The error translation has reported why the databases could not be listed.
        UnloadWindows();
        return false;
    }
    tables.List1.SetText(rule.table);
    // Reading the selection back shows whether the list took the name. The comparison is exact,
    // including upper and lower case.
    if (tables.List1.Text() != rule.table) {
        // Choosing would only complain that nothing is selected; name the table instead.
        dialogs_.MsgBox("Die Tabelle " + rule.table + " ist in der Zieldatenbank " + target +
                            " nicht vorhanden! Regel " + std::to_string(number) +
                            " wird übergangen.\rThe table " + rule.table +
                            " is not in the target database " + target + "! Rule " +
                            std::to_string(number) + " is skipped.",
                        app::kExclamation, main.Caption());
        UnloadWindows();
        return false;
    }
    tables.cmdAuswahl.Press();

    frmVergleich& comparison = windows_.comparison;
    if (!comparison.Loaded()) {
        // The table window has said why (different field counts).
        UnloadWindows();
        return false;
    }
    // There is no break, so each row with that caption is switched. SetValue runs the switch's
    // Click handler only when the value changes.
    for (const auto& name : rule.keyNames) {
        for (std::size_t k = 0; k < comparison.RowCount(); ++k) {
            if (comparison.Row(k).fldBez.Caption() == name) {
                comparison.Row(k).fldSchalter.SetValue(1);
            }
        }
    }
    for (const auto& name : rule.excludedNames) {
        for (std::size_t k = 0; k < comparison.RowCount(); ++k) {
            if (comparison.Row(k).fldBez.Caption() == name) {
                comparison.Row(k).fldSchalter2.SetValue(1);
            }
        }
    }
    // Must be set before the start is pressed: the handler runs inside Press, and the outcome is
    // read straight after it.
    comparison.fldAuto.SetValue(1);
    comparison.Vergleich_Start.Press();
    if (const auto& finding = comparison.LastKeyFinding()) {
        // The key check's message cannot name the record; a batch run has no navigation.
        progress_ << KeyFindingLine(number, rule.table, *finding) << '\n';
    }
    // Outcome and record count are taken before UnloadWindows, so that nothing here depends on
    // what is left after unloading.
    const bool finished = comparison.LastRunOutcome() == RunOutcome::Finished;
    reconciled_ = session_.Abgeglichen;
    UnloadWindows();
    return finished;
}

// Unloads in the reverse of the order in which a rule opens the windows. The comparison window is
// tested first because a rule can end before it was loaded.
void Batchverarbeitung::UnloadWindows() {
    if (windows_.comparison.Loaded()) windows_.comparison.Unload();
    windows_.tables.Unload();
    windows_.main.Unload();
}

// Must run once per rule: the reset keeps a rule skipped before its comparison from showing the
// count of the rule before it. The flush brings the line out before the next rule starts.
void Batchverarbeitung::Summary(int number, const std::string& table, bool finished) {
    summary_ << "Regel / Rule " << number << ": " << table << ", " << RecordNumberText(reconciled_)
             << " Sätze abgeglichen / records reconciled, "
             << (finished ? "beendet / finished" : "abgebrochen / stopped") << '\n';
    summary_.flush();
    reconciled_ = 0;
}

// With rules 2 and 5 unfinished the line ends in "2, 5"; with none it is left out altogether.
void Batchverarbeitung::ClosingLine() {
    if (unfinished_.empty()) return;
    summary_ << "Nicht beendete Regeln / Rules not finished:";
    for (std::size_t i = 0; i < unfinished_.size(); ++i) {
        summary_ << (i == 0 ? " " : ", ") << unfinished_[i];
    }
    summary_ << '\n';
    summary_.flush();
}

// Never returns, which keeps the loop in Batchlauf from running a rule whose line failed to parse.
void Batchverarbeitung::ErrorInRuleFile() {
    dialogs_.MsgBox("Fehler in Batchdatei / Error in Batchfile", app::kOkOnly,
                    context_.info.productName);
    throw app::ProgramExit(app::kExitFatal);
}

}  // namespace feldwerk::forms
