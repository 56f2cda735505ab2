// Benchmark of the Access writer: a copy of a real table with a number index
// and no text index (compIndexTest's Table1: a descending Long index, two
// texts) filled to N rows by appends in records and commit groups as a run
// makes them, then 5 % of the rows updated (a text and the indexed number),
// then the consistency check. Prints each phase's time, rows per second and
// the peak resident memory (VmHWM).
//
//   jet_write_bench FILE.mdb|FILE.accdb ROWS   (a copy is written beside /tmp)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BenchClock.h"
#include "data/jet/AccessWriter.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/values/DataError.h"

namespace {

using feldwerk::bench::PeakMemory;
using feldwerk::bench::Seconds;

using namespace feldwerk::data;
using namespace feldwerk::data::jet;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: jet_write_bench FILE ROWS\n");
        return 2;
    }
    const std::string source = argv[1];
    const long rows = std::stol(argv[2]);
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("jet_write_bench" + std::filesystem::path(source).extension().string()))
            .string();
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    try {
        auto w = AccessWriter::Open(path);
        const std::string table = "Table1";
        if (const auto refusal = w->Writable(table)) {
            std::fprintf(stderr, "%s\n", refusal->Description().c_str());
            return 1;
        }
        const long existing = static_cast<long>(w->Rows(table).size());
        auto start = std::chrono::steady_clock::now();
        for (long n = 0; n < rows - existing; ++n) {
            w->BeginRecord();
            w->Append(table,
                      {{0, Value::Int32(static_cast<std::int32_t>(100000 + n))},
                       {1, Value::Text("Firma " + std::to_string(n))},
                       {2, Value::Text("Bezeichnung des Artikels " + std::to_string(n % 977))}});
            w->ReleaseRecord();
        }
        w->Commit();
        double t = Seconds(start);
        std::printf("append %ld rows: %.2f s, %.0f rows/s, peak %s\n", rows - existing, t,
                    (rows - existing) / t, PeakMemory().c_str());

        start = std::chrono::steady_clock::now();
        const auto places = w->Rows(table);
        std::printf("list %zu rows: %.2f s, peak %s\n", places.size(), Seconds(start),
                    PeakMemory().c_str());

        start = std::chrono::steady_clock::now();
        std::mt19937 random(5);
        const long updates = rows / 20;
        for (long i = 0; i < updates; ++i) {
            const RowPointer at = places[random() % places.size()];
            w->BeginRecord();
            w->Update(table, at,
                      {{0, Value::Int32(static_cast<std::int32_t>(5000000 + i))},
                       {1, Value::Text("geändert " + std::to_string(i))}});
            w->ReleaseRecord();
        }
        w->Commit();
        t = Seconds(start);
        std::printf("update %ld rows: %.2f s, %.0f rows/s, peak %s\n", updates, t, updates / t,
                    PeakMemory().c_str());
        w.reset();

        start = std::chrono::steady_clock::now();
        const auto findings = CheckAccessFile(path);
        std::printf("check: %zu findings, %.2f s, peak %s, file %.1f MB\n", findings.size(),
                    Seconds(start), PeakMemory().c_str(),
                    static_cast<double>(std::filesystem::file_size(path)) / 1e6);
        for (std::size_t i = 0; i < findings.size() && i < 5; ++i) {
            std::printf("  %s\n", findings[i].Text().c_str());
        }
        return findings.empty() ? 0 : 1;
    } catch (const DataError& e) {
        std::fprintf(stderr, "%s (%ld)\n", e.Description().c_str(), e.Number());
        return 1;
    }
}
