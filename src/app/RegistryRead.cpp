/*
 * Reads registry values by hive name and finds the logon name with two such reads. The reader
 * gives strings their terminating zero back, and the logon look-up relies on that zero to tell a
 * found string from the empty result of a failed read.
 */
#include "app/RegistryRead.h"

#include <optional>

#include "app/ErrorInfo.h"
#include "app/MessageStyle.h"
#include "app/ProgramExit.h"

namespace feldwerk::app {

std::string sdaGetRegEntry(Dialogs& dialogs, RegistryView& registry, std::string_view hiveName,
                           std::string_view key, std::string_view valueName, long& valueType) {
    const auto hive = HiveFromName(hiveName);
    if (!hive) return {};
    try {
        const auto value = registry.ReadValue(*hive, key, valueName);
        if (!value) return {};
        // Set only when a value was found; on every other path the caller's variable keeps its old
        // content.
        valueType = value->type;
        std::string data = value->data;
        if (value->type == kRegSz) data.push_back('\0');
        return data;
    } catch (const RuntimeError& e) {
        dialogs.MsgBox(std::to_string(e.Info().number) + ">  " + e.Info().description, kCritical,
                       "GenUtils/sdaGetRegEntry");
        return {};
    }
}

namespace {

// A stored empty string arrives as a single zero and gives "", which is found; a failed read has
// no zero and gives nullopt.
std::optional<std::string> BeforeZero(const std::string& value) {
    const auto zero = value.find('\0');
    if (zero == std::string::npos) return std::nullopt;
    return value.substr(0, zero);
}

}  // namespace

std::string RegistryUsername(Dialogs& dialogs, RegistryView& registry,
                             std::string_view mainCaption) {
    constexpr std::string_view kKey = "System\\CurrentControlSet\\Control";
    long type = 0;
    if (auto first = BeforeZero(
            sdaGetRegEntry(dialogs, registry, "HKEY_LOCAL_MACHINE", kKey, "Current User", type))) {
        // An empty name counts as found too, so "CurrentUser" is then not tried.
        return *first;
    }
    if (auto second = BeforeZero(
            sdaGetRegEntry(dialogs, registry, "HKEY_LOCAL_MACHINE", kKey, "CurrentUser", type))) {
        return *second;
    }
    dialogs.MsgBox("Aktueller User konnte nicht ermittelt werden, Programm wird beendet!",
                   kCritical, mainCaption);
    throw ProgramExit(kExitFatal);
}

}  // namespace feldwerk::app
