// What a piece of code writes to standard output (stdio, iostreams and file
// descriptor 1), caught in a temporary file instead of reaching the terminal.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

#include "FileBytes.h"
#include "TempFolder.h"

namespace feldwerk::testing {

// Runs code and returns its standard output; rethrows what it throws after
// standard output is back.
inline std::string CapturedStdout(const std::function<void()>& code) {
    TempFolder dir;
    const std::string file = dir.File("stdout");
    std::cout.flush();
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int sink = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || sink < 0 || ::dup2(sink, STDOUT_FILENO) < 0) {
        throw std::runtime_error("cannot catch standard output");
    }
    ::close(sink);
    auto restore = [&] {
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
    };
    try {
        code();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return FileBytes(file);
}

}  // namespace feldwerk::testing
