/*
 * Builds a display text from two uname fields, with a fixed fallback.
 */
#include "app/PlatformName.h"

#include <sys/utsname.h>

namespace feldwerk::app {

std::string PlatformName() {
    utsname names{};
    if (uname(&names) != 0) return "unbekannt / unknown";
    std::string text = names.sysname;
    const std::string machine = names.machine;
    // No leading blank when only the machine is known.
    if (!machine.empty()) text += (text.empty() ? "" : " ") + machine;
    return text.empty() ? "unbekannt / unknown" : text;
}

}  // namespace feldwerk::app
