// Runs a piece of test code in a child process and hands back the text it
// produced. The driver manager keeps its configuration folder and read
// values for the life of a process, so each configuration needs a fresh one.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace feldwerk::testing {

// The text body returned in the child, or "child failed: ..." when it threw
// or did not end normally.
inline std::string RunIsolated(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "child failed: pipe";
    const pid_t pid = fork();
    if (pid < 0) return "child failed: fork";
    if (pid == 0) {
        close(fds[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = std::string("child failed: ") + e.what();
        } catch (...) {
            result = "child failed: unknown exception";
        }
        std::size_t written = 0;
        while (written < result.size()) {
            const auto n = write(fds[1], result.data() + written, result.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, buffer + n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + output;
    return output;
}

// RunIsolated with the driver manager pointed at a temporary configuration:
// ODBCSYSINI (driver list, system data sources) and ODBCINI (the user's file).
inline std::string RunWithOdbcFiles(const std::string& systemFolder, const std::string& userFile,
                                    const std::function<std::string()>& body) {
    return RunIsolated([&] {
        setenv("ODBCSYSINI", systemFolder.c_str(), 1);
        setenv("ODBCINI", userFile.c_str(), 1);
        return body();
    });
}

}  // namespace feldwerk::testing
