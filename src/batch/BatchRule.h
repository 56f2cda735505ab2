// One rule of the batch rule file: target and import database, table, key
// fields and fields left out. Splits a rule line exactly as the batch runner
// needs it and composes the line the rule writer appends, so that both agree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace feldwerk::batch {

inline constexpr std::size_t kMaxKeyNames = 31;
inline constexpr std::size_t kMaxExcludedNames = 101;
// The mark before every excluded name, as UTF-8 (the byte A7 in Windows-1252).
inline constexpr std::string_view kExcludeMark = "\xC2\xA7";

struct BatchRule {
    std::string targetPath;
    std::string importPath;
    std::string table;
    // In line order. A single empty name ("#" or "§" at the very end) is
    // accepted by the file but left out here: it can match no field.
    std::vector<std::string> keyNames;
    std::vector<std::string> excludedNames;
    bool operator==(const BatchRule&) const = default;
};

enum class LineKind { Empty, Comment, Rule };

// Empty when the line has no character, Comment when its first character is
// "#", Rule otherwise (a blank before the "#" makes a rule line).
LineKind ClassifyLine(std::string_view line);

enum class RuleError {
    None,
    MissingMark,  // no first or second "*", or no "#" after the table
    EmptyTarget,
    EmptyImport,
    EmptyTable,
    EmptyKeyName,       // between two "#", or the last of several keys
    EmptyExcludedName,  // between two "§", or the last of several
    MisplacedMark,      // a "§" before the last "#": the key part cannot be cut
    TooManyKeyNames,
    TooManyExcludedNames,
    ControlCharacter,  // a NUL, a tab or any other control character: no name or path holds one
};

struct RuleLineResult {
    BatchRule rule;  // meaningful only when error is None
    RuleError error = RuleError::None;
    bool Ok() const noexcept { return error == RuleError::None; }
};

// Splits a rule line (UTF-8, without its line end). Nothing is trimmed; every
// character belongs to the field it stands in. A line holding a control
// character (U+0000..U+001F, U+007F..U+009F) is refused as a whole, because
// a path would be cut at a NUL and named differently than it reads. Never
// throws.
RuleLineResult ParseRuleLine(std::string_view line);

// The database text a rule names: a file path as it is; an "odbc:" text
// without any PWD or PASSWORD part, because no password is written to a file.
std::string RulePathText(std::string_view databaseText);

// A rule file line as it may be shown (a malformed one, on the progress
// stream): the value of every PWD or PASSWORD key as "***", whatever else
// the line holds, and every control character as \xNN, so that neither a
// password nor a terminal command gets out.
std::string ShownRuleLine(std::string_view line);

enum class ComposeError {
    None,
    NoKeyField,             // a rule needs at least one key field
    TooManyKeyFields,       // more than kMaxKeyNames
    TooManyExcludedFields,  // more than kMaxExcludedNames
    UnwritableText,         // a path or name the rule file cannot hold
};

struct ComposedRule {
    std::string line;  // without line end; meaningful only when error is None
    ComposeError error = ComposeError::None;
};

// The rule line of an open comparison: target and import database text (file
// path or "odbc:" text, see RulePathText), the table, then "#" and each key
// field name and "§" and each excluded field name, both in column order.
// Refuses more names than a rule may hold, and a rule that the reader would
// not give back unchanged (a "*" in a path, a "*", "#" or "§" in a name, a
// line break, an empty name) instead of writing a line that a batch run would
// misread.
ComposedRule ComposeRuleLine(std::string_view targetDatabase, std::string_view importDatabase,
                             std::string_view table, const std::vector<std::string>& keyNames,
                             const std::vector<std::string>& excludedNames);

}  // namespace feldwerk::batch
