// The report run of the comparison window: an automatic run over the whole
// import table that writes its findings to berichtstext.txt instead of
// changing anything, followed by the report window.
#include "app/Dialogs.h"
#include "app/MessageStyle.h"
#include "data/ado/SatzzahlTabellen.h"
#include "report/ReportFile.h"
#include "report/ReportText.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

void Reopen(data::Recordset& rs, data::Connection& connection, const std::string& table) {
    rs.Close();
    rs.SetSource("Select * from [" + table + "]");
    rs.Open(std::nullopt, &connection, data::kOpenDynamic, data::kLockOptimistic, -1);
}

}  // namespace

frmVergleich::ReportMode::ReportMode(frmVergleich& form, report::ReportSink& sink) : form_(form) {
    form_.Berichtslauf = 1;
    form_.report_ = &sink;
}

frmVergleich::ReportMode::~ReportMode() {
    form_.report_ = nullptr;
    form_.Berichtslauf = 0;
}

void frmVergleich::abweichungen_Click() {
    const std::string table = TableName();
    const auto file = report::ReportFilePath(inputs_.context.programFolder);
    // Whatever ends the run, the window writes to no file of this run
    // afterwards and is out of report mode; the file is opened below.
    report::ReportFile out;
    const ReportMode mode(*this, out);

    fldanfuegen.SetValue(1);
    fldAuto.SetValue(1);
    fldAutomatikmodus.SetBackColor(colour::kYellow);

    Reopen(s_.rsZiel, s_.conZiel, table);
    data::SatzzahlZiel(s_, table);
    Reopen(s_.rsImport, s_.conImport, table);
    data::SatzzahlImport(s_, table);
    s_.rsZiel.Requery(-1);
    s_.rsImport.Requery(-1);
    // An empty table has no first record to move to; the run ends at once.
    if (!s_.rsZiel.Eof()) s_.rsZiel.MoveFirst();
    if (!s_.rsImport.Eof()) s_.rsImport.MoveFirst();
    s_.Zielposition = 1;
    s_.Importposition = 1;
    Text1.SetText("1");
    Text2.SetText("1");

    const std::string title = MainCaption();
    if (!out.Open(file)) {
        inputs_.dialogs.MsgBox("Bericht kann nicht geschrieben werden: " + file.string() +
                                   "\rReport cannot be written: " + file.string(),
                               app::kExclamation, title);
        fldAuto.SetValue(0);
        fldanfuegen.SetValue(0);
        return;
    }
    Vergleich_Start.Press();
    const bool complete = out.Close();

    fldAuto.SetValue(0);
    fldanfuegen.SetValue(0);
    inputs_.dialogs.SetMousePointer(app::kPointerDefault);
    if (!complete) {
        // The window would list a report that lacks lines.
        inputs_.dialogs.MsgBox(
            "Bericht ist unvollständig, die Datei konnte nicht geschrieben "
            "werden: " +
                file.string() +
                "\rReport is incomplete, the file could not "
                "be written: " +
                file.string(),
            app::kExclamation, title);
        return;
    }
    if (Berichtslauf == 1) inputs_.navigation.ShowReport();
}

}  // namespace feldwerk::forms
