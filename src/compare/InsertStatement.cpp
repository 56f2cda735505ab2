/*
 * Builds the statement in two passes over the same fields. The first finds out whether a usable
 * auto value exists; only then does the second also carry the fields the target may not leave
 * empty. Without one, autoValues is 0 and sql has empty lists, so autoValues must be read first.
 */
#include "compare/InsertStatement.h"

#include "compare/FieldClass.h"
#include "data/values/ValueText.h"

namespace feldwerk::compare {
namespace {

// Either nullable bit lets a field be empty: 116 has both, 20 has neither.
bool TargetMayNotBeEmpty(const InsertField& f) {
    const long nullable = data::adattr::kIsNullable | data::adattr::kMayBeNull;
    return (f.targetAttributes & nullable) == 0 && f.targetType != data::adtype::kVarBinary &&
           f.targetType != data::adtype::kLongVarBinary;
}

bool IsAutoValue(const InsertField& f) {
    return IsAutoValueField(f.importType, f.importAttributes);
}

bool Given(const InsertField& f) {
    return !f.excluded && f.value != nullptr && !f.value->IsNull();
}

void AppendQuoted(std::string& out, const std::string& text) {
    out += '\'';
    for (const char c : text) {
        out += c;
        // The doubled quote keeps the literal open: O'Neil becomes 'O''Neil'.
        if (c == '\'') out += '\'';
    }
    out += '\'';
}

}  // namespace

InsertStatement BuildInsertStatement(std::string_view table, std::span<const InsertField> fields) {
    bool anyAutoValue = false;
    // Needs its own pass, since a required field may stand before the auto value in column order.
    for (const auto& f : fields) anyAutoValue = anyAutoValue || (IsAutoValue(f) && Given(f));
    InsertStatement statement;
    std::string columns;
    std::string values;
    for (const auto& f : fields) {
        if (!Given(f)) continue;
        const bool autoValue = IsAutoValue(f);
        const bool carried = anyAutoValue && !autoValue && TargetMayNotBeEmpty(f);
        if (!autoValue && !carried) continue;
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns.append("[").append(f.name).append("]");
        AppendQuoted(values, data::ToText(*f.value));
        if (autoValue) ++statement.autoValues;
    }
    statement.sql.append("Insert into [")
        .append(table)
        .append("] (")
        .append(columns)
        .append(") VALUES (")
        .append(values)
        .append(");");
    return statement;
}

}  // namespace feldwerk::compare
