// The consistency check of Access files as a command: jet_check FILE...
// prints each file's findings (one a line) and a summary of what was checked
// with the time taken; exits 1 when any file has findings, 2 when a file
// cannot be read at all.
#include <chrono>
#include <cstdio>
#include <string>

#include "data/jet/ConsistencyCheck.h"
#include "data/values/DataError.h"

int main(int argc, char** argv) {
    using namespace feldwerk::data;
    if (argc < 2) {
        std::fprintf(stderr, "usage: jet_check FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        try {
            jet::CheckFigures figures;
            const auto start = std::chrono::steady_clock::now();
            const auto findings = jet::CheckAccessFile(path, {}, &figures);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            for (const auto& f : findings) std::printf("%s: %s\n", path.c_str(), f.Text().c_str());
            std::printf(
                "%s: %zu findings; %zu tables, %zu rows, %zu long values, %zu indexes, %zu "
                "entries (%zu keys compared, %zu of them text; %zu keys not made, %zu of them "
                "text) in %.1f ms\n",
                path.c_str(), findings.size(), figures.tables, figures.rows, figures.longValues,
                figures.indexes, figures.entries, figures.keysCompared, figures.textKeysCompared,
                figures.keysSkipped, figures.textKeysSkipped, ms);
            if (!findings.empty() && status == 0) status = 1;
        } catch (const DataError& e) {
            std::printf("%s: cannot be checked: %s (%ld)\n", path.c_str(), e.Description().c_str(),
                        e.Number());
            status = 2;
        }
    }
    return status;
}
