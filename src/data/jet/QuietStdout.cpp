/*
 * Points file descriptor 1 at /dev/null while the object lives; saved_ holds a duplicate of the
 * real output for the destructor to put back.
 */
#include "data/jet/QuietStdout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace feldwerk::data {

namespace {

// Flushes both buffers, so pending text goes where descriptor 1 points before it is switched.
void FlushStdout() noexcept {
    std::cout.flush();
    std::fflush(stdout);
}

}  // namespace

QuietStdout::QuietStdout() noexcept {
    FlushStdout();
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) return;
    saved_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0 && ::dup2(sink, STDOUT_FILENO) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
    ::close(sink);
}

QuietStdout::~QuietStdout() {
    if (saved_ < 0) return;
    FlushStdout();
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
}

}  // namespace feldwerk::data
