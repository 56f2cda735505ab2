/*
 * Locates and reads the report file and frames its lines for the window or for paper. Both framing
 * functions copy the lines, so one read can serve both.
 */
#include "report/ReportText.h"

#include "app/TextDecoding.h"
#include "app/TextFileReader.h"

namespace feldwerk::report {

std::filesystem::path ReportFilePath(const std::filesystem::path& programFolder) {
    return programFolder / kReportFileName;
}

std::filesystem::path ReportPdfPath(const std::filesystem::path& reportFile) {
    // Changed on a copy; only the extension is replaced, so the folder stays.
    auto pdf = reportFile;
    pdf.replace_extension(".pdf");
    return pdf;
}

std::optional<std::vector<std::string>> ReadReportLines(const std::filesystem::path& path) {
    const auto bytes = app::ReadRegularFile(path, app::kNoLimit);
    // Keeps an unreadable file distinct from a readable one without findings.
    if (!bytes) return std::nullopt;
    return app::SplitLines(app::DecodeFileText(*bytes));
}

std::vector<std::string> ListLines(const std::vector<std::string>& fileLines) {
    std::vector<std::string> lines;
    // Four frame lines: header, two separators, end line. Three findings make seven.
    lines.reserve(fileLines.size() + 4);
    lines.emplace_back(kListHeader);
    lines.push_back(kSeparator);
    lines.insert(lines.end(), fileLines.begin(), fileLines.end());
    lines.push_back(kSeparator);
    lines.emplace_back(kEndLine);
    return lines;
}

std::vector<std::string> PrintLines(const std::vector<std::string>& fileLines) {
    std::vector<std::string> lines;
    // Six frame lines here, as title and "." are added; they appear even without findings.
    lines.reserve(fileLines.size() + 6);
    lines.emplace_back(kPrintTitle);
    lines.emplace_back(".");
    lines.emplace_back(kPrintHeader);
    lines.push_back(kSeparator);
    lines.insert(lines.end(), fileLines.begin(), fileLines.end());
    lines.push_back(kSeparator);
    lines.emplace_back(kEndLine);
    return lines;
}

}  // namespace feldwerk::report
