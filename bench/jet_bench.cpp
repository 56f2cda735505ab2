// Benchmark of the jet engine on the shared Access samples: loading and
// walking every record of every user table, then 100,000 key look-ups on
// "Asset Items". Prints the times and the peak resident memory (VmHWM).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "BenchClock.h"
#include "data/jet/JetEngine.h"
#include "data/values/DataError.h"

namespace {

using feldwerk::bench::PeakMemory;
using feldwerk::bench::Seconds;

using feldwerk::data::DataError;
using feldwerk::data::OpenJetDatabase;
using feldwerk::data::OpenRequest;
namespace sql = feldwerk::data::sql;

// Times the jet engine in two ways: reading whole tables and finding single records by key.
// LoadAndWalk starts its clock before the database is opened, so loading counts, and it tallies
// records and non-Null values as a check on the work done. KeyLookups opens the database and
// fetches its keys before the clock starts, so only the queries count. main runs both in one
// process and prints the peak memory last, as a high-water mark over the whole run.
void LoadAndWalk(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    auto db = OpenJetDatabase(OpenRequest{path, "", false});
    std::size_t records = 0;
    std::size_t values = 0;
    for (const auto& table : db->Tables()) {
        if (table.type != "TABLE") continue;
        sql::Statement select;
        select.table = table.name;
        auto rows = db->Execute(select);
        for (std::size_t r = 0; r < rows->RowCount(); ++r, ++records) {
            for (std::size_t c = 0; c < rows->Fields().size(); ++c) {
                values += rows->Read(r, c).IsNull() ? 0 : 1;
            }
        }
    }
    std::printf("%-60s load+walk %8.3f s  %7zu records  %8zu values\n", path.c_str(),
                Seconds(start), records, values);
}

// Takes its keys from column 0 of the table itself, which must therefore be "Asset No", and the
// table must not be empty because keyCount is a divisor.
void KeyLookups(const std::string& path, int count) {
    auto db = OpenJetDatabase(OpenRequest{path, "", false});
    sql::Statement all;
    all.table = "Asset Items";
    auto keys = db->Execute(all);
    const std::size_t keyCount = keys->RowCount();
    const auto start = std::chrono::steady_clock::now();
    std::size_t found = 0;
    for (int i = 0; i < count; ++i) {
        sql::Statement one;
        one.table = "Asset Items";
        // The keys are used in turn and start again after the last: with 50 records, look-up 50
        // uses the key of record 0 again.
        one.where.push_back(sql::Condition{
            "Asset No", sql::Condition::Op::Equal,
            sql::Literal{sql::Literal::Kind::Text,
                         keys->Read(static_cast<std::size_t>(i) % keyCount, 0).AsText()}});
        auto rows = db->Execute(one);
        found += rows->RowCount();
        if (rows->RowCount() > 0) rows->Read(0, 1);
    }
    const double seconds = Seconds(start);
    std::printf("%d key look-ups on \"Asset Items\": %.3f s (%.2f us each), %zu found\n", count,
                seconds, seconds * 1e6 / count, found);
}

}  // namespace

int main(int argc, char** argv) {
    // The default path is joined at compile time, so FELDWERK_SHARED_DATA has to be a string
    // literal.
    const std::string dir = argc > 1 ? argv[1] : FELDWERK_SHARED_DATA "/access";
    try {
        for (const char* name : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"}) {
            LoadAndWalk(dir + "/" + name);
        }
        KeyLookups(dir + "/ASampleDatabase.accdb", 100000);
    } catch (const DataError& e) {
        std::fprintf(stderr, "DataError %ld: %s\n", e.Number(), e.Description().c_str());
        return 1;
    }
    std::printf("peak memory (VmHWM):%s\n", PeakMemory().c_str());
    return 0;
}
