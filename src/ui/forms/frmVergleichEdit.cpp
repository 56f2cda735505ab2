// Editing import values in place: the check of all import cells when one
// loses the focus, the refusals, the question and the saving into the
// import database.
#include <algorithm>
#include <string>

#include "app/Fehlermeldungen.h"
#include "app/MessageStyle.h"
#include "compare/FieldClass.h"
#include "compare/TextLength.h"
#include "data/values/AsciiText.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueParse.h"
#include "data/values/ValueText.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

enum class Comparison { Equal, Differs, Null };

// A cell text against a stored value, as the original's variant comparison
// did: a text field compares texts, any other field the text converted to
// its type; a text that cannot be converted compares as the shown text. A
// cell still showing the value's own text is unchanged, although the text
// may hold less than the value (a date's milliseconds, a double's last
// digits): converting it back would change what is stored.
Comparison Compare(const std::string& text, const data::Value& v, int type) {
    if (v.IsNull()) return Comparison::Null;
    if (v.kind() == data::Value::Kind::Text) {
        return text == v.AsText() ? Comparison::Equal : Comparison::Differs;
    }
    if (text == data::ToText(v)) return Comparison::Equal;
    bool equal = false;
    try {
        equal = data::FromText(text, type) == data::ConvertTo(v, type);
    } catch (const data::DataError&) {
        equal = text == data::ToText(v);
    }
    return equal ? Comparison::Equal : Comparison::Differs;
}

bool StartsWithBlank(const std::string& text) {
    return !text.empty() && text.front() == ' ';
}

// The text as the format "dd.mm.yyyy" shows it: the date of a text that
// reads as one, the text itself otherwise.
std::string DayText(const std::string& text) {
    try {
        return data::ToText(data::FromText(text, data::adtype::kDBTimeStamp)).substr(0, 10);
    } catch (const data::DataError&) {
        return text;
    }
}

std::string DayText(const data::Value& v) {
    return v.IsNull() ? std::string() : data::ToText(v).substr(0, 10);
}

}  // namespace

void frmVergleich::fldFeld2_KeyPress(std::size_t i, int key) {
    if (key != 13 || rows_.empty()) return;
    const std::size_t count = s_.rsImport.GetFields().Count();
    const std::size_t next = i + 1 < count ? i + 1 : 0;
    if (FocusCell) {
        FocusCell(next);
    } else {
        fldFeld2_LostFocus(i);
    }
}

void frmVergleich::fldFeld2_LostFocus(std::size_t) {
    // A run's own moves must not be interrupted; a message box taking the
    // focus must not start a second check.
    if (running_ || editing_ || rows_.empty()) return;
    editing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{editing_};
    std::size_t saveField = 0;
    try {
        LostFocusChecked(saveField);
    } catch (const data::DataError& error) {
        try {
            EditError(error, saveField);
        } catch (const data::DataError& again) {
            ReportDataError(again);
        }
    }
}

