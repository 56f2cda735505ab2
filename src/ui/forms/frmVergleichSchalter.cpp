// Row scrolling and the switches of the comparison window.
#include "app/MessageStyle.h"
#include "compare/FieldClass.h"
#include "ui/forms/ControlGeometry.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {

// Lays out the rows for scroll value p. With p = 3, rows 0 to 2 are hidden on the same spot,
// LabelScrollmodus takes the place of row 0, and row 3 comes directly below. The rows must be
// handled in ascending order, as each takes its place from the one before.
void frmVergleich::VScroll1_Change() {
    if (rows_.empty()) return;
    VScroll1.SetRange(VScroll1.Min(), Feldanzahl - 1);
    const int p = VScroll1.Value();
    FieldRow& first = Row(0);
    SetTop(LabelScrollmodus, first.fldAttrib.Top());
    for (Control* c : first.Controls()) c->SetVisible(p == 1);
    LabelScrollmodus.SetVisible(p != 1);

    for (std::size_t i = 1; i < rows_.size(); ++i) {
        FieldRow& row = Row(i);
        if (static_cast<int>(i) < VScroll1.Value()) {
            for (Control* c : row.Controls()) c->SetVisible(false);
            SetTop(row.fldAttrib, first.fldAttrib.Top());
            SetTop(row.fldType, first.fldType.Top());
            SetTop(row.fldSchalter, first.fldSchalter.Top());
            SetTop(row.fldBez, first.fldBez.Top());
            SetTop(row.fldSchalter2, first.fldSchalter.Top());
            SetTop(row.fldFeld, first.fldFeld.Top());
            SetTop(row.fldFeld2, first.fldFeld.Top());
            continue;
        }
        FieldRow& before = Row(i - 1);
        SetTop(row.fldAttrib, before.fldAttrib.Top() + before.fldAttrib.Height() + 30);
        SetTop(row.fldType, before.fldType.Top() + before.fldType.Height() + 30);
        SetTop(row.fldSchalter, row.fldType.Top());
        SetTop(row.fldSchalter2, row.fldType.Top());
        SetTop(row.fldBez, before.fldBez.Top() + before.fldBez.Height() + 30);
        // Both value boxes advance by the height of fldBez, not their own, which keeps them in
        // step with the label column: top 100 and height 300 give 430.
        SetTop(row.fldFeld, before.fldFeld.Top() + before.fldBez.Height() + 30);
        SetTop(row.fldFeld2, before.fldFeld2.Top() + before.fldBez.Height() + 30);
        for (Control* c : row.Controls()) c->SetVisible(true);
    }
}

void frmVergleich::fldSchalter_Click(std::size_t i) {
    // A changed key selection starts the count of reconciled records anew.
    s_.Abgeglichen = 0;
    if (!IsAutoValueField(i)) return;
    FieldRow& row = Row(i);
    // For auto-value fields the two switches are kept opposite: used as key means not left out,
    // and the reverse.
    row.fldSchalter2.SetValue(row.fldSchalter.Value() == 1 ? 0 : 1);
    Autowertfelderanzahl();
}

void frmVergleich::fldSchalter2_Click(std::size_t i) {
    FieldRow& row = Row(i);
    if (s_.Batchlauf == 0 && row.fldSchalter2.Value() == 1) {
        row.fldFeld.SetBackColor(colour::kWhite);
    }
    if (!IsAutoValueField(i)) return;
    const bool guid = compare::IsGuidField(s_.rsZiel.GetFields().Item(i).Type());
    // The hint concerns a GUID field whose fldSchalter2 was switched off, and is not shown in
    // automatic mode.
    if (guid && row.fldSchalter2.Value() == 0 && fldAuto.Value() == 0) {
        inputs_.dialogs.MsgBox(
            "Dieser Feldtyp sollte nicht zum Vergleich genutzt werden\r"
            "You should not use this field type to compare the database!",
            app::kInformation, MainCaption());
    }
    row.fldSchalter.SetValue(row.fldSchalter2.Value() == 1 ? 0 : 1);
}

void frmVergleich::Abbruchschalter_Click() {
    // Only sets the flag; RunLoop sees it after its next DoEvents and leaves through StopPath.
    Abbruch = 1;
}

void frmVergleich::hilfeaufrufen_Click() {
    inputs_.navigation.ShowHelp(helpFile);
}

}  // namespace feldwerk::forms
