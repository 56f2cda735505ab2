// Where the program finds its files: the program folder holds the rule file,
// the setting files and the report; the files delivered with the program are
// read from there and, when missing there, from the executable's folder and
// then from the installed resource folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "app/AppContext.h"

namespace feldwerk::app {

// The folder of the running executable (from /proc/self/exe); the current
// folder when that cannot be read.
std::filesystem::path ExecutableFolder();

// The installed resource folder, <install prefix>/share/feldwerk: found from
// the executable's folder <install prefix>/bin, so it follows the prefix given
// at install time; a data folder configured as an absolute path is taken as
// it stands.
std::filesystem::path InstalledResourceFolder();

// What the program folder is decided from. An empty text counts as unset.
struct ProgramFolderSources {
    std::string home;                     // FELDWERK_HOME
    std::string xdgConfigHome;            // XDG_CONFIG_HOME
    std::string userHome;                 // HOME, else the account's home folder
    std::filesystem::path currentFolder;  // absolute
    std::filesystem::path executableFolder;
    // True when an installation's resource folder lies beside the executable
    // (InstalledResourceFolder exists): the executable is an installed
    // program, whose folder is a system's or a prefix's, not a program folder.
    bool installed = false;
    // True when the user may create files in the folder.
    std::function<bool(const std::filesystem::path&)> writable;
};

// The sources of this process: its environment, its current folder, the
// executable's folder, whether it is installed, and write access as the
// operating system grants it.
ProgramFolderSources ProcessProgramFolderSources();

// The program folder, absolute (unless the current folder is unknown and
// FELDWERK_HOME relative): FELDWERK_HOME when set and not empty, taken
// relative to the current folder; else the executable's folder when it is
// writable and not installed (the build folder, or a copy of it); else
// XDG_CONFIG_HOME/KEMO-Feldwerk, where XDG_CONFIG_HOME counts only when
// absolute and defaults to <user home>/.config; else (no home at all) the
// executable's folder. Only reads; creates nothing.
std::filesystem::path ResolveProgramFolder(const ProgramFolderSources& sources);

// ResolveProgramFolder, and the per-user folder created (with its parents)
// when that is the one chosen and it is missing. A folder that cannot be
// created is returned all the same; its files then fail to be written with
// their own messages. Never throws.
std::filesystem::path ProgramFolderAtStart(const ProgramFolderSources& sources);

// The path of a delivered file or folder (relative name): the first of the
// program folder, the executable's folder and the resource folder of the
// context that holds it; the executable folder's path when none does.
std::filesystem::path FindDeliveredFile(const AppContext& context,
                                        const std::filesystem::path& name);

// The help book, as a delivered file below those folders.
inline constexpr const char* kHelpBook = "Hilfe/KEMO-Feldwerk.html";

// The help book every window shows: the one start-up chose
// (context.helpFile), or, before start-up has chosen, the one
// FindDeliveredFile finds.
std::filesystem::path HelpBook(const AppContext& context);

}  // namespace feldwerk::app
