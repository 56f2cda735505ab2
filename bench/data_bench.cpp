// Speed of the data layer on a large SQLite table: walking every record,
// keyed look-ups on an indexed integer and on a text key without any index.
//   data_bench generate FILE N   makes the table
//   data_bench walk FILE | int FILE N | text FILE N
// Each mode prints its time and the process's peak memory.
#include <sqlite3.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"
#include "data/values/ConnectionString.h"

using namespace feldwerk::data;

namespace {

// Measures reading through Connection and Recordset on a table that Generate fills through SQLite
// directly. The walk visits every field of every record; the look-ups draw their keys first and
// then open one query per key. Generate and the look-ups share ArtNr, so a text key can be
// recomputed from a record number instead of being read back. N for a look-up must not exceed the
// N the file was generated with. PeakKiB returns -1 if the status file has no VmHWM line.
long PeakKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// 7919 shares no factor with 9000000, so the values are distinct for i below 9000000. For i =
// 2000, 15838000 leaves 6838000, which gives "ART-7838000".
std::string ArtNr(long i) {
    return "ART-" + std::to_string(1000000 + i * 7919 % 9000000);
}

int Generate(const std::string& file, long n) {
    std::remove(file.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE t (ID INTEGER, ArtNr VARCHAR(20) NOT NULL, Bezeichnung "
                 "VARCHAR(60), Preis CURRENCY, Menge INTEGER, Aktiv BOOLEAN NOT NULL, Geaendert "
                 "DATETIME, Notiz MEMO); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &s,
                       nullptr);
    for (long i = 0; i < n; ++i) {
        std::string art = ArtNr(i), bez = "Artikel Nummer " + std::to_string(i);
        sqlite3_bind_int64(s, 1, i);
        // art and bez end with each pass of the loop, so SQLite is told to copy them; the literals
        // further down live on and are bound without a copy.
        sqlite3_bind_text(s, 2, art.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, bez.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 4, (i % 100000) / 100.0);
        sqlite3_bind_int64(s, 5, i % 1000);
        sqlite3_bind_int(s, 6, i % 2);
        sqlite3_bind_text(s, 7, "2024-05-17 12:30:00", -1, SQLITE_STATIC);
        if (i % 10 == 0)
            sqlite3_bind_text(s, 8, "Notiz", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(s, 8);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    // Only ID gets an index, so the look-ups by ArtNr have none to use.
    sqlite3_exec(db, "COMMIT; CREATE INDEX t_id ON t (ID);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

template <class F>
double Seconds(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A count of 0 prints 0.00 us/op instead of dividing by zero; 2 s for 1000000 operations print
// 2.00. An unknown peak of -1 KiB shows as 0 MiB, since integer division truncates.
void Report(const char* what, long count, double seconds) {
    std::printf("%-34s %9ld  %8.3f s  %8.2f us/op  peak %ld MiB\n", what, count, seconds,
                count ? seconds * 1e6 / static_cast<double>(count) : 0.0, PeakKiB() / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: data_bench generate|walk|int|text FILE [N]\n");
        return 2;
    }
    std::string mode = argv[1], file = argv[2];
    long n = argc > 3 ? std::stol(argv[3]) : 1000000;
    if (mode == "generate") return Generate(file, n);

    Connection con;
    con.SetConnectionString(BuildConnectionString(file, FolderOf(file), ""));
    con.Open();
    Recordset rs;
    if (mode == "walk") {
        long rows = 0;
        double s = Seconds([&] {
            rs.Open("[t]", &con, kOpenDynamic, kLockOptimistic, 0);
            auto& fields = rs.GetFields();
            for (; !rs.Eof(); rs.MoveNext(), ++rows) {
                // The value is discarded on purpose: the call itself is the work being timed.
                for (std::size_t k = 0; k < fields.Count(); ++k) (void)fields.Item(k).GetValue();
            }
        });
        Report("open [t] and read every field", rows, s);
        return 0;
    }
    // The fixed seed repeats the same key sequence on each run, and drawing the keys up front
    // keeps that out of the measured time.
    std::mt19937_64 random(42);
    std::vector<long> keys(static_cast<std::size_t>(n));
    for (auto& k : keys) k = static_cast<long>(random() % static_cast<unsigned long>(n));
    long found = 0;
    double s = Seconds([&] {
        for (long k : keys) {
            rs.Close();
            // The statement text differs from key to key, so building it and opening the recordset
            // are part of each measured look-up.
            rs.SetSource(mode == "int"
                             ? "Select * from [t] where ((([ID]) = " + std::to_string(k) + "));"
                             : "Select * from [t] where [ArtNr] = '" + ArtNr(k) + "';");
            rs.SetActiveConnection(&con);
            rs.Open();
            if (!rs.Eof()) {
                (void)rs.GetFields().Item(1).GetValue();
                ++found;
            }
        }
    });
    Report(
        mode == "int" ? "look-ups on indexed integer [ID]" : "look-ups on text [ArtNr], no index",
        n, s);
    // Every key lies between 0 and n - 1, so a miss means the table holds fewer records than n, or
    // that a look-up failed to find one.
    if (found != n) {
        std::fprintf(stderr, "only %ld of %ld keys found\n", found, n);
        return 1;
    }
    return 0;
}
