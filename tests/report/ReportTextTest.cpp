/*
 * Covers the way from the stored report to its readers: ReadReportLines turns the file's bytes
 * into UTF-8 lines, and ListLines and PrintLines put a frame around such lines for the list and
 * for printing. The framing tests pass lines in directly, while the reading test writes raw bytes
 * to a temporary file first. The path helpers are checked as plain path arithmetic.
 */
#include "report/ReportText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"

namespace feldwerk::report {
namespace {

using Lines = std::vector<std::string>;
const std::string kStars =
    "*********************************************************************************";

// A report without findings still gets its frame, so the two rows of stars then follow each other
// directly.
TEST(ReportTextTest, ListFramesTheFileLines) {
    const std::pair<Lines, Lines> cases[] = {
        {{},
         {"Satz\tFeldbezeichnung\tFeldinhalt (gefundene Abweichungen)", kStars, kStars,
          "Ende der Auswertung!"}},
        {{"Satz 1\tA\t(x/y);", "Fehlender Satz (Satznummer der Importtabelle: 2)"},
         {"Satz\tFeldbezeichnung\tFeldinhalt (gefundene Abweichungen)", kStars, "Satz 1\tA\t(x/y);",
          "Fehlender Satz (Satznummer der Importtabelle: 2)", kStars, "Ende der Auswertung!"}},
    };
    for (const auto& [file, list] : cases) EXPECT_EQ(ListLines(file), list);
    EXPECT_EQ(kStars.size(), 81u);
}

// Only the header swaps its tabs for blanks; the finding keeps its own tabs.
TEST(ReportTextTest, PrintHasTitleAndHeaderWithBlanks) {
    const Lines printed = PrintLines({"Satz 1\tA\t(x/y);"});
    const Lines expected{
        "Abweichungen der ausgewählten Tabelle im Vergleich Zieldatenbank und Importdatenbank:",
        ".",
        "Satz Feldbezeichnung Feldinhalt (gefundene Abweichungen)",
        kStars,
        "Satz 1\tA\t(x/y);",
        kStars,
        "Ende der Auswertung!"};
    EXPECT_EQ(printed, expected);
}

// F6 followed by "l" is not valid UTF-8, so the second case can only be read as Windows-1252. The
// third is valid UTF-8 and mixes LF with a lone CR; its last line "c" counts although no line end
// follows.
TEST(ReportTextTest, ReadsEitherEncodingAndAnyLineEnd) {
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"Satz 1\tOrt\t(K\xF6ln/Bonn);\r\nFehlender Satz (Satznummer der Importtabelle: 2)\r\n",
         {"Satz 1\tOrt\t(Köln/Bonn);", "Fehlender Satz (Satznummer der Importtabelle: 2)"}},
        {"Satz 1\tOrt\t(Köln/Ω);\nb\rc", {"Satz 1\tOrt\t(Köln/Ω);", "b", "c"}},
    };
    for (const auto& [bytes, lines] : cases) {
        testing::TempFolder folder;
        const auto read = ReadReportLines(folder.Write("berichtstext.txt", bytes));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, lines);
    }
    testing::TempFolder folder;
    // A missing file gives no value, whereas the empty file in the first case gives an empty list.
    EXPECT_FALSE(ReadReportLines(folder.Path() / "berichtstext.txt").has_value());
}

TEST(ReportTextTest, FilesLieInTheProgramFolder) {
    EXPECT_EQ(ReportFilePath("/opt/fw"), std::filesystem::path("/opt/fw/berichtstext.txt"));
    EXPECT_EQ(ReportPdfPath("/opt/fw/berichtstext.txt"),
              std::filesystem::path("/opt/fw/berichtstext.pdf"));
}

}  // namespace
}  // namespace feldwerk::report
