// The report file berichtstext.txt in the program folder and how its lines
// are framed: in the report window between a header and an end line, and on
// paper under a title.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace feldwerk::report {

inline constexpr const char* kReportFileName = "berichtstext.txt";
inline constexpr std::string_view kListHeader =
    "Satz\tFeldbezeichnung\tFeldinhalt (gefundene Abweichungen)";
inline constexpr std::string_view kPrintTitle =
    "Abweichungen der ausgewählten Tabelle im Vergleich Zieldatenbank und Importdatenbank:";
inline constexpr std::string_view kPrintHeader =
    "Satz Feldbezeichnung Feldinhalt (gefundene Abweichungen)";
inline constexpr std::string_view kEndLine = "Ende der Auswertung!";
// 81 asterisks.
inline const std::string kSeparator(81, '*');

// programFolder / "berichtstext.txt".
std::filesystem::path ReportFilePath(const std::filesystem::path& programFolder);
// The PDF a report is printed to when there is no printer: beside the report
// file, "berichtstext.pdf".
std::filesystem::path ReportPdfPath(const std::filesystem::path& reportFile);

// The lines of the report file as UTF-8 (UTF-8 or Windows-1252; CR LF, CR or
// LF). nullopt when it is missing or cannot be read.
std::optional<std::vector<std::string>> ReadReportLines(const std::filesystem::path& path);

// What the report window lists: header, separator, the file's lines
// unchanged, separator, end line.
std::vector<std::string> ListLines(const std::vector<std::string>& fileLines);
// What is printed: title, ".", the header with blanks, separator, the file's
// lines unchanged, separator, end line.
std::vector<std::string> PrintLines(const std::vector<std::string>& fileLines);

}  // namespace feldwerk::report
