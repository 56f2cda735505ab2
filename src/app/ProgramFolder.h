// Where the program finds its files: the program folder holds the rule file,
// the setting files and the report; the files delivered with the program are
// read from there and, when missing there, from the executable's folder.
#pragma once

#include <filesystem>

#include "app/AppContext.h"

namespace feldwerk::app {

// The folder of the running executable (from /proc/self/exe); the current
// folder when that cannot be read.
std::filesystem::path ExecutableFolder();

// home when it is set and not empty (the FELDWERK_HOME variable), else
// executableFolder.
std::filesystem::path ResolveProgramFolder(const char* home,
                                           const std::filesystem::path& executableFolder);

// The path of a delivered file or folder (relative name): in the program
// folder when it exists there, else in the executable's folder (which may not
// hold it either; the caller then finds nothing there).
std::filesystem::path FindDeliveredFile(const AppContext& context,
                                        const std::filesystem::path& name);

}  // namespace feldwerk::app
