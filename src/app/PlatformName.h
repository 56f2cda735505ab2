// The name of the system the program runs on, as the start-up window shows
// it: the running kernel's name and its machine type.
#pragma once

#include <string>

namespace feldwerk::app {

// "Linux x86_64" on a 64-bit PC: the kernel's system name and machine from
// uname, joined by a blank; the system name alone when the machine is empty,
// and "unbekannt / unknown" when the kernel gives neither.
std::string PlatformName();

}  // namespace feldwerk::app
