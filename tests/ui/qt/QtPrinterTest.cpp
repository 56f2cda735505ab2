/*
 * Checks the tab expansion and the way a report becomes a PDF when no printer is named. The
 * printer gets a function that returns an empty name, so PrintDocument writes the lines to the
 * given path. The finished file is then read back and judged by its frame, its number of pages and
 * the text that PdfText finds in it. A path that cannot be written must give a failure with a
 * message instead.
 */
#include "ui/qt/QtPrinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <string>
#include <vector>

#include "PdfText.h"
#include "QtTestApp.h"
#include "TempFolder.h"

namespace feldwerk::qtview {
namespace {

using Lines = std::vector<std::string>;

// A file that cannot be opened gives empty bytes, which then fail the check for the PDF header.
QByteArray ReadAll(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Pages of a PDF as its page objects count them.
int PageCount(const QByteArray& pdf) {
    // Latin-1 turns each byte into one character, so packed binary data in between does no harm.
    // The lookahead keeps /Type /Pages, the node above the pages, out of the count.
    return static_cast<int>(
        QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page(?![s\\w])")));
}

// In the first case "Satz 1" ends at column 6 and gets two blanks, "Ort" ends at 11 and gets five.
// A tab right on a boundary fills eight columns and not none, as "12345678" shows.
TEST(QtPrinterTest, ExpandsTabsToColumnsOfEight) {
    const std::pair<QString, QString> cases[] = {
        {"Satz 1\tOrt\t(a/b);", "Satz 1  Ort     (a/b);"},
        {"\tx", "        x"},
        {"12345678\tx", "12345678        x"},
        {"ohne", "ohne"},
        // Columns count characters: umlauts and a character beyond 16 bits
        // take one column each.
        {QString::fromUtf8("K\xC3\xB6ln\tx"), QString::fromUtf8("K\xC3\xB6ln    x")},
        {QString::fromUtf8("\xF0\x9D\x84\x9E\tx"), QString::fromUtf8("\xF0\x9D\x84\x9E       x")},
    };
    for (const auto& [line, expanded] : cases)
        EXPECT_EQ(ExpandTabs(line), expanded) << line.toStdString();
}

TEST(QtPrinterTest, WithoutPrinterTheLinesBecomeAPdfBesideTheReport) {
    struct Case {
        const char* label;
        int lines;
        int minPages;
        int maxPages;
    };
    // The limits are wide because the lines that fit on a page depend on font and paper: 400 lines
    // on 4 to 40 pages means 100 down to 10 on each.
    const Case cases[] = {{"OnePage", 7, 1, 1}, {"ManyPages", 400, 4, 40}};
    for (const auto& c : cases) {
        testing::TempFolder folder;
        Lines lines;
        for (int i = 1; i <= c.lines; ++i) {
            lines.push_back("Satz " + std::to_string(i) + "\tOrt\t(Köln/<Null>);");
        }
        QtPrinter printer([] { return QString(); });
        const auto pdf = folder.Path() / "berichtstext.pdf";
        const auto outcome = printer.PrintDocument(lines, pdf);
        EXPECT_EQ(outcome.kind, report::PrintOutcome::Kind::Pdf) << c.label;
        EXPECT_EQ(outcome.pdfFile, pdf);
        const QByteArray bytes = ReadAll(pdf);
        ASSERT_TRUE(bytes.startsWith("%PDF-")) << c.label;
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << c.label;
        const int pages = PageCount(bytes);
        EXPECT_GE(pages, c.minPages) << c.label;
        EXPECT_LE(pages, c.maxPages) << c.label;

        // Every line shows, in order (blanks aside: the PDF maps them loosely).
        QString expected;
        for (const auto& line : lines) expected += QString::fromStdString(line);
        // A lost, doubled or misplaced line fails here. Removing the blanks also removes the tabs,
        // so the unexpanded lines can serve as the expected text.
        EXPECT_EQ(testing::WithoutBlanks(testing::PdfText(bytes)), testing::WithoutBlanks(expected))
            << c.label;

        // A second reader checks the file where it is installed; elsewhere the case ends here
        // without failing.
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty()) continue;
        QProcess process;
        process.start(pdftotext, {QString::fromStdString(pdf.string()), "-"});
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(text.contains("Satz 1")) << c.label;
        EXPECT_TRUE(text.contains(QString("Satz %1").arg(c.lines))) << c.label;
        EXPECT_TRUE(text.contains("Köln/<Null>")) << c.label;
    }
}

// The folder "fehlt" is never created, so the file cannot be opened for writing. The message must
// name the path, and no file may be left there.
TEST(QtPrinterTest, UnwritablePdfIsReportedAsFailure) {
    testing::TempFolder folder;
    QtPrinter printer([] { return QString(); });
    const auto pdf = folder.Path() / "fehlt" / "berichtstext.pdf";
    const auto outcome = printer.PrintDocument({"Ende der Auswertung!"}, pdf);
    EXPECT_EQ(outcome.kind, report::PrintOutcome::Kind::Failed);
    EXPECT_NE(outcome.error.find(pdf.string()), std::string::npos) << outcome.error;
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace feldwerk::qtview
