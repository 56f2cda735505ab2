#include "compare/KeyQuery.h"

#include <cstdio>

#include "data/DateTime.h"
#include "data/FieldInfo.h"
#include "data/ValueText.h"

namespace feldwerk::compare {
namespace {

using data::Value;

// Digits with an optional sign: the only text of a text field that may stand
// unquoted (the data layer converts it to the column's type). A comma
// number is no valid SQL, so it stays a quoted text.
bool IsPlainInteger(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

std::string Quoted(std::string_view name, std::string_view value) {
    return "(([" + std::string(name) + "]) = '" + std::string(value) + "')";
}

}  // namespace

std::string PrepareWildcards(std::string_view text, bool& wildcard) {
    std::string out(text);
    wildcard = false;
    // "°" is C2 B0 in UTF-8; a text without these bytes has nothing to replace.
    if (text.find_first_of("'^[\xC2") == std::string_view::npos) return out;
    for (std::string_view from : {"'", "^", "[", "°"}) {
        for (auto pos = out.find(from); pos != std::string::npos; pos = out.find(from, pos + 1)) {
            out.replace(pos, from.size(), "%");
            wildcard = true;
        }
    }
    return out;
}

std::string KeyDateText(const Value& value) {
    const Value date = value.kind() == Value::Kind::Date
                           ? value
                           : data::ConvertTo(value, data::adtype::kDBTimeStamp);
    const data::CivilTime t = data::CivilFromDate(date.AsDate());
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year,
                  t.hour, t.minute, t.second);
    return buffer;
}

std::string KeyCondition(const KeyEntry& entry) {
    const std::string& name = entry.name;
    bool wildcard = false;
    const std::string text = PrepareWildcards(data::ToText(entry.value), wildcard);
    switch (entry.type) {
        case data::adtype::kVarChar:
            return "[" + name + (wildcard ? "] LIKE '" : "] = '") + text + "'";
        case data::adtype::kBoolean:
            return "[" + name + (text == "Falsch" ? "] = 0" : "] = -1");
        case data::adtype::kDBTimeStamp:
            return "[" + name + "] = #" + KeyDateText(entry.value) + "#";
        case data::adtype::kInteger:
            if (entry.value.IsNumber()) {
                return "((([" + name + "]) = " + data::SqlNumberText(entry.value) + "))";
            }
            if (IsPlainInteger(text)) return "((([" + name + "]) = " + text + "))";
            return Quoted(name, text);
        case data::adtype::kGuid:
            return Quoted(name, text);
        default:
            if (entry.value.IsNumber()) {
                return "(([" + name + "]) = " + data::SqlNumberText(entry.value) + ")";
            }
            if (IsPlainInteger(text)) return "(([" + name + "]) = " + text + ")";
            return Quoted(name, text);
    }
}

std::string KeyMatchQuery(std::string_view table, const std::vector<KeyEntry>& keys) {
    std::string query;
    query.reserve(32 + table.size() + 48 * keys.size());
    query.append("Select * from [").append(table).append("] where ");
    for (std::size_t j = 0; j < keys.size(); ++j) {
        if (j > 0) query.append(" and ");
        query.append(KeyCondition(keys[j]));
    }
    query.push_back(';');
    return query;
}

}  // namespace feldwerk::compare
