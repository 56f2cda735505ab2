// Fuzzing of the page reader the Access writer relies on: a copy of a sound
// file is damaged (random bytes, a cut, a page of noise or of another page's
// bytes, a field set to an edge value), opened for writing and written to.
// The writer may refuse with a DataError; what it writes must pass the
// consistency check and read alike through mdb-export. Each case runs in a
// child process, so that a crash or a hang is caught and named by its seed.
// Used by the fuzz test (fixed seeds) and the fuzz driver (seeds for a time).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace feldwerk::data::jet::testing {

// A sound file to damage: its name for messages and its bytes.
struct FuzzBase {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The sound files: tables the fixture maker made in an empty Jet 4 and ACE
// file (text indexes, long values), and some files made by Access. folder
// holds the files made; empty when the shared files are absent.
std::vector<FuzzBase> FuzzBases(const feldwerk::testing::TempFolder& folder);

enum class FuzzResult {
    Refused,  // a DataError at the open or at every write
    Written,  // written, and the written file is sound
    Fault,    // a fault: the message says which
};

struct FuzzOutcome {
    FuzzResult result = FuzzResult::Refused;
    std::string message;  // Fault: what went wrong (a crash, a hang, a finding)
};

// Damages base as seed says, in folder, and runs the case in a child that
// gets timeout. Never throws for what the case does.
FuzzOutcome RunFuzzCase(const FuzzBase& base, std::uint64_t seed, const std::string& folder,
                        std::chrono::seconds timeout = std::chrono::seconds(60));

// The damaged bytes of seed's case, and what was done, for reproducing one.
std::vector<std::uint8_t> Damaged(const std::vector<std::uint8_t>& bytes, std::uint64_t seed,
                                  std::string& what);

}  // namespace feldwerk::data::jet::testing
