/*
 * Translates the textual name of a registry hive into its enum value through a fixed table.
 */
#include "app/RegistryView.h"

#include <array>
#include <utility>

namespace feldwerk::app {

std::optional<Hive> HiveFromName(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Hive>, 7> kHives{{
        {"HKEY_CLASSES_ROOT", Hive::ClassesRoot},
        {"HKEY_CURRENT_CONFIG", Hive::CurrentConfig},
        {"HKEY_CURRENT_USER", Hive::CurrentUser},
        {"HKEY_DYN_DATA", Hive::DynData},
        {"HKEY_LOCAL_MACHINE", Hive::LocalMachine},
        {"HKEY_PERFORMANCE_DATA", Hive::PerformanceData},
        {"HKEY_USERS", Hive::Users},
    }};
    for (const auto& [text, hive] : kHives) {
        // Compares the whole name, so "HKEY_USERS" gives Hive::Users, while "hkey_users" or
        // "HKEY_USERS\\" runs through the table to nullopt.
        if (text == name) return hive;
    }
    return std::nullopt;
}

}  // namespace feldwerk::app
