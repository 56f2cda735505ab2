// The insertion of a missing target record: the auto-value fields first by
// an INSERT that keeps the import's values, then the other fields, then the
// check that the new record carries the import's auto values.
#include <string>

#include "app/MessageStyle.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueText.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

constexpr long kAutoNumber = 16;

bool IsAutoValue(data::Field& f) {
    return f.Type() == data::adtype::kGuid || f.Attributes() == kAutoNumber;
}

// A field of the target that may not be empty: an INSERT of the auto values
// alone would be refused, so it carries this field's value too. Binary
// values have no text for the statement.
bool MayNotBeEmpty(data::Field& target) {
    const int type = target.Type();
    return (target.Attributes() & (data::adattr::kIsNullable | data::adattr::kMayBeNull)) == 0 &&
           type != data::adtype::kVarBinary && type != data::adtype::kLongVarBinary;
}

// A text literal of the statement: in quotes, a quote inside written twice.
void AppendQuoted(std::string& out, const std::string& text) {
    out += '\'';
    for (const char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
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
    auto& fields = s_.rsZiel.GetFields();
    const std::size_t count = std::min(fields.Count(), rows_.size());
    const auto takesPart = [&](std::size_t i) {
        return IsAutoValue(import.Item(i)) && Row(i).fldSchalter2.Value() == 0 &&
               !import.Item(i).ValueRef().IsNull();
    };
    bool anyAutoValue = false;
    for (std::size_t i = 0; i < count && !anyAutoValue; ++i) anyAutoValue = takesPart(i);
    std::string columns;
    std::string values;
    int taking = 0;
    for (std::size_t i = 0; i < count; ++i) {
        data::Field& f = import.Item(i);
        const bool carried = anyAutoValue && !IsAutoValue(f) && MayNotBeEmpty(fields.Item(i)) &&
                             Row(i).fldSchalter2.Value() == 0 && !f.ValueRef().IsNull();
        if (!takesPart(i) && !carried) continue;
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += "[" + f.Name() + "]";
        // The data layer binds each literal as a value; the text is never SQL.
        AppendQuoted(values, data::ToText(f.ValueRef()));
        if (!carried) ++taking;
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