void frmVergleich::LostFocusChecked(std::size_t& saveField) {
    data::Recordset& rs = s_.rsImport;
    auto& import = rs.GetFields();
    auto& ziel = s_.rsZiel.GetFields();
    const std::size_t count = std::min(import.Count(), rows_.size());
    auto refuse = [&](std::size_t i, const std::string& restored) {
        inputs_.dialogs.MsgBox("Diese Änderung ist nicht erlaubt / change is not allowed",
                               app::kCritical, MainCaption());
        // An emptied cell checked before stays pending only with a Yes.
        if (rs.EditPending()) rs.CancelUpdate();
        Row(i).fldFeld2.SetText(restored);
    };
    int changed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The codes of the target's field, which the row shows.
        const int type = ziel.Item(i).Type();
        const long attrib = ziel.Item(i).Attributes();
        if (compare::IsAutoValueField(type, attrib) || compare::IsLongBinaryField(type)) continue;
        const bool yesNo = type == data::adtype::kBoolean && attrib == compare::kNotNullableFixed;
        FieldRow& row = Row(i);
        data::Field& field = import.Item(i);
        const int adoType = field.Type();
        if (row.fldFeld2.Text().empty()) {
            row.fldFeld2.SetText(" ");
            if (type != data::adtype::kBoolean && attrib != compare::kNotNullableFixed) {
                if (RefuseReadOnly(s_.conImport, "Die Importdatenbank", "The import database")) {
                    row.fldFeld2.SetText(CellText(field.GetValue()));
                    return;
                }
                field.SetValue(data::Value::Null());
                changed = 1;
            } else {
                refuse(i, data::ToText(field.GetValue()));
                return;
            }
        }
        if (yesNo &&
            Compare(row.fldFeld2.Text(), field.GetValue(), adoType) == Comparison::Differs) {
            if (data::EqualIgnoringAsciiCase(row.fldFeld2.Text(), "WAHR")) {
                row.fldFeld2.SetText("True");
            }
            if (data::EqualIgnoringAsciiCase(row.fldFeld2.Text(), "FALSCH")) {
                row.fldFeld2.SetText("False");
            }
        }
        const std::string& text = row.fldFeld2.Text();
        if (type == data::adtype::kDBTimeStamp && attrib == compare::kNullableFixed) {
            const data::Value v = field.GetValue();
            if (DayText(text) != DayText(v) && compare::CharacterCount(text) < 8 &&
                !StartsWithBlank(text)) {
                refuse(i, v.IsNull() ? " " : data::ToText(v));
                return;
            }
        }
        const data::Value v = field.GetValue();
        if (Compare(text, v, adoType) == Comparison::Differs) changed = 1;
        if (v.IsNull() && !StartsWithBlank(text)) changed = 1;
    }
    if (changed != 1) return;

    bool save = false;
    if (RefuseReadOnly(s_.conImport, "Die Importdatenbank", "The import database")) {
        save = false;
    } else {
        save = inputs_.dialogs.MsgBox(
                   "Felder wurden geändert! In Importdatenbank speichern?\r"
                   "Fields where changed! Save changes in Importdatabase?",
                   app::kYesNo, MainCaption()) == app::kAnswerYes;
    }
    if (!save) {
        // Requery would write a pending edit first; No keeps the stored record.
        if (rs.EditPending()) rs.CancelUpdate();
        rs.Requery(-1);
        s_.Importposition = 1;
        Text2.SetText("1");
        feldinhalte();
        return;
    }

    WriteRecord(s_.conImport, rs, [&] {
        for (std::size_t j = 0; j < count; ++j) {
            data::Field& field = import.Item(j);
            const int type = s_.rsZiel.GetFields().Item(j).Type();
            if (compare::IsLongBinaryField(type) || compare::IsAutoValueField(field)) continue;
            saveField = j;
            const std::string& text = Row(j).fldFeld2.Text();
            if (compare::CharacterCount(text) < 3 && StartsWithBlank(text)) {
                field.SetValue(data::Value::Null());
            } else if (Compare(text, field.GetValue(), field.Type()) != Comparison::Equal) {
                field.SetValue(data::FromText(text, field.Type()));
            }
        }
        rs.Update();
    });
    s_.conImport.Commit();
    saveField = 0;
    rs.Requery(-1);
    s_.Importposition = 1;
    Text2.SetText("1");
    feldinhalte();
}

void frmVergleich::EditError(const data::DataError& error, std::size_t saveField) {
    data::Recordset& rs = s_.rsImport;
    // Nothing of a refused save stays behind, not even the fields before it.
    if (rs.EditPending()) rs.CancelUpdate();
    data::Field& field = rs.GetFields().Item(saveField);
    TextBox& cell = Row(saveField).fldFeld2;
    if (error.Number() == data::errc::kValueTooLong) {
        const std::string& name = field.Name();
        inputs_.dialogs.MsgBox("Feldinhalt von " + name + " übersteigt die zulässige Länge!\r" +
                                   "Content of Field " + name + " to long!",
                               app::kCritical, MainCaption());
        cell.SetText(CellText(field.GetValue()));
    } else {
        cell.SetText(CellText(field.GetValue()));
        inputs_.dialogs.MsgBox("Fehler # " + app::NumberWithSign(error.Number()) +
                                   " wurde ausgelöst von " + error.Source() + "\r" +
                                   error.Description(),
                               app::kOkOnly, "Fehler");
    }
    JumpToFirstImport();
}

void frmVergleich::JumpToFirstImport() {
    s_.Importposition = 1;
    s_.rsImport.MoveFirst();
    Text2.SetText("1");
    inputs_.dialogs.MsgBox(
        "Achtung: Es wird zum ersten Satz der Tabelle gesprungen!\r"
        "Attention: Programm will jump to the first recordset now!",
        app::kInformation, MainCaption());
}

}  // namespace feldwerk::forms
