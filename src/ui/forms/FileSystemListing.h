// What the drive, folder and file lists show, read from the file system: a
// "drive" is a mounted volume named by its root path; folder and file lists
// are sorted by name, hidden (dot) entries left out. No function here throws
// on a missing or unreadable folder: it yields an empty result.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace feldwerk::forms {

// The file type under which every database file is listed.
inline constexpr const char* kDatabaseFileType = "*.MDB";

// The mount points of the real (non-virtual) file systems, sorted; at least "/".
std::vector<std::string> MountedVolumes();

// The root of the volume that holds the folder (the highest folder above it
// on the same device); nullopt when the folder does not exist.
std::optional<std::string> VolumeOf(std::string_view folder);

// An absolute, normalised folder text without a trailing "/" (except "/").
std::string NormalFolder(std::string_view folder);

// The full paths of the folder's subfolders (symbolic links to folders
// included), sorted by name without regard to case.
std::vector<std::string> Subfolders(std::string_view folder);

// True when the file name matches the pattern: patterns separated by ";",
// each with "*" and "?" and compared without regard to case. "*.MDB" and the
// empty pattern stand for every database file (.mdb, .accdb, .sqlite,
// .sqlite3, .db).
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The names of the regular files of the folder that match the pattern, sorted.
std::vector<std::string> MatchingFiles(std::string_view folder, std::string_view pattern);

// folder + "/" (unless it already ends with "/") + name.
std::string PathInFolder(std::string_view folder, std::string_view name);

}  // namespace feldwerk::forms
