// The fuzz driver of the Access writer: damaged copies of made and real
// files (see AccessFuzz.h), one case per seed from the first on, until the
// time is up; prints each fault with its seed and the counts.
//
//   access_fuzz [SEED [SECONDS]]      (defaults: 1, 60)
//   access_fuzz damage SEED OUT       writes seed's damaged file to OUT
//
// Exits 1 when a case found a fault, 2 when the shared files are absent.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AccessFuzz.h"
#include "TempFolder.h"
#include "WriterSupport.h"

int main(int argc, char** argv) {
    using namespace feldwerk::data::jet::testing;
    if (argc == 4 && std::string(argv[1]) == "damage") {
        const feldwerk::testing::TempFolder folder;
        const auto bases = FuzzBases(folder);
        if (bases.empty()) return 2;
        const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
        std::string what;
        WriteBytes(argv[3], Damaged(bases[seed % bases.size()].bytes, seed, what));
        std::printf("%s, %s\n", bases[seed % bases.size()].name.c_str(), what.c_str());
        return 0;
    }
    const std::uint64_t first = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
    const long seconds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 60;
    const feldwerk::testing::TempFolder folder;
    const auto bases = FuzzBases(folder);
    if (bases.empty()) {
        std::fprintf(stderr, "access_fuzz: the shared Access files are absent\n");
        return 2;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::size_t cases = 0, refused = 0, written = 0, faults = 0;
    for (std::uint64_t seed = first; std::chrono::steady_clock::now() < end; ++seed) {
        const auto outcome = RunFuzzCase(bases[seed % bases.size()], seed, folder.Path().string());
        ++cases;
        refused += outcome.result == FuzzResult::Refused;
        written += outcome.result == FuzzResult::Written;
        if (outcome.result == FuzzResult::Fault) {
            ++faults;
            std::printf("fault: %s\n", outcome.message.c_str());
            std::fflush(stdout);
        }
    }
    std::printf("%zu cases from seed %llu: %zu refused, %zu written, %zu faults\n", cases,
                static_cast<unsigned long long>(first), refused, written, faults);
    return faults == 0 ? 0 : 1;
}
