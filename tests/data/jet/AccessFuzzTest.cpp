// Damaged copies of made and real Access files, opened for writing and
// written to: refused with a DataError, or written into a sound file; never
// a crash, a hang or a file the check or mdb-export rejects. A fixed sample
// of seeds (FELDWERK_FUZZ_CASES=n runs n); access_fuzz runs seeds for a
// time.
#include "AccessFuzz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "TempFolder.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::TempFolder;
using testing::FuzzResult;

TEST(AccessFuzzTest, DamagedFilesAreRefusedOrWrittenSound) {
    TempFolder folder;
    const auto bases = testing::FuzzBases(folder);
    if (bases.empty()) GTEST_SKIP() << "shared Access files absent";
    const char* env = std::getenv("FELDWERK_FUZZ_CASES");
    const std::uint64_t cases = env != nullptr ? std::strtoull(env, nullptr, 10) : 80;
    std::size_t refused = 0, written = 0;
    for (std::uint64_t seed = 1; seed <= cases; ++seed) {
        const auto outcome =
            testing::RunFuzzCase(bases[seed % bases.size()], seed, folder.Path().string());
        EXPECT_NE(outcome.result, FuzzResult::Fault) << outcome.message;
        refused += outcome.result == FuzzResult::Refused;
        written += outcome.result == FuzzResult::Written;
    }
    EXPECT_GT(refused, 0u);
    EXPECT_GT(written, 0u);
    std::cout << cases << " cases: " << refused << " refused, " << written << " written\n";
}

}  // namespace
}  // namespace feldwerk::data::jet
