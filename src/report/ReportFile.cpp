#include "report/ReportFile.h"

#include "app/TextDecoding.h"
#include "app/TextEncoding.h"
#include "app/TextFileReader.h"
#include "data/values/AsciiText.h"
#include "report/ReportLines.h"

namespace feldwerk::report {
ReportFile::~ReportFile() {
    Close();
}

bool ReportFile::Open(const std::filesystem::path& path) {
    Close();
    path_ = path;
    utf8_ = false;
    failed_ = false;
    out_.open(path, std::ios::binary | std::ios::trunc);
    return out_.is_open();
}

bool ReportFile::Close() {
    bool ok = !failed_;
    if (out_.is_open()) {
        out_.close();
        ok = ok && static_cast<bool>(out_);
        out_.clear();
    }
    failed_ = false;
    return ok;
}

void ReportFile::AppendLine(std::string_view line) {
    if (!out_.is_open()) return;
    std::string bytes;
    if (utf8_) {
        bytes = line;
    } else {
        bytes = app::EncodeForFile(line);
        // Text that comes back unchanged although it is not ASCII has no
        // Windows-1252 form.
        if (!data::IsAscii(line) && bytes == line) {
            if (!SwitchToUtf8()) return;
        }
    }
    bytes += "\r\n";
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out_) failed_ = true;
}

bool ReportFile::SwitchToUtf8() {
    out_.close();
    // The lines written so far are read back to be written anew; when that
    // fails they would be lost, so the report counts as incomplete.
    const auto written = app::ReadRegularFile(path_, app::kNoLimit);
    if (!written) {
        failed_ = true;
        return false;
    }
    // What was written is Windows-1252; a byte that is never UTF-8 makes the
    // reader take it so, and its own character is cut off again.
    std::string text = app::DecodeFileText(*written + "\xFF");
    text.resize(text.size() - 2);
    out_.clear();
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_.is_open()) {
        failed_ = true;
        return false;
    }
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    utf8_ = true;
    return true;
}

void ReportFile::Abweichung(const std::string& satz, const std::string& feldname, int adoType,
                            const data::Value& ziel, const data::Value& import) {
    if (auto line = FieldDifferenceLine(satz, feldname, adoType, ziel, import)) AppendLine(*line);
}

void ReportFile::Fehlsatz(const std::string& satz) {
    AppendLine(MissingRecordLine(satz));
}

}  // namespace feldwerk::report
