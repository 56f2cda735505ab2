// What became of the records an engine grouped into write transactions:
// released into the group still open, committed with a group, or lost with
// a group that could not be committed and was rolled back. Callers compare
// two readings to learn what happened to their records in between.
#pragma once

#include <cstdint>
#include <optional>

#include "data/values/DataError.h"

namespace feldwerk::data {

struct RecordTally {
    std::uint64_t pending = 0;    // released into the open group
    std::uint64_t committed = 0;  // reached the database with their group
    std::uint64_t lost = 0;       // rolled back with a group whose commit failed
    // Why the last group was lost; empty while none was.
    std::optional<DataError> lastLoss;

    void Released() noexcept { ++pending; }
    void Committed() noexcept {
        committed += pending;
        pending = 0;
    }
    // The open group is gone: its released records count as lost.
    void Lost(const DataError& cause) {
        lost += pending;
        pending = 0;
        lastLoss = cause;
    }
};

}  // namespace feldwerk::data
