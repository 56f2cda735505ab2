// mdbtools' mdb-export as a second, independent reader of Access tables for
// the jet tests: runs it on one table and parses its CSV into cells.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace feldwerk::data::testing {

struct ExportCell {
    std::string text;
    bool quoted = false;  // mdb-export quotes texts, dates and GUIDs; Null is empty, unquoted
    bool operator==(const ExportCell&) const = default;
};

struct ExportTable {
    std::vector<std::string> columns;
    std::vector<std::vector<ExportCell>> rows;
};

// The path of mdb-export on PATH; "" when mdbtools is not installed.
std::string MdbExportProgram();

// Exports a whole table with dates as "YYYY-MM-DD HH:MM:SS", binary values
// in upper-case hex and booleans as 1 / 0. Returns nullopt when the program
// fails, runs longer than limit or its output is not CSV as expected; error
// then says why.
std::optional<ExportTable> MdbExport(const std::string& file, const std::string& table,
                                     std::string& error,
                                     std::chrono::seconds limit = std::chrono::seconds(600));

// Parses mdb-export's CSV: "," between cells, '"' around quoted ones (a
// doubled quote inside), "\n" after each row. The first row names the
// columns. nullopt for text that is not such CSV.
std::optional<ExportTable> ParseExportCsv(const std::string& csv);

}  // namespace feldwerk::data::testing
