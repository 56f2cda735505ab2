/*
 * Finds the user's name in the system's account database and turns to the registry only when that
 * gives none. The system lookup is passed in as a function, so DetermineLogon does not depend on
 * SystemLogonName.
 */
#include "app/LogonName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "app/RegistryRead.h"

namespace feldwerk::app {

std::optional<std::string> SystemLogonName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 when the system states no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing account is not an error for getpwuid_r: it returns 0 and leaves found null, so
    // both are tested.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr) {
        return std::nullopt;
    }
    // Copied because pw_name points into buffer, which ends with this function.
    return std::string(found->pw_name);
}

LogonResult DetermineLogon(Dialogs& dialogs, RegistryView& registry,
                           const std::function<std::optional<std::string>()>& systemLogon,
                           std::string_view mainCaption) {
    if (auto name = systemLogon ? systemLogon() : std::nullopt) {
        return LogonResult{*name, *name};
    }
    // anmeldename stays empty here, which lets the caller tell a registry name from a system name.
    return LogonResult{{}, RegistryUsername(dialogs, registry, mainCaption)};
}

}  // namespace feldwerk::app
