// The logon name of the process owner, with the registry fallback when the
// system cannot name the user.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/Dialogs.h"
#include "app/RegistryView.h"

namespace feldwerk::app {

// The login name of the account that owns the process; nullopt when the
// system has no entry for it.
std::optional<std::string> SystemLogonName();

struct LogonResult {
    std::string anmeldename;   // what the system call gave ("" after the fallback)
    std::string usernameText;  // what the main window's Username box shows
};

// The system's name when it gives one; otherwise RegistryUsername, which ends
// the program (ProgramExit) with its message when the registry has none.
LogonResult DetermineLogon(Dialogs& dialogs, RegistryView& registry,
                           const std::function<std::optional<std::string>()>& systemLogon,
                           std::string_view mainCaption);

}  // namespace feldwerk::app
