// Ending the program from inside the Qt event loop. An exception must not
// pass through Qt's event dispatch, so every call from a view into a model
// goes through Guard: a ProgramExit stops the event loops with its code, and
// a modal dialog that returns while an exit is pending throws it again, so
// the handler that waited for it does not go on.
#pragma once

#include <functional>
#include <optional>

namespace feldwerk::qtview {

class QtExit {
  public:
    // Runs call; on ProgramExit records the code and makes every running
    // event loop return. Returns false then.
    bool Guard(const std::function<void()>& call);
    // Throws the pending ProgramExit again, if any.
    void RethrowPending() const;
    std::optional<int> Pending() const noexcept { return pending_; }

  private:
    std::optional<int> pending_;
};

}  // namespace feldwerk::qtview
