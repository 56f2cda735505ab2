/*
 * Compares two database texts first as text, then by the device and inode behind them.
 */
#include "app/SameDatabase.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>

namespace feldwerk::app {
namespace {

std::optional<std::pair<dev_t, ino_t>> FileIdentity(std::string_view text) {
    // A NUL would end the path early in c_str(), and stat would look at a different, shorter path.
    if (text.empty() || text.starts_with("odbc:") || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(std::string(text).c_str(), &st) != 0) return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

bool SameDatabase(std::string_view first, std::string_view second) {
    if (first == second) return true;
    const auto a = FileIdentity(first);
    // Two empty optionals compare equal, so without the first test two different missing files
    // would match.
    return a && a == FileIdentity(second);
}

}  // namespace feldwerk::app
