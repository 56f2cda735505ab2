#include "compare/KeyQuery.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "data/values/DateTime.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueParse.h"
#include "data/values/ValueText.h"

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

// "°" is C2 B0 in UTF-8.
constexpr char kDegreeLead = '\xC2';
constexpr char kDegreeTrail = '\xB0';

// The position of the first character from `from` on that becomes a
// wildcard; npos when there is none. One look at each byte.
std::size_t FirstWildcard(std::string_view text, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        switch (text[i]) {
            case '\'':
            case '^':
            case '[':
                return i;
            case kDegreeLead:
                if (i + 1 < text.size() && text[i + 1] == kDegreeTrail) return i;
                break;
            default:
                break;
        }
    }
    return std::string_view::npos;
}

// The text with its wildcards replaced, given the first of them. Replacing
// them one by one gives the same text as replacing each kind in turn: a "%"
// never forms or splits another of them.
void AppendPrepared(std::string& out, std::string_view text, std::size_t first) {
    std::size_t done = 0;
    for (std::size_t pos = first; pos != std::string_view::npos; pos = FirstWildcard(text, done)) {
        out.append(text.data() + done, pos - done).push_back('%');
        done = pos + (text[pos] == kDegreeLead ? 2 : 1);
    }
    out.append(text.data() + done, text.size() - done);
}

void AppendInteger(std::string& out, std::int64_t n) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    out.append(buffer, end);
}

// SqlNumberText of a number value.
void AppendSqlNumber(std::string& out, const Value& value) {
    if (value.IsInteger()) {
        AppendInteger(out, value.IntegerValue());
    } else {
        out.append(data::SqlNumberText(value));
    }
}

// False for an infinity or NaN, which no SQL number can write: such a key
// is written as the text it shows as, which the data layer reads back.
bool IsFinite(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Double:
            return std::isfinite(value.AsDouble());
        case Value::Kind::Single:
            return std::isfinite(value.AsSingle());
        default:
            return true;
    }
}

void AppendKeyDate(std::string& out, const Value& value) {
    const Value date = value.kind() == Value::Kind::Date
                           ? value
                           : data::ConvertTo(value, data::adtype::kDBTimeStamp);
    const data::CivilTime t = data::CivilFromDate(date.AsDate());
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", t.month,
                                t.day, t.year, t.hour, t.minute, t.second);
    out.append(buffer, static_cast<std::size_t>(n));
}

// The value's text as ToText gives it, read in place for texts and GUIDs;
// other kinds are converted into storage.
std::string_view ShownText(const Value& value, std::string& storage) {
    if (value.kind() == Value::Kind::Text) return value.AsText();
    if (value.kind() == Value::Kind::Guid) return value.AsGuid().text;
    storage = data::ToText(value);
    return storage;
}

}  // namespace

std::string PrepareWildcards(std::string_view text, bool& wildcard) {
    const std::size_t first = FirstWildcard(text);
    wildcard = first != std::string_view::npos;
    if (!wildcard) return std::string(text);
    std::string out;
    out.reserve(text.size());
    AppendPrepared(out, text, first);
    return out;
}

std::string KeyDateText(const Value& value) {
    std::string out;
    AppendKeyDate(out, value);
    return out;
}

void AppendKeyCondition(std::string& out, std::string_view name, int type, const Value& value) {
    std::string storage;
    switch (type) {
        case data::adtype::kVarChar: {
            const std::string_view text = ShownText(value, storage);
            const std::size_t first = FirstWildcard(text);
            out.append("[").append(name).append(first != std::string_view::npos ? "] LIKE '"
                                                                                : "] = '");
            AppendPrepared(out, text, first);
            out.push_back('\'');
            return;
        }
        case data::adtype::kBoolean: {
            // "Falsch" holds no wildcard: the prepared text equals it exactly when the text does.
            const bool no = value.kind() == Value::Kind::Boolean
                                ? !value.AsBool()
                                : ShownText(value, storage) == "Falsch";
            out.append("[").append(name).append(no ? "] = 0" : "] = -1");
            return;
        }
        case data::adtype::kDBTimeStamp:
            out.append("[").append(name).append("] = #");
            AppendKeyDate(out, value);
            out.push_back('#');
            return;
        default:
            break;
    }
    // Integer fields put the comparison in one more pair of parentheses.
    const bool integerField = type == data::adtype::kInteger;
    const bool guidField = type == data::adtype::kGuid;
    if (!guidField && value.IsNumber() && IsFinite(value)) {
        out.append(integerField ? "((([" : "(([").append(name).append("]) = ");
        AppendSqlNumber(out, value);
        out.append(integerField ? "))" : ")");
        return;
    }
    const std::string_view text = ShownText(value, storage);
    // A wildcard is no digit: the text is a plain integer before preparing exactly when after.
    if (!guidField && IsPlainInteger(text)) {
        out.append(integerField ? "((([" : "(([").append(name).append("]) = ");
        out.append(text).append(integerField ? "))" : ")");
        return;
    }
    out.append("(([").append(name).append("]) = '");
    AppendPrepared(out, text, FirstWildcard(text));
    out.append("')");
}

void WriteKeyMatchQuery(std::string& out, std::string_view table, std::span<const KeyView> keys) {
    out.clear();
    out.append("Select * from [").append(table).append("] where ");
    for (std::size_t j = 0; j < keys.size(); ++j) {
        if (j > 0) out.append(" and ");
        AppendKeyCondition(out, keys[j].name, keys[j].type, *keys[j].value);
    }
    out.push_back(';');
}

}  // namespace feldwerk::compare
