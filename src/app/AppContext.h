// The program's own values that start-up determines: version information,
// program folder and help file. The shared state of the run (command line,
// logon name, connections) is the data layer's Session. One object, created
// in main() and passed to whoever needs it.
#pragma once

#include <filesystem>
#include "app/ProgramInfo.h"

namespace feldwerk::app {

struct AppContext {
    ProgramInfo info;
    std::filesystem::path programFolder;     // absolute; see ProgramFolder.h
    std::filesystem::path executableFolder;  // where the build puts the delivered files
    std::filesystem::path resourceFolder;    // where an installation puts them
    std::filesystem::path helpFile;          // set during start-up
};

}  // namespace feldwerk::app
