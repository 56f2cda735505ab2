/*
 * Exports one table of an Access file by running mdb-export as a child process and parses the CSV
 * it prints into column names and rows of cells. The tool is looked up on PATH, and its output is
 * parsed only after it has exited with 0. Failures come back as nullopt, and MdbExport puts the
 * reason into error.
 */
#include "MdbExport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace feldwerk::data::testing {

std::string MdbExportProgram() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry means the current folder.
        const auto candidate = std::filesystem::path(dir.empty() ? "." : dir) / "mdb-export";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

namespace {

// Runs argv without a shell and returns its standard output; nullopt when it
// cannot start, exits with a failure or runs longer than limit (then killed).
std::optional<std::string> Run(const std::vector<std::string>& argv, std::chrono::seconds limit) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
        ::close(pipeFds[0]);
        // The alarm outlives exec: a reader that loops on a damaged file ends.
        ::alarm(static_cast<unsigned>(limit.count()));
        // execv wants an array that ends in a null pointer and does not search PATH, so argv[0]
        // has to be a path, as MdbExportProgram returns.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[65536];
    while (true) {
        // The pipe is drained before waitpid: a child with more output than the pipe holds would
        // otherwise block in its write while the parent waits for it.
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by the alarm has not exited normally, and 127 marks a failed exec; in both
    // cases the output read so far is dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

}  // namespace

std::optional<ExportTable> ParseExportCsv(const std::string& csv) {
    std::vector<std::vector<ExportCell>> lines;
    std::vector<ExportCell> line;
    ExportCell cell;
    std::size_t i = 0;
    // Cleared once a cell has begun, so a quote further on is plain text: 5" stays 5".
    bool atCellStart = true;
    while (i < csv.size()) {
        const char c = csv[i];
        if (atCellStart && c == '"') {
            cell.quoted = true;
            ++i;
            while (true) {
                if (i >= csv.size()) return std::nullopt;
                if (csv[i] == '"') {
                    if (i + 1 < csv.size() && csv[i + 1] == '"') {
                        cell.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell.text += csv[i++];
            }
            atCellStart = false;
            if (i < csv.size() && csv[i] != ',' && csv[i] != '\n') return std::nullopt;
            continue;
        }
        if (c == ',' || c == '\n') {
            line.push_back(std::move(cell));
            // Moving from the cell leaves its quoted mark set, so the next cell needs a new one.
            cell = ExportCell{};
            atCellStart = true;
            ++i;
            if (c == '\n') {
                lines.push_back(std::move(line));
                line.clear();
            }
            continue;
        }
        cell.text += c;
        atCellStart = false;
        ++i;
    }
    // Stores a last line that has no line break. After a final line break both conditions are
    // false, so no empty row is added.
    if (!atCellStart || !line.empty()) {
        line.push_back(std::move(cell));
        lines.push_back(std::move(line));
    }
    if (lines.empty()) return std::nullopt;
    ExportTable table;
    for (auto& name : lines.front()) table.columns.push_back(std::move(name.text));
    for (std::size_t r = 1; r < lines.size(); ++r) {
        // A blank line counts as one empty cell, so it passes only in a table with one column.
        if (lines[r].size() != table.columns.size()) return std::nullopt;
        table.rows.push_back(std::move(lines[r]));
    }
    return table;
}

std::optional<ExportTable> MdbExport(const std::string& file, const std::string& table,
                                     std::string& error, std::chrono::seconds limit) {
    const std::string program = MdbExportProgram();
    if (program.empty()) {
        error = "mdb-export is not installed";
        return std::nullopt;
    }
    // The separator, quote and line break given here are the ones ParseExportCsv splits on, so
    // they must change together. Dates arrive as 2003-12-24 13:45:00 and binary data as hex
    // digits.
    const auto csv = Run({program, "-D", "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S", "-b",
                          "hex", "-d", ",", "-q", "\"", "-R", "\n", file, table},
                         limit);
    if (!csv) {
        error = "mdb-export failed on " + file + " [" + table + "]";
        return std::nullopt;
    }
    auto parsed = ParseExportCsv(*csv);
    if (!parsed) error = "mdb-export's output for [" + table + "] is not CSV as expected";
    return parsed;
}

}  // namespace feldwerk::data::testing
