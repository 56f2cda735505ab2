// "The program ends at once": thrown wherever a fatal message has been shown,
// caught only in main(). Unwinding closes handles through their destructors;
// no unload handler runs and nothing is saved.
#pragma once

#include <exception>

namespace feldwerk::app {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitInvalidArgument = 2;

class ProgramExit : public std::exception {
  public:
    explicit ProgramExit(int code) noexcept : code_(code) {}
    // The process exit code main() returns.
    int Code() const noexcept { return code_; }
    const char* what() const noexcept override { return "program exit"; }

  private:
    int code_;
};

}  // namespace feldwerk::app
