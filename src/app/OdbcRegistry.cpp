/*
 * Answers registry-style reads and writes from the ODBC installer library's configuration. A key's
 * prefix selects driver or data source settings, and what follows it becomes the section name.
 * Reads look the entry up in the section's list of names before fetching its text; writes go to
 * the user's data sources alone. The installer's configuration mode is shared state, so data
 * source access switches it through a scoped object that puts the former mode back.
 */
#include "app/OdbcRegistry.h"

#include <odbcinst.h>

#include <algorithm>
#include <vector>

#include "data/values/AsciiText.h"

namespace feldwerk::app {
namespace {

constexpr std::string_view kDriversKey = "SOFTWARE\\ODBC\\ODBCINST.INI\\";
constexpr std::string_view kSourcesKey = "SOFTWARE\\ODBC\\ODBC.INI\\";
constexpr const char* kDriversFile = "ODBCINST.INI";
constexpr const char* kSourcesFile = "ODBC.INI";
// 65536 bytes; callers pass one less, 65535, which is the largest length the WORD parameter of
// SQLGetInstalledDrivers can hold. A bigger buffer would be cut short by that cast.
constexpr int kListBuffer = 64 * 1024;

// The rest of key after prefix, or nullopt when key does not start with it.
std::optional<std::string> SectionOf(std::string_view key, std::string_view prefix) {
    // A key that is the bare prefix names no section and is refused too. The prefix matches in any
    // ASCII case, while the rest keeps its spelling: "software\odbc\odbc.ini\Lager" gives "Lager".
    if (key.size() <= prefix.size() ||
        !data::EqualIgnoringAsciiCase(key.substr(0, prefix.size()), prefix)) {
        return std::nullopt;
    }
    return std::string(key.substr(prefix.size()));
}

// Splits a list of zero-terminated names ended by an empty one.
std::vector<std::string> SplitList(const std::vector<char>& buffer) {
    // For "ab\0c\0\0" pos goes 0, 3, 5 and stops at the empty name. The buffer must hold a
    // terminator after its last name, which the zero fill and the shortened length provide.
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < buffer.size() && buffer[pos] != '\0') {
        std::string name(&buffer[pos]);
        pos += name.size() + 1;
        names.push_back(std::move(name));
    }
    return names;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return data::EqualIgnoringAsciiCase(n, name); });
}

std::vector<std::string> EntriesOf(const std::string& section, const char* file) {
    std::vector<char> buffer(kListBuffer, '\0');
    // A null entry name asks for the names of the section's entries instead of a value.
    if (SQLGetPrivateProfileString(section.c_str(), nullptr, "", buffer.data(),
                                   static_cast<int>(buffer.size()) - 1, file) <= 0) {
        return {};
    }
    return SplitList(buffer);
}

std::optional<RegValue> ReadEntry(const std::string& section, std::string_view name,
                                  const char* file) {
    // Tells a missing entry from one that is present but empty: the read below yields empty text
    // for both.
    if (!Contains(EntriesOf(section, file), name)) return std::nullopt;
    std::vector<char> buffer(kListBuffer, '\0');
    const std::string entry(name);
    if (SQLGetPrivateProfileString(section.c_str(), entry.c_str(), "", buffer.data(),
                                   static_cast<int>(buffer.size()) - 1, file) < 0) {
        return std::nullopt;
    }
    return RegValue{std::string(buffer.data()), kRegSz};
}

// Sets the driver manager's configuration mode for one operation.
class ConfigMode {
  public:
    explicit ConfigMode(UWORD mode) {
        if (!SQLGetConfigMode(&saved_)) saved_ = ODBC_BOTH_DSN;
        SQLSetConfigMode(mode);
    }
    ~ConfigMode() { SQLSetConfigMode(saved_); }
    ConfigMode(const ConfigMode&) = delete;
    ConfigMode& operator=(const ConfigMode&) = delete;

  private:
    UWORD saved_ = ODBC_BOTH_DSN;
};

}  // namespace

std::optional<RegValue> OdbcRegistry::ReadValue(Hive hive, std::string_view key,
                                                std::string_view name) {
    if (hive != Hive::LocalMachine) return std::nullopt;
    if (auto driver = SectionOf(key, kDriversKey)) {
        std::vector<char> buffer(kListBuffer, '\0');
        if (!SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size() - 1), nullptr) ||
            !Contains(SplitList(buffer), *driver)) {
            return std::nullopt;
        }
        return ReadEntry(*driver, name, kDriversFile);
    }
    if (auto section = SectionOf(key, kSourcesKey)) {
        // Value by value, the user's file before the system's: the driver
        // manager's merged view hides a system section the user's file also has.
        for (const UWORD file : {ODBC_USER_DSN, ODBC_SYSTEM_DSN}) {
            // Lives for one pass, so the former mode is back before the next file is tried and
            // also on the early return.
            ConfigMode mode(file);
            if (auto value = ReadEntry(*section, name, kSourcesFile)) return value;
        }
    }
    return std::nullopt;
}

bool OdbcRegistry::WriteKey(Hive hive, std::string_view key, const std::vector<RegEntry>& values) {
    const auto section = hive == Hive::LocalMachine ? SectionOf(key, kSourcesKey) : std::nullopt;
    if (!section || values.empty()) return false;
    ConfigMode mode(ODBC_USER_DSN);
    bool first = true;
    for (const auto& entry : values) {
        const bool written = SQLWritePrivateProfileString(section->c_str(), entry.name.c_str(),
                                                          entry.value.data.c_str(), kSourcesFile);
        // Only the first entry decides the result; a later one that fails is passed over and the
        // rest are still written.
        if (first && !written) return false;
        first = false;
    }
    return true;
}

}  // namespace feldwerk::app
