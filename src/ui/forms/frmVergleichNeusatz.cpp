// The insertion of a missing target record: the auto-value fields first by
// an INSERT that keeps the import's values, then the other fields, then the
// check that the new record carries the import's auto values.
#include <string>

#include "app/MessageStyle.h"
#include "data/FieldInfo.h"
#include "data/ValueText.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

constexpr long kAutoNumber = 16;

bool IsAutoValue(data::Field& f) {
    return f.Type() == data::adtype::kGuid || f.Attributes() == kAutoNumber;
}

// Values of one field read from two engines may differ in kind only.
bool Differs(const data::Value& a, const data::Value& b, int type) {
    if (a.IsNull() || b.IsNull()) return false;
    try {
        return data::ConvertTo(a, type) != data::ConvertTo(b, type);
    } catch (const data::DataError&) {
        return a != b;
    }
}

}  // namespace

void frmVergleich::neudatensatz() {
    auto& import = s_.rsImport.GetFields();
    const std::size_t count = std::min(s_.rsZiel.GetFields().Count(), rows_.size());
    std::string columns;
    std::string values;
    int taking = 0;
    for (std::size_t i = 0; i < count; ++i) {
        data::Field& f = import.Item(i);
        if (!IsAutoValue(f) || Row(i).fldSchalter2.Value() != 0) continue;
        const data::Value v = f.GetValue();
        if (v.IsNull()) continue;
        if (taking > 0) {
            columns += ", ";
            values += ", ";
        }
        columns += "[" + f.Name() + "]";
        // The data layer binds each literal as a value; the text is never SQL.
        values += "'" + data::ToText(v) + "'";
        ++taking;
    }
    Neusatzsql = "Insert into [" + TableName() + "] (" + columns + ") VALUES (" + values + ");";

    data::Recordset& ziel = s_.rsZiel;
    if (taking == 0) {
        ziel.AddNew();
    } else {
        data::Recordset& neu = s_.rsNeusatz;
        if (neu.State() == data::kStateOpen) neu.Close();
        neu.SetSource(Neusatzsql);
        neu.Open(std::nullopt, &s_.conZiel, data::kOpenDynamic, data::kLockOptimistic, -1);
        zielsql();
        if (ziel.State() == data::kStateOpen) ziel.Close();
        ziel.SetSource(Zielabfrage);
        ziel.Open();
        if (ziel.Eof()) {
            // Writing the other fields now would fail half-way; the caller
            // rolls the INSERT back instead of leaving a record of auto values only.
            throw data::DataError(
                data::errc::kNoCurrentRecord,
                "Der eingefügte Satz wird über die Keyfelder nicht wiedergefunden; die Keyfelder "
                "müssen die Autowertfelder enthalten / the inserted entree is not found by the "
                "key fields; they must include the auto-value fields");
        }
    }
    auto& target = ziel.GetFields();
    for (std::size_t i = 0; i < count; ++i) {
        if (IsAutoValue(import.Item(i))) continue;
        const data::Value v = import.Item(i).GetValue();
        const bool take = !v.IsNull() && Row(i).fldSchalter2.Value() == 0;
        target.Item(i).SetValue(take ? v : data::Value::Null());
    }
    ziel.Update();
    s_.Abgeglichen += 1;
}

void frmVergleich::Neusatzpruefung() {
    if (s_.Autowertanzahl < 1) return;
    data::Recordset& neu = s_.rsNeusatz;
    if (neu.State() == data::kStateOpen) neu.Close();
    neu.SetSource(Zielabfrage);
    neu.Open(std::nullopt, &s_.conZiel, data::kOpenDynamic, data::kLockOptimistic, -1);
    // A record the key no longer finds cannot be confirmed either.
    bool failed = neu.Eof();
    auto& fields = neu.GetFields();
    auto& import = s_.rsImport.GetFields();
    for (std::size_t i = 0; !failed && i < fields.Count() && i < rows_.size(); ++i) {
        data::Field& f = fields.Item(i);
        if (!IsAutoValue(f) || Row(i).fldSchalter2.Value() != 0) continue;
        failed = Differs(f.GetValue(), import.Item(i).GetValue(), f.Type());
    }
    if (!failed) {
        neu.Close();
        return;
    }
    Abbruch = 1;
    inputs_.dialogs.MsgBox(
        "Fehler! Neu angefügter Satz im Autofeldwertbereich nicht identisch mit Original! "
        "Prüfung notwendig!\rError! New entree is different from Original! Proof it now!",
        app::kCritical, MainCaption());
}

}  // namespace feldwerk::forms
