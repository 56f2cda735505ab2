// A registry view held in memory, for the readers' tests.
#pragma once

#include <map>
#include <tuple>

#include "app/ErrorInfo.h"
#include "app/RegistryView.h"

namespace feldwerk::testing {

// Reads and writes share one map, so a value written through WriteKey can be read back at once.
// Hive, key and name must match exactly, including upper and lower case.
class FakeRegistry : public app::RegistryView {
  public:
    using Key = std::tuple<app::Hive, std::string, std::string>;
    std::map<Key, app::RegValue> values;
    // Affects reads only; writes still succeed.
    bool throwOnRead = false;
    // One entry for each WriteKey call, in call order, repeats included, even when the call
    // brought no values.
    std::vector<std::string> writtenKeys;

    std::optional<app::RegValue> ReadValue(app::Hive hive, std::string_view key,
                                           std::string_view name) override {
        if (throwOnRead) throw app::RuntimeError({5, "Registry", "Lesefehler"});
        const auto it = values.find({hive, std::string(key), std::string(name)});
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool WriteKey(app::Hive hive, std::string_view key,
                  const std::vector<app::RegEntry>& entries) override {
        writtenKeys.emplace_back(key);
        for (const auto& e : entries) values[{hive, std::string(key), e.name}] = e.value;
        return true;
    }
};

}  // namespace feldwerk::testing
