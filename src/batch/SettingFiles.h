// The three setting files of the program folder: Batchmodus.txt (final
// message after a batch run), Fehlsatz.txt (the "do not append missing
// records" switch) and Speicherpfad.txt (the folders the main window starts
// in). Reading never fails: a missing or unreadable file gives the default,
// and so does anything that is not a regular file; a line that does not end
// within the file's first app::kSettingFileLimit bytes counts as missing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace feldwerk::batch {

inline constexpr const char* kBatchmodusFile = "Batchmodus.txt";
inline constexpr const char* kFehlsatzFile = "Fehlsatz.txt";
inline constexpr const char* kSpeicherpfadFile = "Speicherpfad.txt";

// True when a batch run ends with its final message: the first line is
// "ein", "Ein" or empty, or the file is missing.
bool ReadBatchmodus(const std::filesystem::path& programFolder);
// Writes "ein" (finalMessage) or "aus".
void WriteBatchmodus(const std::filesystem::path& programFolder, bool finalMessage);

// The value fldanfuegen takes: 0 for "aus", empty or a missing file; 1 for
// "ein"; nullopt for any other word (the switch stays as the window starts).
std::optional<int> ReadFehlsatz(const std::filesystem::path& programFolder);
// Writes "ein" (missing records are not appended) or "aus".
void WriteFehlsatz(const std::filesystem::path& programFolder, bool doNotAppend);

struct Speicherpfad {
    std::string target;  // folder of the target side
    std::string import;  // folder of the import side
};
// The two folders with every double quote removed; an empty or missing line
// stands for the program folder.
Speicherpfad ReadSpeicherpfad(const std::filesystem::path& programFolder);
// Writes both folders, each between double quotes, target first.
void WriteSpeicherpfad(const std::filesystem::path& programFolder, const Speicherpfad& folders);

// Every writer replaces the whole file (Windows-1252, CR LF) and throws
// std::filesystem::filesystem_error when it cannot; the old file stays then.

// The message that reports a setting file that could not be written.
std::string WriteFailureText(const std::filesystem::path& file);

}  // namespace feldwerk::batch
