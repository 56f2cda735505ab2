// The printer port: the report window hands over the lines of one print
// document; the Qt implementation sends them to the default printer or, with
// no printer, writes a PDF.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace feldwerk::report {

struct PrintOutcome {
    enum class Kind { Printer, Pdf, Failed };
    Kind kind = Kind::Failed;
    std::string printerName;        // Printer: where the job went
    std::filesystem::path pdfFile;  // Pdf: the file written
    std::string error;              // Failed: why, for the message
};

class Printer {
  public:
    virtual ~Printer() = default;
    // Prints the lines (UTF-8), one per printed line, in landscape, as one
    // job to the default printer; when there is no printer, writes them as a
    // PDF to pdfFallback, replacing it. Never throws.
    virtual PrintOutcome PrintDocument(const std::vector<std::string>& lines,
                                       const std::filesystem::path& pdfFallback) = 0;
};

// The printer port where nothing can be printed (the batch road, which shows
// no report window): every document fails, saying why.
class NoPrinter : public Printer {
  public:
    PrintOutcome PrintDocument(const std::vector<std::string>&,
                               const std::filesystem::path&) override {
        return {PrintOutcome::Kind::Failed,
                {},
                {},
                "ohne Fenster wird nicht gedruckt / nothing is printed without a window"};
    }
};

}  // namespace feldwerk::report
