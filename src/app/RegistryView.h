// The registry as the program sees it: hives, keys and named values. On this
// platform only the ODBC keys exist (OdbcRegistry); every other key reads as
// not found.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace feldwerk::app {

enum class Hive {
    ClassesRoot,
    CurrentConfig,
    CurrentUser,
    DynData,
    LocalMachine,
    PerformanceData,
    Users
};

// The hive of a name such as "HKEY_LOCAL_MACHINE"; the match is exact
// (letter case counts). nullopt for any other name.
std::optional<Hive> HiveFromName(std::string_view name);

inline constexpr long kRegSz = 1;
inline constexpr long kRegDword = 4;

struct RegValue {
    std::string data;  // a string without its terminating zero; a number as decimal text
    long type = kRegSz;
};

struct RegEntry {
    std::string name;
    RegValue value;
};

class RegistryView {
  public:
    virtual ~RegistryView() = default;
    // The value, or nullopt when the key does not open or holds no such
    // value. May throw RuntimeError when the store itself fails.
    virtual std::optional<RegValue> ReadValue(Hive hive, std::string_view key,
                                              std::string_view name) = 0;
    // Creates or opens the key and writes the values in their order. False
    // when the key cannot be created or opened; the outcome of the single
    // writes after that is not reported.
    virtual bool WriteKey(Hive hive, std::string_view key, const std::vector<RegEntry>& values) = 0;
};

}  // namespace feldwerk::app
