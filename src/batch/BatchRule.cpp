/*
 * Converts between a batch rule and its one-line text,
 * target*import*table#key#key§excluded§excluded. ParseRuleLine cuts the line from left to right
 * and hands the tail first to SplitKeyNames, then to SplitExcludedNames, which relies on the key
 * step having settled where the marks lie. ComposeRuleLine builds the text and reads it back
 * through ParseRuleLine, so a change to the parser also changes what can be composed.
 * ShownRuleLine works apart from this, on raw text, so it can also show a line that does not
 * parse.
 */
#include "batch/BatchRule.h"

#include <algorithm>

#include "app/TextDecoding.h"
#include "data/values/AsciiText.h"
#include "data/values/ConnectionString.h"

namespace feldwerk::batch {
namespace {

constexpr auto npos = std::string_view::npos;
// Counted in bytes: the mark takes more than one in UTF-8, so stepping over it adds this length
// where "#" adds 1.
constexpr std::size_t kMarkLength = kExcludeMark.size();

// The rule stays empty, so names cut before the error never reach the caller.
RuleLineResult Fail(RuleError error) {
    return {{}, error};
}

// Key names run from the first "#" after the table to the first "§" of the
// line (or its end); *error is set when they cannot be cut.
std::vector<std::string> SplitKeyNames(std::string_view line, std::size_t p3, RuleError* error) {
    std::vector<std::string> names;
    const std::size_t firstMark = line.find(kExcludeMark);
    const std::size_t q = firstMark == npos ? line.size() : firstMark;
    // In "a*b*T#K1#K2§X", p3 is 5 and last is 8: the loop cuts K1 and stops at 8, and K2 is cut
    // below, up to the mark at 11.
    const std::size_t last = line.rfind('#');
    std::size_t p = p3;
    while (p < last) {
        const std::size_t next = line.find('#', p + 1);
        if (next == p + 1) {
            *error = RuleError::EmptyKeyName;
            return {};
        }
        names.emplace_back(line.substr(p + 1, next - p - 1));
        p = next;
    }
    // True when a "#" follows the first mark, or when the mark stands in a path or the table. Past
    // this check the mark lies behind the last "#", and the subtraction below cannot wrap.
    if (q < p + 1) {
        *error = RuleError::MisplacedMark;
        return {};
    }
    std::string_view lastName = line.substr(p + 1, q - p - 1);
    if (lastName.empty()) {
        // Only a single key may be empty; it then switches nothing.
        if (p != p3) *error = RuleError::EmptyKeyName;
    } else {
        names.emplace_back(lastName);
    }
    if (names.size() > kMaxKeyNames) *error = RuleError::TooManyKeyNames;
    return names;
}

std::vector<std::string> SplitExcludedNames(std::string_view line, RuleError* error) {
    std::vector<std::string> names;
    const std::size_t first = line.find(kExcludeMark);
    // No mark at all is valid and means nothing is excluded.
    if (first == npos) return names;
    const std::size_t last = line.rfind(kExcludeMark);
    std::size_t p = first;
    while (p < last) {
        const std::size_t next = line.find(kExcludeMark, p + kMarkLength);
        if (next == p + kMarkLength) {
            *error = RuleError::EmptyExcludedName;
            return {};
        }
        names.emplace_back(line.substr(p + kMarkLength, next - p - kMarkLength));
        p = next;
    }
    // The last name runs to the end of the line; it holds no "#", because SplitKeyNames has
    // already refused one behind a mark.
    std::string_view lastName = line.substr(p + kMarkLength);
    if (lastName.empty()) {
        // Only a single excluded name may be empty; it then excludes nothing.
        if (p != first) *error = RuleError::EmptyExcludedName;
    } else {
        names.emplace_back(lastName);
    }
    if (names.size() > kMaxExcludedNames) *error = RuleError::TooManyExcludedNames;
    return names;
}

// C0 controls and DEL as bytes, C1 controls in their UTF-8 form (C2 80..9F).
bool HasControlCharacter(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // The second byte decides: "§" itself is C2 A7 and must pass.
        if (byte == 0xC2 && i + 1 < line.size()) {
            const auto next = static_cast<unsigned char>(line[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where the key "pwd" or "password" (any letter case) starts at `at` as a key
// of a connection text, the position of its "="; npos otherwise.
std::size_t PasswordKeyEnd(std::string_view line, std::size_t at) {
    std::size_t before = at;
    while (before > 0 && IsBlank(line[before - 1])) --before;
    // A key counts only at the start of the line or after one of these separators, blanks skipped,
    // so "MyPwd=" is not taken for "pwd=".
    if (before > 0 && std::string_view(";:*").find(line[before - 1]) == npos) return npos;
    for (std::string_view key : {"password", "pwd"}) {
        if (!data::EqualIgnoringAsciiCase(line.substr(at, key.size()), key)) continue;
        std::size_t eq = at + key.size();
        while (eq < line.size() && IsBlank(line[eq])) ++eq;
        if (eq < line.size() && line[eq] == '=') return eq;
    }
    return npos;
}

}  // namespace

std::string ShownRuleLine(std::string_view line) {
    std::string shown;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t eq = PasswordKeyEnd(line, i);
        if (eq != npos) {
            shown.append(line.substr(i, eq + 1 - i)).append("***");
            // The value ends at the next ";" or "*" outside braces.
            bool braced = false;
            i = eq + 1;
            // Stops on the separator without consuming it, so the outer loop copies it and can
            // recognise a key right behind it. "PWD={a;b};UID=u" becomes "PWD=***;UID=u"; an
            // unclosed brace hides the rest of the line.
            while (i < line.size() && (braced || (line[i] != ';' && line[i] != '*'))) {
                if (line[i] == '{') braced = true;
                if (line[i] == '}') braced = false;
                ++i;
            }
            continue;
        }
        // Going byte by byte keeps UTF-8 characters whole, since bytes from 0x80 up are not
        // escaped.
        shown += app::EscapeControls(line.substr(i, 1));
        ++i;
    }
    return shown;
}

// Looks at the first character only: a line of blanks is a Rule, which ParseRuleLine refuses with
// MissingMark.
LineKind ClassifyLine(std::string_view line) {
    if (line.empty()) return LineKind::Empty;
    if (line.front() == '#') return LineKind::Comment;
    return LineKind::Rule;
}

RuleLineResult ParseRuleLine(std::string_view line) {
    if (HasControlCharacter(line)) return Fail(RuleError::ControlCharacter);
    const std::size_t p1 = line.find('*');
    if (p1 == npos) return Fail(RuleError::MissingMark);
    if (p1 == 0) return Fail(RuleError::EmptyTarget);
    const std::size_t p2 = line.find('*', p1 + 1);
    if (p2 == npos) return Fail(RuleError::MissingMark);
    if (p2 == p1 + 1) return Fail(RuleError::EmptyImport);
    // Searched only behind the second "*", so a "#" inside either path does not end the table
    // name.
    const std::size_t p3 = line.find('#', p2 + 1);
    if (p3 == npos) return Fail(RuleError::MissingMark);
    if (p3 == p2 + 1) return Fail(RuleError::EmptyTable);

    RuleLineResult result;
    result.rule.targetPath = line.substr(0, p1);
    result.rule.importPath = line.substr(p1 + 1, p2 - p1 - 1);
    result.rule.table = line.substr(p2 + 1, p3 - p2 - 1);
    result.rule.keyNames = SplitKeyNames(line, p3, &result.error);
    if (!result.Ok()) return Fail(result.error);
    result.rule.excludedNames = SplitExcludedNames(line, &result.error);
    if (!result.Ok()) return Fail(result.error);
    return result;
}

std::string RulePathText(std::string_view databaseText) {
    return data::OdbcTextWithoutPassword(databaseText);
}

ComposedRule ComposeRuleLine(std::string_view targetDatabase, std::string_view importDatabase,
                             std::string_view table, const std::vector<std::string>& keyNames,
                             const std::vector<std::string>& excludedNames) {
    // Stricter than the parser, which accepts "a*b*T#" as a rule without keys.
    if (keyNames.empty()) return {{}, ComposeError::NoKeyField};
    if (keyNames.size() > kMaxKeyNames) return {{}, ComposeError::TooManyKeyFields};
    if (excludedNames.size() > kMaxExcludedNames) return {{}, ComposeError::TooManyExcludedFields};
    BatchRule rule{RulePathText(targetDatabase), RulePathText(importDatabase), std::string(table),
                   keyNames, excludedNames};
    std::string line = rule.targetPath + "*" + rule.importPath + "*" + rule.table;
    for (const auto& name : keyNames) line += "#" + name;
    for (const auto& name : excludedNames) line += std::string(kExcludeMark) + name;
    // What the reader would not give back unchanged must not be written.
    if (line.find_first_of("\r\n") != std::string::npos) return {{}, ComposeError::UnwritableText};
    const RuleLineResult back = ParseRuleLine(line);
    // Compared with the rule as built above, after RulePathText, not with the arguments. A key
    // "K#1" comes back as two names and a single empty key as none, so both are refused.
    if (!back.Ok() || back.rule != rule) return {{}, ComposeError::UnwritableText};
    return {std::move(line), ComposeError::None};
}

}  // namespace feldwerk::batch
