// Reading the program's own small text files (setting files, the rule file)
// without trusting what lies under their names: only a regular file is read,
// and never more than a limit, so that a pipe, a device, a folder or a huge
// file in their place cannot hang the program or exhaust its memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace feldwerk::app {

// Limits of the readers below: a setting file's few lines, the rule file, a
// file delivered with the program (JetFehler.txt), and none at all for the
// program's own report, which grows with the table it reports on.
inline constexpr std::size_t kSettingFileLimit = 64 * 1024;
inline constexpr std::size_t kRuleFileLimit = 16 * 1024 * 1024;
inline constexpr std::size_t kDeliveredFileLimit = 1024 * 1024;
inline constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

enum class FileReadFailure {
    None,
    Missing,          // nothing of that name
    NotARegularFile,  // a folder, a pipe, a device, or a link to one
    TooLarge,         // more bytes than the limit (ReadFirstLines: before its lines end)
    Unreadable,       // no right to read it, or a read error
};

// The whole file, when it is a regular file of at most maxBytes bytes.
// Opening never waits (a pipe without a writer is refused at once). On
// failure returns nullopt and sets *failure (when given) to the reason;
// on success *failure becomes None. Never throws but std::bad_alloc.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                           FileReadFailure* failure = nullptr);

// The first `count` lines of a regular file, decoded as DecodeFileText
// does and without their line ends. Reads at most maxBytes bytes: a line
// that does not end within them is left out with all after it, as are lines
// the file does not have, so the result may be shorter than count. nullopt
// when the file cannot be read as ReadRegularFile says.
std::optional<std::vector<std::string>> ReadFirstLines(const std::filesystem::path& file,
                                                       std::size_t count, std::size_t maxBytes);

// Why a file was not read, as a bilingual text for the user ("" for None).
std::string FileReadFailureText(FileReadFailure failure, std::size_t maxBytes);

}  // namespace feldwerk::app
