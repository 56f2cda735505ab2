/*
 * Shows the saved report in a list and prints it on request. ReportFile gives the path for both,
 * and each reads the file at that moment, so a printout can hold lines the list does not show.
 * Show loads the window when needed, Form_Load fills it and Unload empties it again.
 */
#include "ui/forms/frmBericht.h"

#include "app/MessageStyle.h"
#include "app/ProgramFolder.h"
#include "report/ReportText.h"
#include "ui/forms/Colour.h"

namespace feldwerk::forms {

frmBericht::frmBericht(const app::AppContext& context, app::Dialogs& dialogs,
                       report::Printer& printer, Navigation& navigation)
    : context_(context), dialogs_(dialogs), printer_(printer), navigation_(navigation) {
    Label1.SetCaption("Abweichungen innerhalb der ausgewählten Tabellen:");
    List1.SetToolTipText("zeigt die Abweichungen der ausgewählten Tabelle über zwei Datenbanken");
    drucken.SetCaption("&Drucken Bericht");
    schließen.SetCaption("&Schließen Bericht");
    hilfe.SetCaption("&Hilfe");
    drucken.Click = [this] { drucken_Click(); };
    schließen.Click = [this] { schließen_Click(); };
    hilfe.Click = [this] { hilfe_Click(); };
}

std::filesystem::path frmBericht::ReportFile() const {
    return report::ReportFilePath(context_.programFolder);
}

void frmBericht::Load() {
    if (Loaded()) return;
    // Marked as loaded before Form_Load, so a Load called again by an observer meanwhile returns
    // at once instead of filling the list twice.
    SetLoaded(true);
    Form_Load();
}

void frmBericht::Show(bool modal) {
    Load();
    SetVisible(true);
    // Without RunModal the window is still loaded on return; until it is unloaded, a later Show
    // keeps the old list and does not read the file.
    if (modal && RunModal) RunModal();
}

void frmBericht::Unload() {
    if (!Loaded()) return;
    // Hidden first, so an observer is not told of a window that is visible but no longer loaded.
    SetVisible(false);
    SetLoaded(false);
    List1.Clear();
}

void frmBericht::Form_Load() {
    backColor_ = colour::kLightCyan;
    helpFile = app::HelpBook(context_);
    SetCaption(navigation_.MainCaption());
    List1.Clear();
    // A missing file lists like an empty one: only the fixed lines.
    const auto fileLines =
        report::ReadReportLines(ReportFile()).value_or(std::vector<std::string>{});
    for (auto& line : report::ListLines(fileLines)) List1.AddItem(std::move(line));
    // Clear left the index at -1, so this selects the first line; in an empty list 0 is out of
    // range and the index stays -1.
    List1.SetListIndex(0);
}

void frmBericht::drucken_Click() {
    // Read again: the printout follows the file, not the list.
    const auto fileLines =
        report::ReadReportLines(ReportFile()).value_or(std::vector<std::string>{});
    // The PDF path goes along with every job, because only the outcome tells whether a printer or
    // the PDF was used.
    const auto outcome =
        printer_.PrintDocument(report::PrintLines(fileLines), report::ReportPdfPath(ReportFile()));
    const std::string title = context_.info.Title();
    switch (outcome.kind) {
        case report::PrintOutcome::Kind::Printer:
            dialogs_.MsgBox("Bericht wurde an Drucker gesendet!", app::kInformation, title);
            break;
        case report::PrintOutcome::Kind::Pdf: {
            const std::string pdf = outcome.pdfFile.string();
            dialogs_.MsgBox("Kein Drucker gefunden; der Bericht wurde als PDF gespeichert: " + pdf +
                                "\rNo printer found; the report was saved as PDF: " + pdf,
                            app::kInformation, title);
            break;
        }
        case report::PrintOutcome::Kind::Failed:
            dialogs_.MsgBox(
                "Bericht konnte nicht gedruckt werden / Report could not be "
                "printed: " +
                    outcome.error,
                app::kExclamation, title);
            break;
    }
}

void frmBericht::schließen_Click() {
    Unload();
}

void frmBericht::hilfe_Click() {
    navigation_.ShowHelp(helpFile);
}

}  // namespace feldwerk::forms
