// The printer port with Qt: the lines go to the system's default printer,
// in landscape and a fixed-pitch font so the TAB columns line up; with no
// printer they become a PDF.
#pragma once

#include <QString>
#include <functional>

#include "report/Printer.h"

namespace feldwerk::qtview {

class QtPrinter : public report::Printer {
  public:
    // defaultPrinter names the default printer, "" when there is none; when
    // empty, the system is asked (QPrinterInfo).
    explicit QtPrinter(std::function<QString()> defaultPrinter = {});

    report::PrintOutcome PrintDocument(const std::vector<std::string>& lines,
                                       const std::filesystem::path& pdfFallback) override;

  private:
    std::function<QString()> defaultPrinter_;
};

// A line with every TAB replaced by blanks up to the next multiple of eight
// columns (counted in characters), as a text printer would show it.
QString ExpandTabs(const QString& line);

}  // namespace feldwerk::qtview
