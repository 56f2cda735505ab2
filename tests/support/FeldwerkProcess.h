// The program started as a process by a test: the shell command that runs
// the built feldwerk with its program folder and the driver manager's files
// at the test's places, so that it never touches the user's own.
#pragma once

#include <sys/wait.h>

#include <string>
#include <utility>
#include <vector>

namespace feldwerk::testing {

// The title of the built program's messages.
inline const std::string kProgramTitle = "KEMO-Feldwerk Version: " FELDWERK_VERSION_TEXT;

// The text in single quotes for the shell; a quote inside it ends the quotes,
// stands escaped and opens them again.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct FeldwerkCommand {
    std::string home = {};        // FELDWERK_HOME
    std::string odbcSysIni = {};  // ODBCSYSINI: the driver list and the system data sources
    std::string odbcIni = {};     // ODBCINI: the user's data sources
    std::vector<std::pair<std::string, std::string>> environment = {};  // further variables
    std::string arguments = {};                                         // as the shell reads them
    std::string out = {};     // the file standard output goes to
    std::string err = {};     // the file standard error goes to; empty: with standard output
    std::string folder = {};  // the folder it starts in; empty: the test's own
};

// The shell command of c.
inline std::string CommandLine(const FeldwerkCommand& c) {
    std::string command;
    if (!c.folder.empty()) command += "cd " + ShellQuoted(c.folder) + " && ";
    command += "env FELDWERK_HOME=" + ShellQuoted(c.home) +
               " ODBCSYSINI=" + ShellQuoted(c.odbcSysIni) + " ODBCINI=" + ShellQuoted(c.odbcIni);
    for (const auto& [name, value] : c.environment)
        command += " " + name + "=" + ShellQuoted(value);
    command += " " + ShellQuoted(std::string(FELDWERK_BINARY_DIR) + "/feldwerk");
    if (!c.arguments.empty()) command += " " + c.arguments;
    command += " >" + ShellQuoted(c.out) + (c.err.empty() ? " 2>&1" : " 2>" + ShellQuoted(c.err));
    return command;
}

// "feldwerk /batch" on the program folder home, the driver manager's files
// (home/sys, home/odbc.ini) and the output (out.txt, err.txt) in it.
inline std::string BatchCommandLine(const std::string& home) {
    return CommandLine({
        .home = home,
        .odbcSysIni = home + "/sys",
        .odbcIni = home + "/odbc.ini",
        .arguments = "/batch",
        .out = home + "/out.txt",
        .err = home + "/err.txt",
    });
}

// The exit code in a std::system status; -1 when the program did not end normally.
inline int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace feldwerk::testing
