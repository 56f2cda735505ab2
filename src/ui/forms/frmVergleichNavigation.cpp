// Moving through both tables: the record number boxes, the step buttons and
// the show-all buttons.
#include <cmath>
#include <string>

#include "app/Dialogs.h"
#include "data/ado/SatzzahlTabellen.h"
#include "data/values/ValueText.h"
#include "ui/forms/RecordNumber.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

// Moves rs from the remembered position to record n in one step, as the
// record-by-record walk would end: at ceil(n) going forward, floor(n) back.
void StepTo(data::Recordset& rs, double& position, double n) {
    // Position 3 and n 5.5 give target 6 and Move(3); position 3 and n 1.2 give target 1 and
    // Move(-2). An n equal to the position moves nothing. Callers limit n to the range from 1 to
    // the record count first, so rounding stays inside the table.
    double target = position;
    if (n > position) target = std::ceil(n);
    if (n < position) target = std::floor(n);
    if (target == position) return;
    rs.Move(static_cast<long>(target - position));
    position = target;
}

}  // namespace

void frmVergleich::Text1_Change() {
    data::Recordset& rs = s_.rsZiel;
    // With no target record there is nothing to move to. Unlike the two limiting branches below,
    // this one goes on to refill the rows.
    if (rs.Eof()) {
        s_.Zielposition = 1;
        Text1.SetText("1");
    } else {
        const double n = RecordNumberValue(Text1.Text());
        if (n < 1) {
            Text1.SetText("1");
            rs.MoveFirst();
            s_.Zielposition = 1;
            return;
        }
        // Counted afresh, because the limit check below compares against s_.Zielanzahl.
        data::SatzzahlZiel(s_, TableName());
        if (n > s_.Zielanzahl) {
            Text1.SetText(RecordNumberText(s_.Zielanzahl));
            rs.MoveLast();
            s_.Zielposition = s_.Zielanzahl;
            return;
        }
        StepTo(rs, s_.Zielposition, n);
    }
    // In automatic mode the rows are not refilled on a move.
    if (fldAuto.Value() == 0) {
        s_.Anzeige = 1;
        feldinhalte();
    }
}

void frmVergleich::Text2_Change() {
    data::Recordset& rs = s_.rsImport;
    const double n = RecordNumberValue(Text2.Text());
    if (n < 1) {
        Text2.SetText("1");
        rs.MoveFirst();
        s_.Importposition = 1;
        return;
    }
    // This side uses the stored import count and does not count again on each change.
    if (n > s_.Importanzahl) {
        Text2.SetText(RecordNumberText(s_.Importanzahl));
        rs.MoveLast();
        s_.Importposition = s_.Importanzahl;
        return;
    }
    StepTo(rs, s_.Importposition, n);
    // A run moving the import side does the target work itself.
    if (Vergleich_Start.Active() || Berichtslauf == 1) return;

    // The button copies between the two current records, so it must not stay on offer once the
    // import record has changed.
    cmdTransfer.SetVisible(false);
    fldAutomatikmodus.SetBackColor(colour::kYellow);
    fldAutomatikmodus.SetVisible(false);
    WhiteTargetCells();
    zielsql();
    // zielsql signals a stop through Abbruch. Only without it is the target looked up again for
    // the new import record; otherwise the window falls back to manual mode below.
    if (Abbruch != 1) {
        ZielRequery();
        Text1.SetText("0");
        return;
    }
    fldAuto.SetValue(0);
    Abbruchschalter.SetVisible(false);
    Berichtslauf = 0;
    Abbruch = 0;
    inputs_.dialogs.SetMousePointer(app::kPointerDefault);
    Text1.SetLocked(false);
    s_.Anzeige = 1;
    feldinhalte();
}

void frmVergleich::WhiteTargetCells() {
    for (auto& row : rows_) row->fldFeld.SetBackColor(colour::kWhite);
}

// Only the text changes here; the record is moved by the box's change handling, which also limits
// the number. Stepping back from 1 writes 0, which is put back to 1.
void frmVergleich::StepNumberBox(TextBox& box, double by) {
    fldAuto.SetValue(0);
    box.SetText(RecordNumberText(RecordNumberValue(box.Text()) + by));
    WhiteTargetCells();
}

void frmVergleich::Command1_Click() {
    StepNumberBox(Text1, -1);
}
void frmVergleich::Command2_Click() {
    StepNumberBox(Text1, 1);
}
void frmVergleich::Command3_Click() {
    StepNumberBox(Text2, -1);
}
void frmVergleich::Command4_Click() {
    StepNumberBox(Text2, 1);
}

void frmVergleich::Command5_Click() {
    data::Recordset& rs = s_.rsZiel;
    // An ADO recordset must be closed before its source can be changed.
    if (rs.State() == data::kStateOpen) rs.Close();
    rs.SetSource("Select * from [" + TableName() + "]");
    rs.Open(std::nullopt, &s_.conZiel, data::kOpenDynamic, data::kLockOptimistic, -1);
    data::SatzzahlZiel(s_, TableName());
    // An empty target table has no first record to move to.
    if (!rs.Eof()) rs.MoveFirst();
    // Set before the box, so that the change to "1" finds the position already reached and StepTo
    // does not move.
    s_.Zielposition = 1;
    Text1.SetLocked(false);
    Text1.SetText("1");
    s_.Anzeige = 1;
    feldinhalte();
}

// Also called at the start of a run when the import recordset does not hold the whole table.
void frmVergleich::Command6_Click() {
    data::Recordset& rs = s_.rsImport;
    if (rs.State() == data::kStateOpen) rs.Close();
    rs.SetSource("Select * from [" + TableName() + "]");
    rs.Open(std::nullopt, &s_.conImport, data::kOpenDynamic, data::kLockOptimistic, -1);
    data::SatzzahlImport(s_, TableName());
    if (!rs.Eof()) rs.MoveFirst();
    s_.Importposition = 1;
    Text2.SetText("1");
    s_.Anzeige = 1;
    feldinhalte();
}

}  // namespace feldwerk::forms
