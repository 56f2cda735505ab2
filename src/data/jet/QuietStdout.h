// Keeps a library's own printing off the program's standard output, which
// carries the program's messages and summaries: libmdb dumps the bytes of
// damaged property pages there with printf.
#pragma once

namespace feldwerk::data {

class QuietStdout {
  public:
    // From here on, what is written to standard output (the stdio stream, the
    // iostreams on it and file descriptor 1) goes nowhere; what was written
    // before is flushed to the real output first. Does nothing when standard
    // output is closed or /dev/null cannot be opened. Never throws. Standard
    // output is the process's: no other thread may write to it meanwhile.
    QuietStdout() noexcept;
    // Flushes what was written meanwhile into nowhere and gives standard
    // output back.
    ~QuietStdout();
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

  private:
    int saved_ = -1;  // the real standard output while quiet
};

}  // namespace feldwerk::data
