/*
 * Prints lines of text in landscape on the default printer, or into a PDF file when there is none.
 * The outcome is filled in when the target is chosen and is returned only if the job starts, every
 * page break succeeds and the job ends properly; otherwise a Failed outcome with a message takes
 * its place.
 */
#include "ui/qt/QtPrinter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace feldwerk::qtview {
namespace {

constexpr int kTabWidth = 8;

QString SystemDefaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : info.printerName();
}

}  // namespace

// Fills up to the next multiple of eight: in "ab", tab, "c" the tab at column 2 becomes six blanks
// and c lands in column 8. A tab already on a stop gives eight. The columns line up only in a
// fixed-width font, as used below.
QString ExpandTabs(const QString& line) {
    QString out;
    out.reserve(line.size());
    qsizetype column = 0;  // in characters: a surrogate pair is one
    for (const QChar c : line) {
        if (c == u'\t') {
            const qsizetype blanks = kTabWidth - column % kTabWidth;
            out += QString(blanks, u' ');
            column += blanks;
        } else {
            out += c;
            if (!c.isLowSurrogate()) ++column;
        }
    }
    return out;
}

QtPrinter::QtPrinter(std::function<QString()> defaultPrinter)
    : defaultPrinter_(defaultPrinter ? std::move(defaultPrinter) : SystemDefaultPrinter) {}

report::PrintOutcome QtPrinter::PrintDocument(const std::vector<std::string>& lines,
                                              const std::filesystem::path& pdfFallback) {
    report::PrintOutcome outcome;
    QPrinter printer(QPrinter::HighResolution);
    const QString name = defaultPrinter_();
    if (name.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdfFallback.string()));
        outcome.kind = report::PrintOutcome::Kind::Pdf;
        outcome.pdfFile = pdfFallback;
    } else {
        printer.setPrinterName(name);
        outcome.kind = report::PrintOutcome::Kind::Printer;
        outcome.printerName = name.toStdString();
    }
    printer.setDocName(QStringLiteral("berichtstext"));
    printer.setPageOrientation(QPageLayout::Landscape);

    QPainter painter;
    if (!painter.begin(&printer)) {
        return {report::PrintOutcome::Kind::Failed,
                {},
                {},
                name.isEmpty()
                    ? pdfFallback.string() + " kann nicht geschrieben werden / cannot be written"
                    : "Drucker " + name.toStdString() + " nicht bereit / printer not ready"};
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    painter.setFont(font);
    // Measured for the printer, so the heights are in the same device pixels as the page height
    // below.
    const QFontMetricsF metrics(font, &printer);
    const qreal lineHeight = metrics.lineSpacing();
    const qreal pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    qreal y = metrics.ascent();
    bool complete = true;
    for (const auto& line : lines) {
        // y is the baseline. With ascent 80, descent 20, spacing 100 and a page height of 250,
        // lines go to 80 and 180; the third would reach 300 and starts a new page at 80.
        if (y + metrics.descent() > pageHeight) {
            complete = printer.newPage();
            if (!complete) break;
            y = metrics.ascent();
        }
        painter.drawText(QPointF(0, y), ExpandTabs(QString::fromStdString(line)));
        y += lineHeight;
    }
    // end comes first in the condition, so the job is closed even after a failed page break.
    if (!painter.end() || !complete) {
        return {report::PrintOutcome::Kind::Failed, {}, {}, "Druckauftrag / print job"};
    }
    return outcome;
}

}  // namespace feldwerk::qtview
