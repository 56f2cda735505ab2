// The batch rule file Batch.cfg in the program folder: reading its rule lines
// in file order for the batch runner, and writing it anew with its comment
// block or appending a rule for the rule writer. Written in Windows-1252 with
// CR LF (all UTF-8 when a text needs it); read as UTF-8 or Windows-1252 with
// CR LF, CR or LF.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/TextFileReader.h"
#include "batch/BatchRule.h"

namespace feldwerk::batch {

inline constexpr const char* kRuleFileName = "Batch.cfg";

// The comment block at the top of a newly written file, one entry per line.
extern const std::array<std::string_view, 31> kRuleFileComment;

// programFolder / "Batch.cfg".
std::filesystem::path RuleFilePath(const std::filesystem::path& programFolder);

struct RuleFileEntry {
    int lineNumber = 0;  // 1-based line of the file
    std::string text;    // the line as UTF-8
    RuleLineResult parsed;
};

// The rule lines of the file in file order (empty and comment lines left
// out), each already split; the runner executes them in turn and stops at the
// first one whose parsed.error is set. nullopt when the file is missing, not
// a regular file, larger than app::kRuleFileLimit or cannot be read; then
// *failure (when given) says which.
std::optional<std::vector<RuleFileEntry>> ReadRuleFile(const std::filesystem::path& path,
                                                       app::FileReadFailure* failure = nullptr);

// Replaces the file with the comment block followed by the rule line.
// Returns false when the file cannot be written (the old file then stays).
bool WriteNewRuleFile(const std::filesystem::path& path, std::string_view ruleLine);

// Appends the rule line to the file (creating it without a comment block when
// it is missing). A last line without its line end gets one first, so the
// rule never joins it. The file stays in its encoding; when it is
// Windows-1252 and the rule needs a character that encoding lacks, the whole
// file is rewritten in UTF-8. Returns false when it cannot be written, or
// when what stands under its name cannot be read as a rule file.
bool AppendRuleLine(const std::filesystem::path& path, std::string_view ruleLine);

}  // namespace feldwerk::batch
