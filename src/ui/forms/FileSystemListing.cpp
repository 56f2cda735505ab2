#include "ui/forms/FileSystemListing.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/values/AsciiText.h"

namespace feldwerk::forms {
namespace {

namespace fs = std::filesystem;

using data::AsciiLower;

// Compares without regard to ASCII case and falls back on byte order only for a tie: "a" comes
// before "B", and "A" before "a". Without the fallback, names differing only in case would have no
// fixed order after std::sort.
bool LessByName(const std::string& a, const std::string& b) {
    const bool less =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                     [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
    const bool greater =
        std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                     [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
    return less || (!greater && a < b);
}

// The whole name has to match, and "?" stands for one byte. With "a.db.db" against "*.db" the
// pattern is used up after the first ".db", so the star is widened until it covers "a.db" and the
// rest fits.
bool Glob(std::string_view name, std::string_view pattern) {
    // Iterative match with one backtrack point for the last "*".
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // Gives the last star one more character and resumes just behind it; mark is the first
            // position of the name the star does not cover.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The length test must come first, because this form of std::equal reads as many characters from
// the literal as the pattern has.
bool IsDatabaseFileType(std::string_view pattern) {
    return pattern.empty() ||
           (pattern.size() == 5 && std::equal(pattern.begin(), pattern.end(), "*.mdb",
                                              [](char a, char b) { return AsciiLower(a) == b; }));
}

std::string Unescape(const std::string& field) {
    // /proc/self/mounts writes blanks, tabs and backslashes as octal escapes.
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits behind it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; })) {
                // Octal 040 is 32, the blank. The index moves to the last digit and the loop's own
                // step passes it.
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The type must match exactly. A type not listed here, such as tmpfs, stays among the volumes.
bool IsVirtual(const std::string& type) {
    static constexpr std::array<std::string_view, 22> kVirtual{
        "proc",       "sysfs",     "cgroup",     "cgroup2",     "devpts",   "mqueue",
        "debugfs",    "tracefs",   "securityfs", "pstore",      "bpf",      "configfs",
        "fusectl",    "hugetlbfs", "autofs",     "binfmt_misc", "devtmpfs", "efivarfs",
        "rpc_pipefs", "nsfs",      "selinuxfs",  "ramfs"};
    return std::find(kVirtual.begin(), kVirtual.end(), type) != kVirtual.end();
}

bool Hidden(const fs::path& p) {
    const std::string name = p.filename().string();
    return !name.empty() && name.front() == '.';
}

}  // namespace

std::vector<std::string> MountedVolumes() {
    // The root is entered first, so the list is not empty even when the mount table cannot be
    // opened.
    std::vector<std::string> volumes{"/"};
    std::ifstream in("/proc/self/mounts");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type) || IsVirtual(type)) continue;
        // Decoded only after the line is split, since a real blank in the mount point would have
        // cut the field in two.
        point = Unescape(point);
        std::error_code error;
        if (!fs::is_directory(point, error)) continue;
        // Mounts can be stacked on one point, and the root is already in the list.
        if (std::find(volumes.begin(), volumes.end(), point) == volumes.end()) {
            volumes.push_back(point);
        }
    }
    std::sort(volumes.begin(), volumes.end(), LessByName);
    return volumes;
}

// Works on the text, so symbolic links are not resolved and the folder need not exist.
// "/data/x/../y/" becomes "/data/y", while "/" keeps its slash.
std::string NormalFolder(std::string_view folder) {
    std::error_code error;
    fs::path p = fs::absolute(fs::path(folder), error);
    if (error) p = fs::path(folder);
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Climbs as long as the parent has the same device number. With a volume mounted at "/mnt/a",
// "/mnt/a/b/c" ends at "/mnt/a" because "/mnt" lies on another device. An empty path or one that
// cannot be examined gives no volume.
std::optional<std::string> VolumeOf(std::string_view folder) {
    if (folder.empty()) return std::nullopt;
    fs::path p = NormalFolder(folder);
    struct stat here {};
    if (::stat(p.c_str(), &here) != 0) return std::nullopt;
    // The second test ends the climb at "/", which is its own parent path.
    while (p.has_parent_path() && p.parent_path() != p) {
        struct stat above {};
        if (::stat(p.parent_path().c_str(), &above) != 0 || above.st_dev != here.st_dev) break;
        p = p.parent_path();
    }
    return p.string();
}

std::vector<std::string> Subfolders(std::string_view folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied,
                              error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        // Kept apart from the loop's error, so an entry that cannot be examined is skipped and the
        // reading goes on.
        std::error_code kind;
        if (Hidden(it->path()) || !it->is_directory(kind)) continue;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(), LessByName);
    for (auto& name : names) name = PathInFolder(folder, name);
    return names;
}

// One matching piece is enough. An empty piece counts as the database type, so "*.txt;" lets
// database files through as well, and an empty pattern still gets one pass because the loop tests
// with <=.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    std::size_t start = 0;
    while (start <= pattern.size()) {
        auto end = pattern.find(';', start);
        if (end == std::string_view::npos) end = pattern.size();
        std::string_view one = pattern.substr(start, end - start);
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
        if (IsDatabaseFileType(one)) {
            for (const char* ext : {"*.mdb", "*.accdb", "*.sqlite", "*.sqlite3", "*.db"}) {
                if (Glob(name, ext)) return true;
            }
        } else if (Glob(name, one)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Returns bare file names, whereas Subfolders returns full paths.
std::vector<std::string> MatchingFiles(std::string_view folder, std::string_view pattern) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied,
                              error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code kind;
        const std::string name = it->path().filename().string();
        if (Hidden(it->path()) || !it->is_regular_file(kind) || !MatchesPattern(name, pattern)) {
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), LessByName);
    return names;
}

// Adds a slash only where none is there: "/" and "usr" give "/usr". An empty folder is treated
// like the root.
std::string PathInFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace feldwerk::forms
