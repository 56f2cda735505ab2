#include "app/ProgramFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#ifndef FELDWERK_RESOURCE_DIR
#error "FELDWERK_RESOURCE_DIR names the installed resource folder"
#endif

namespace feldwerk::app {
namespace {

constexpr const char* kUserFolderName = "KEMO-Feldwerk";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The per-user configuration folder, or empty when no home is known.
std::filesystem::path UserFolder(const ProgramFolderSources& sources) {
    std::filesystem::path config;
    if (std::filesystem::path(sources.xdgConfigHome).is_absolute()) {
        config = sources.xdgConfigHome;
    } else if (!sources.userHome.empty()) {
        config = std::filesystem::path(sources.userHome) / ".config";
    } else {
        return {};
    }
    return config / kUserFolderName;
}

bool OwnsUserFolder(const ProgramFolderSources& sources) {
    if (!sources.home.empty()) return false;
    // Root may write any folder, and a user the prefix of an installation
    // of their own: write access alone would put the program's files among
    // the installed programs.
    const bool executableFolderServes =
        !sources.installed && sources.writable && sources.writable(sources.executableFolder);
    return !executableFolderServes && !UserFolder(sources).empty();
}

}  // namespace

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path InstalledResourceFolder() {
    // Taken from where the executable lies, so that an installation made with
    // any prefix, or moved as a whole, finds its own files.
    const std::filesystem::path configured = FELDWERK_RESOURCE_DIR;
    if (configured.is_absolute()) return configured;
    return (ExecutableFolder() / configured).lexically_normal();
}

ProgramFolderSources ProcessProgramFolderSources() {
    ProgramFolderSources sources;
    sources.home = Environment("FELDWERK_HOME");
    sources.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    sources.userHome = Environment("HOME");
    if (sources.userHome.empty()) {
        const passwd* account = ::getpwuid(::getuid());
        if (account != nullptr && account->pw_dir != nullptr) sources.userHome = account->pw_dir;
    }
    std::error_code ec;
    sources.currentFolder = std::filesystem::current_path(ec);
    sources.executableFolder = ExecutableFolder();
    sources.installed = std::filesystem::is_directory(InstalledResourceFolder(), ec);
    sources.writable = [](const std::filesystem::path& folder) {
        return ::access(folder.c_str(), W_OK | X_OK) == 0;
    };
    return sources;
}

std::filesystem::path ResolveProgramFolder(const ProgramFolderSources& sources) {
    // Made absolute here, once: start-up changes the current folder later.
    if (!sources.home.empty()) return sources.currentFolder / sources.home;
    if (OwnsUserFolder(sources)) return UserFolder(sources);
    return sources.executableFolder;
}

std::filesystem::path ProgramFolderAtStart(const ProgramFolderSources& sources) {
    auto folder = ResolveProgramFolder(sources);
    if (OwnsUserFolder(sources)) {
        std::error_code ignored;  // a folder that cannot be made shows when its files are written
        std::filesystem::create_directories(folder, ignored);
    }
    return folder;
}

std::filesystem::path FindDeliveredFile(const AppContext& context,
                                        const std::filesystem::path& name) {
    for (const auto* folder :
         {&context.programFolder, &context.executableFolder, &context.resourceFolder}) {
        if (folder->empty()) continue;
        std::error_code ec;
        auto candidate = *folder / name;
        if (std::filesystem::exists(candidate, ec)) return candidate;
    }
    return context.executableFolder / name;
}

std::filesystem::path HelpBook(const AppContext& context) {
    if (!context.helpFile.empty()) return context.helpFile;
    return FindDeliveredFile(context, kHelpBook);
}

}  // namespace feldwerk::app
