// Ending the program from inside the Qt event loop. An exception must not
// pass through Qt's event dispatch, so every call from a view into a model
// goes through Guard, which lets none out: a ProgramExit stops the event
// loops with its code, and a modal dialog that returns while an exit is
// pending throws it again, so the handler that waited for it does not go on.
#pragma once

#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "data/values/DataError.h"

namespace feldwerk::qtview {

class QtExit {
  public:
    // How an exception that no handler of a window took reaches the user.
    struct Reports {
        // Shows a data-layer error; the program goes on.
        std::function<void(const data::DataError&)> dataError;
        // Shows any other error just before the program ends.
        std::function<void(const std::string& what)> fatal;
    };

    // diagnostics: where an error that ends the program is also written, as
    // main() writes one; not owned, must outlive this object.
    explicit QtExit(std::ostream& diagnostics = std::cerr) : diagnostics_(diagnostics) {}

    // An unset report writes to the diagnostics instead of showing.
    void SetReports(Reports reports) { reports_ = std::move(reports); }

    // Runs call; returns true when it returned normally. Nothing is thrown
    // out of Guard. On ProgramExit it records the code and makes every
    // running event loop return. A DataError is shown and the program goes
    // on. Any other exception is shown and ends the program with
    // kExitFatal. A call while an end is pending is not run.
    bool Guard(const std::function<void()>& call) noexcept;
    // Throws the pending ProgramExit again, if any.
    void RethrowPending() const;
    std::optional<int> Pending() const noexcept { return pending_; }

  private:
    void End(int code) noexcept;
    void Fail(const char* what) noexcept;
    void ShowDataError(const data::DataError& error) noexcept;

    std::ostream& diagnostics_;
    Reports reports_;
    std::optional<int> pending_;
};

}  // namespace feldwerk::qtview
