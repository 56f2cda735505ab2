// Writing berichtstext.txt during a report run: each run replaces the file;
// every finding becomes one line ended by CR LF, in Windows-1252 while every
// line has that form and the whole file in UTF-8 from the first line that
// does not.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "report/ReportSink.h"

namespace feldwerk::report {

class ReportFile : public ReportSink {
  public:
    ReportFile() = default;
    // Closes the file.
    ~ReportFile() override;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Creates the file or empties it and keeps it open for writing. Returns
    // false when it cannot be created; the object then writes nothing.
    bool Open(const std::filesystem::path& path);
    // Writes what is pending and closes. Returns false when any line of this
    // run could not be written, also when the file was lost while it turned
    // to UTF-8. Closing it again returns true.
    bool Close();
    bool IsOpen() const noexcept { return out_.is_open(); }

    // Appends one line (UTF-8, without its line end). Ignored while closed.
    void AppendLine(std::string_view line);

    // ReportSink: the line form follows from the type and the Null sides; two
    // Null values write nothing.
    void Abweichung(const std::string& satz, const std::string& feldname, int adoType,
                    const data::Value& ziel, const data::Value& import) override;
    void Fehlsatz(const std::string& satz) override;

  private:
    bool SwitchToUtf8();

    std::filesystem::path path_;
    std::ofstream out_;
    bool utf8_ = false;
    bool failed_ = false;
};

}  // namespace feldwerk::report
