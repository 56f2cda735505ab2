// Damaged copies of made and real Access files, opened for writing and
// written to: refused with a DataError, or written into a sound file; never
// a crash, a hang or a file the check or mdb-export rejects. A fixed sample
// of seeds (FELDWERK_FUZZ_CASES=n runs n); access_fuzz runs seeds for a
// time.
#include "AccessFuzz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <vector>

#include "TempFolder.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::TempFolder;
using testing::FuzzResult;

// 300203: a table's definition overwritten by another's (both empty), so
// that two tables named one usage map; the check missed it and a write
// gave one table's page to the other. 501252: a catalogue column's name
// damaged, which libmdb gives up on and our reader passes by. 601322: four
// bytes of a table definition, over which mdb-export loops without end.
constexpr std::uint64_t kFound[] = {300203, 501252, 601322};

TEST(AccessFuzzTest, DamagedFilesAreRefusedOrWrittenSound) {
    TempFolder folder;
    const auto bases = testing::FuzzBases(folder);
    if (bases.empty()) GTEST_SKIP() << "shared Access files absent";
    const char* env = std::getenv("FELDWERK_FUZZ_CASES");
    const std::uint64_t cases = env != nullptr ? std::strtoull(env, nullptr, 10) : 80;
    // The sample, then the seeds of faults the driver found.
    std::vector<std::uint64_t> seeds;
    for (std::uint64_t seed = 1; seed <= cases; ++seed) seeds.push_back(seed);
    for (const std::uint64_t seed : kFound) seeds.push_back(seed);
    std::size_t refused = 0, written = 0;
    for (const std::uint64_t seed : seeds) {
        const auto outcome =
            testing::RunFuzzCase(bases[seed % bases.size()], seed, folder.Path().string());
        EXPECT_NE(outcome.result, FuzzResult::Fault) << outcome.message;
        refused += outcome.result == FuzzResult::Refused;
        written += outcome.result == FuzzResult::Written;
    }
    EXPECT_GT(refused, 0u);
    EXPECT_GT(written, 0u);
    std::cout << seeds.size() << " cases: " << refused << " refused, " << written << " written\n";
}

}  // namespace
}  // namespace feldwerk::data::jet
