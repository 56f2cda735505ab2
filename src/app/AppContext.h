// The program-wide values of one run that start-up determines: version
// information, program folder, help file, command line and logon name. One
// object, created in main() and passed to whoever needs it.
#pragma once

#include <filesystem>
#include <string>

#include "app/ProgramInfo.h"

namespace feldwerk::app {

struct AppContext {
    ProgramInfo info;
    std::filesystem::path programFolder;     // FELDWERK_HOME, else the executable's folder
    std::filesystem::path executableFolder;  // where the build puts the delivered files
    std::filesystem::path helpFile;          // set during start-up
    std::string Befehlszeile;                // command line text; not empty during a batch run
    std::string Anmeldename;                 // logon name of the process owner
};

}  // namespace feldwerk::app
