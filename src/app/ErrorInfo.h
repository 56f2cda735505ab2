// A run-time error as the error handlers see it: number, source and
// description. RuntimeError carries one through an exception.
#pragma once

#include <stdexcept>
#include <string>

namespace feldwerk::app {

struct ErrorInfo {
    long number = 0;
    std::string source;
    std::string description;
};

class RuntimeError : public std::runtime_error {
  public:
    explicit RuntimeError(ErrorInfo info)
        : std::runtime_error(info.description), info_(std::move(info)) {}
    const ErrorInfo& Info() const noexcept { return info_; }

  private:
    ErrorInfo info_;
};

}  // namespace feldwerk::app
