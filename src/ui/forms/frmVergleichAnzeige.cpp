// The key match query, the display of the record pair and its difference check.
#include <vector>

#include "app/MessageStyle.h"
#include "compare/CellWidth.h"
#include "compare/FieldDifference.h"
#include "compare/KeyQuery.h"
#include "data/FieldInfo.h"
#include "data/SatzzahlTabellen.h"
#include "data/ValueText.h"
#include "ui/forms/ControlGeometry.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

std::string CellText(const data::Value& v) {
    return v.IsNull() ? "  " : data::ToText(v);
}

}  // namespace

void frmVergleich::zielsql() {
    Abbruch = 0;
    std::vector<compare::KeyEntry> keys;
    auto& import = s_.rsImport.GetFields();
    for (std::int32_t i = 0; i < Feldanzahl; ++i) {
        if (Row(i).fldSchalter.Value() != 1 || Row(i).fldSchalter2.Value() != 0) continue;
        data::Value value = import.Item(i).GetValue();
        if (value.IsNull()) continue;
        keys.push_back({import.Item(i).Name(), import.Item(i).Type(), std::move(value)});
        s_.Autowertfeld = keys.front().name;
    }
    if (!keys.empty()) {
        Zielabfrage = compare::KeyMatchQuery(TableName(), keys);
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
    auto& ziel = s_.rsZiel.GetFields();
    for (std::size_t i = 0; i < ziel.Count() && i < rows_.size(); ++i) {
        TextBox& cell = Row(i).fldFeld;
        if (s_.Zielanzahl == 0) {
            cell.SetText("  ");
            SetWidth(cell, 560);
            continue;
        }
        const std::string text = s_.rsZiel.Eof() ? "  " : CellText(ziel.Item(i).GetValue());
        cell.SetText(text);
        SetWidth(cell, compare::ValueCellWidth(text, BreiteFeld));
    }
    auto& import = s_.rsImport.GetFields();
    for (std::size_t i = 0; i < import.Count() && i < rows_.size(); ++i) {
        TextBox& cell = Row(i).fldFeld2;
        const std::string text = CellText(import.Item(i).GetValue());
        cell.SetText(text);
        SetWidth(cell, compare::ValueCellWidth(text, BreiteFeld2));
    }
}

void frmVergleich::Abweichungspruefung() {
    if (s_.Zielanzahl > 0) {
        auto& ziel = s_.rsZiel.GetFields();
        auto& import = s_.rsImport.GetFields();
        for (std::size_t i = 0; i < import.Count() && i < rows_.size(); ++i) {
            if (Row(i).fldSchalter2.Value() == 1) continue;
            data::Field& zielFeld = ziel.Item(i);
            data::Field& importFeld = import.Item(i);
            const int type = zielFeld.Type();
            const data::Value& target = zielFeld.ValueRef();
            const data::Value& value = importFeld.ValueRef();
            // The sizes of the values just read, as the fields' ActualSize gives them.
            const bool differs =
                compare::FieldDiffers(type, target, data::ActualSize(type, target), value,
                                      data::ActualSize(importFeld.Type(), value));
            if (!differs) {
                if (type != data::adtype::kLongVarBinary)
                    Row(i).fldFeld.SetBackColor(colour::kWhite);
                continue;
            }
            if (Berichtslauf == 0) {
                Abweichung = 1;
                Row(i).fldFeld.SetBackColor(colour::kRed);
            } else if (inputs_.report != nullptr) {
                inputs_.report->Abweichung(Text2.Text(), import.Item(i).Name(), type, target,
                                           value);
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
