#include "app/ProgramFolder.h"

#include <system_error>

namespace feldwerk::app {

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path ResolveProgramFolder(const char* home,
                                           const std::filesystem::path& executableFolder) {
    if (home != nullptr && *home != '\0') return std::filesystem::path(home);
    return executableFolder;
}

std::filesystem::path FindDeliveredFile(const AppContext& context,
                                        const std::filesystem::path& name) {
    std::error_code ec;
    auto inProgramFolder = context.programFolder / name;
    if (std::filesystem::exists(inProgramFolder, ec)) return inProgramFolder;
    return context.executableFolder / name;
}

}  // namespace feldwerk::app
