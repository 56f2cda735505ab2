// General registry reading (sdaGetRegEntry) and the registry fallback for the
// logon name.
#pragma once

#include <string>
#include <string_view>

#include "app/Dialogs.h"
#include "app/RegistryView.h"

namespace feldwerk::app {

// The value's data as read, with the terminating zero character a string is
// stored with; valueType is set to the value's type. "" when the hive name is
// not one of the seven (exact letter case), the key does not open or the value
// is missing. A RuntimeError of the registry shows "<number>>  <text>"
// (style 16, title "GenUtils/sdaGetRegEntry") and gives "".
std::string sdaGetRegEntry(Dialogs& dialogs, RegistryView& registry, std::string_view hiveName,
                           std::string_view key, std::string_view valueName, long& valueType);

// The logon name from "Current User", else "CurrentUser", of
// HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control: the text before the
// zero character. A value without one counts as not found. When neither is
// found, shows the message (style 16, title mainCaption) and throws
// ProgramExit(kExitFatal).
std::string RegistryUsername(Dialogs& dialogs, RegistryView& registry,
                             std::string_view mainCaption);

}  // namespace feldwerk::app
