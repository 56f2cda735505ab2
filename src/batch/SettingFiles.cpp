#include "batch/SettingFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/TextDecoding.h"
#include "app/TextEncoding.h"

namespace feldwerk::batch {
namespace {

// The first count lines; lines the file does not have are empty.
std::vector<std::string> FirstLines(const std::filesystem::path& file, std::size_t count) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    if (in) {
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        if (!in.bad()) lines = app::SplitLines(app::DecodeFileText(bytes));
    }
    lines.resize(count);
    return lines;
}

std::string FolderOrDefault(std::string line, const std::filesystem::path& programFolder) {
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    return line.empty() ? programFolder.string() : line;
}

}  // namespace

bool ReadBatchmodus(const std::filesystem::path& programFolder) {
    const std::string word = FirstLines(programFolder / kBatchmodusFile, 1)[0];
    return word == "ein" || word == "Ein" || word.empty();
}

void WriteBatchmodus(const std::filesystem::path& programFolder, bool finalMessage) {
    app::WriteTextFile(programFolder / kBatchmodusFile, finalMessage ? "ein\n" : "aus\n");
}

std::optional<int> ReadFehlsatz(const std::filesystem::path& programFolder) {
    const std::string word = FirstLines(programFolder / kFehlsatzFile, 1)[0];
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
    app::WriteTextFile(programFolder / kSpeicherpfadFile,
                       "\"" + folders.target + "\"\n\"" + folders.import + "\"\n");
}

std::string WriteFailureText(const std::filesystem::path& file) {
    return "Die Datei " + file.string() +
           " kann nicht geschrieben werden; die Einstellung bleibt unverändert. / The file " +
           file.string() + " cannot be written; the setting is unchanged.";
}

}  // namespace feldwerk::batch
