// The key match query, the display of the record pair and its difference check.
#include <algorithm>
#include <vector>

#include "app/MessageStyle.h"
#include "compare/CellWidth.h"
#include "compare/FieldClass.h"
#include "compare/FieldDifference.h"
#include "compare/KeyQuery.h"
#include "data/ado/SatzzahlTabellen.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueText.h"
#include "ui/forms/ControlGeometry.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
void frmVergleich::zielsql() {
    Abbruch = 0;
    // The keys are read in place: nothing moves the import record while the text is built.
    keyViews_.clear();
    auto& import = s_.rsImport.GetFields();
    for (std::int32_t i = 0; i < Feldanzahl; ++i) {
        if (Row(i).fldSchalter.Value() != 1 || Row(i).fldSchalter2.Value() != 0) continue;
        data::Field& field = import.Item(i);
        const data::Value& value = field.ValueRef();
        if (value.IsNull()) continue;
        keyViews_.push_back({field.Name(), field.Type(), &value});
        if (keyViews_.size() == 1) s_.Autowertfeld = field.Name();
    }
    if (!keyViews_.empty()) {
        // Built aside, so that a refused key leaves the last query as it was.
        compare::WriteKeyMatchQuery(queryBuffer_, TableName(), keyViews_);
        keyViews_.clear();
        Zielabfrage.swap(queryBuffer_);
        return;
    }
    if (Vergleich_Start.ActiveByPerson() || Command3.ActiveByPerson() ||
        Command4.ActiveByPerson() || Berichtslauf == 1) {
        inputs_.dialogs.MsgBox(
            "Sie haben keine gültige Keyfeldauswahl getroffen!\r"
            "Dies kann auch daran liegen, dass ein Keyfeldinhalt leer ist\r"
            "oder vom Abgleich ausgeschlossen wurde!\r\r"
            "No or only empty key-fields are activated\r"
            "or the keyfields should all not be compared!",
            app::kForeground + app::kCritical, MainCaption());
    }
    Abbruch = 1;
}

void frmVergleich::ZielRequery() {
    data::Recordset& rs = s_.rsZiel;
    if (rs.State() == data::kStateOpen) rs.Close();
    rs.SetSource("");
    rs.SetSource(Zielabfrage);
    rs.SetActiveConnection(&s_.conZiel);
    rs.Open();
    rs.Requery(-1);
    s_.Zielposition = 1;
}

void frmVergleich::feldinhalte() {
    if (s_.Anzeige == 0) {
        fldAutomatikmodus.SetVisible(true);
        return;
    }
    data::SatzzahlZiel(s_, TableName());
    // A red mark says that a target value differs from the import value
    // beside it: showing another pair starts without the last pair's marks.
    bool otherPair = false;
    auto show = [&otherPair](TextBox& cell, std::string text, int width) {
        otherPair = otherPair || cell.Text() != text;
        cell.SetText(std::move(text));
        SetWidth(cell, width);
    };
    auto& ziel = s_.rsZiel.GetFields();
    for (std::size_t i = 0; i < ziel.Count() && i < rows_.size(); ++i) {
        TextBox& cell = Row(i).fldFeld;
        if (s_.Zielanzahl == 0) {
            show(cell, "  ", 560);
            continue;
        }
        const std::string text = s_.rsZiel.Eof() ? "  " : CellText(ziel.Item(i).GetValue());
        show(cell, text, compare::ValueCellWidth(text, BreiteFeld));
    }
    auto& import = s_.rsImport.GetFields();
    for (std::size_t i = 0; i < import.Count() && i < rows_.size(); ++i) {
        TextBox& cell = Row(i).fldFeld2;
        const std::string text = CellText(import.Item(i).GetValue());
        show(cell, text, compare::ValueCellWidth(text, BreiteFeld2));
    }
    if (otherPair) WhiteTargetCells();
}

void frmVergleich::Abweichungspruefung() {
    // Every check starts unmarked, so that no mark of another pair survives a
    // field this check skips (excluded, binary of equal size, no target).
    WhiteTargetCells();
    if (s_.Zielanzahl > 0) {
        auto& ziel = s_.rsZiel.GetFields();
        auto& import = s_.rsImport.GetFields();
        const std::size_t count = std::min(import.Count(), rows_.size());
        // Both records are taken whole at the first field compared, where the
        // fields would first be read.
        const std::vector<data::Value>* zielWerte = nullptr;
        const std::vector<data::Value>* importWerte = nullptr;
        bool taken = false;
        for (std::size_t i = 0; i < count; ++i) {
            FieldRow& row = *rows_[i];
            if (row.fldSchalter2.Value() == 1) continue;
            data::Field& zielFeld = ziel.Item(i);
            data::Field& importFeld = import.Item(i);
            const int type = zielFeld.Type();
            if (!taken) {
                zielWerte = s_.rsZiel.CurrentValues();
                importWerte = s_.rsImport.CurrentValues();
                taken = true;
            }
            const data::Value& target =
                zielWerte && i < zielWerte->size() ? (*zielWerte)[i] : zielFeld.ValueRef();
            const data::Value& value =
                importWerte && i < importWerte->size() ? (*importWerte)[i] : importFeld.ValueRef();
            // The values just read, with the sizes the fields' ActualSize gives them.
            if (!compare::FieldPairDiffers(type, target, importFeld.Type(), value)) continue;
            if (Berichtslauf == 0) {
                Abweichung = 1;
                row.fldFeld.SetBackColor(colour::kRed);
            } else if (report_ != nullptr) {
                report_->Abweichung(Text2.Text(), importFeld.Name(), type, target, value);
            }
        }
    }
    if (Abweichung != 1) {
        Weiter = 1;
        return;
    }
    if (fldAuto.Value() == 1) {
        cmdTransfer.Press();
        Abweichung = 0;
        return;
    }
    Abbruchschalter.SetVisible(false);
    cmdTransfer.SetVisible(false);
    const int answer = inputs_.dialogs.MsgBoxAt(
        "abweichende Felder rot hinterlegt, Satzabgleich durchführen / different fields have "
        "red background, make equal this record?",
        app::kForeground + app::kDefaultButton2 + app::kYesNoCancel, MainCaption(), 5, 90);
    if (answer == app::kAnswerYes) cmdTransfer.Press();
    Abweichung = 0;
    if (answer == app::kAnswerYes) {
        Weiter = 1;
        Abbruchschalter.SetVisible(true);
    } else if (answer == app::kAnswerNo) {
        Weiter = 1;
        Abbruchschalter.SetVisible(true);
    } else {
        Weiter = 0;
    }
}

void frmVergleich::Autowertfelderanzahl() {
    s_.Autowertanzahl = 0;
    for (std::int32_t i = 0; i < Zielfelder && i < Feldanzahl; ++i) {
        if (IsAutoValueField(i) && Row(i).fldSchalter2.Value() == 0) ++s_.Autowertanzahl;
    }
}

}  // namespace feldwerk::forms
