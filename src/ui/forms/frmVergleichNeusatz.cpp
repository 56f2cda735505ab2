// The insertion of a missing target record: the auto-value fields first by
// an INSERT that keeps the import's values, then the other fields, then the
// check that the new record carries the import's auto values.
#include <string>
#include <vector>

#include "app/MessageStyle.h"
#include "compare/FieldClass.h"
#include "compare/InsertStatement.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueParse.h"
#include "data/values/ValueText.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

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
    auto& fields = s_.rsZiel.GetFields();
    const std::size_t count = std::min(fields.Count(), rows_.size());
    std::vector<compare::InsertField> insertFields;
    insertFields.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        data::Field& from = import.Item(i);
        data::Field& to = fields.Item(i);
        insertFields.push_back({from.Name(), &from.ValueRef(), from.Type(), from.Attributes(),
                                to.Type(), to.Attributes(), Row(i).fldSchalter2.Value() != 0});
    }
    const auto insert = compare::BuildInsertStatement(TableName(), insertFields);
    Neusatzsql = insert.sql;

    data::Recordset& ziel = s_.rsZiel;
    if (insert.autoValues == 0) {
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
        if (compare::IsAutoValueField(import.Item(i))) continue;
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
        if (!compare::IsAutoValueField(f) || Row(i).fldSchalter2.Value() != 0) continue;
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
