/*
 * Reads and writes the program's small setting files, of one or two lines each. The readers go
 * through FirstLines, so a missing or unreadable file looks like an empty one and yields the
 * default. The writers let the exception of app::WriteTextFile pass to their caller.
 */
#include "batch/SettingFiles.h"

#include <algorithm>
#include <vector>

#include "app/TextEncoding.h"
#include "app/TextFileReader.h"

namespace feldwerk::batch {
namespace {

// The first count lines; lines the file does not have are empty, and so are
// the lines of what is not a regular file and a line too long for a setting.
std::vector<std::string> FirstLines(const std::filesystem::path& file, std::size_t count) {
    auto lines = app::ReadFirstLines(file, count, app::kSettingFileLimit)
                     .value_or(std::vector<std::string>{});
    // Pads with empty strings, so callers may index up to count - 1 without a check.
    lines.resize(count);
    return lines;
}

std::string FolderOrDefault(std::string line, const std::filesystem::path& programFolder) {
    // Removes every quote, not just an enclosing pair; a line of nothing but quotes thus means the
    // program folder.
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    return line.empty() ? programFolder.string() : line;
}

}  // namespace

bool ReadBatchmodus(const std::filesystem::path& programFolder) {
    const std::string word = FirstLines(programFolder / kBatchmodusFile, 1)[0];
    // Any other word, "EIN" or "ein " included, gives false.
    return word == "ein" || word == "Ein" || word.empty();
}

void WriteBatchmodus(const std::filesystem::path& programFolder, bool finalMessage) {
    app::WriteTextFile(programFolder / kBatchmodusFile, finalMessage ? "ein\n" : "aus\n");
}

std::optional<int> ReadFehlsatz(const std::filesystem::path& programFolder) {
    const std::string word = FirstLines(programFolder / kFehlsatzFile, 1)[0];
    // Unlike in ReadBatchmodus, "Ein" is not accepted here: an unknown word gives nullopt, which
    // the caller can tell from both settings.
    if (word == "aus" || word.empty()) return 0;
    if (word == "ein") return 1;
    return std::nullopt;
}

void WriteFehlsatz(const std::filesystem::path& programFolder, bool doNotAppend) {
    app::WriteTextFile(programFolder / kFehlsatzFile, doNotAppend ? "ein\n" : "aus\n");
}

Speicherpfad ReadSpeicherpfad(const std::filesystem::path& programFolder) {
    auto lines = FirstLines(programFolder / kSpeicherpfadFile, 2);
    return {FolderOrDefault(std::move(lines[0]), programFolder),
            FolderOrDefault(std::move(lines[1]), programFolder)};
}

void WriteSpeicherpfad(const std::filesystem::path& programFolder, const Speicherpfad& folders) {
    // The order must match ReadSpeicherpfad, which goes by line position: target first, import
    // second. FolderOrDefault strips the quotes again.
    app::WriteTextFile(programFolder / kSpeicherpfadFile,
                       "\"" + folders.target + "\"\n\"" + folders.import + "\"\n");
}

std::string WriteFailureText(const std::filesystem::path& file) {
    return "Die Datei " + file.string() +
           " kann nicht geschrieben werden; die Einstellung bleibt unverändert. / The file " +
           file.string() + " cannot be written; the setting is unchanged.";
}

}  // namespace feldwerk::batch
