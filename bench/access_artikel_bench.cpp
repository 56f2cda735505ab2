// The Artikel pair's target as an Access table, made by the tests' fixture
// maker in a copy of an empty Jet 4 or ACE file, with a unique text index on
// ArtNr and a non-unique one on Bezeichnung:
//   access_artikel_bench make EMPTY OUT N [plain]   the table filled with
//                                           the N target records through the
//                                           writer (plain: without indexes)
//   access_artikel_bench sync OUT N         the writer alone syncing OUT from
//                                           the pair's import (5% changed in
//                                           place, 1% appended), then the check
//   access_artikel_bench verify OUT N       OUT holds the import's records,
//                                           field by field, each once
// Each prints its phases' times, rows per second and the peak resident
// memory (VmHWM); sync and verify exit 1 when the check or the comparison
// finds anything.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ArtikelRecords.h"
#include "BenchClock.h"
#include "TableFixture.h"
#include "data/jet/AccessWriter.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/jet/PageFile.h"
#include "data/jet/SortOrderEncoder.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"

namespace {

using feldwerk::bench::PeakMemory;
using feldwerk::bench::Seconds;

using namespace feldwerk::data;
using namespace feldwerk::data::jet;
using feldwerk::bench::Artikel;

// Works on one Access table whose expected contents follow entirely from N, so no import file is
// read. Make fills it with Record(i), while Sync and Verify recompute the import by seeding the
// same generator as MakeArtikelPair and drawing ChangedRecords first. The commands therefore
// belong in the order make, sync, verify, with the same N each time. ValuesOf is the shared link:
// it turns a record into column values for writing as well as for comparing.
const char* const kTable = "Artikel";
// Position of ID in the column list that Make creates and ValuesOf follows; the three have to move
// together.
constexpr std::size_t kId = 0;

// The record's values in column order (as the columns are made below).
std::vector<Value> ValuesOf(const Artikel& a) {
    // Cents times 100 gives ten-thousandths: 199 cents become 19900. An empty notiz turns into
    // Null here, so a stored Null compares equal to it in Sync and Verify.
    return {Value::Int32(static_cast<std::int32_t>(a.id)),
            Value::Text(a.artNr),
            Value::Text(a.bezeichnung),
            Value::Money(Currency{a.cents * 100}),
            Value::Int32(static_cast<std::int32_t>(a.menge)),
            Value::Boolean(a.aktiv),
            Value::When(ParseIsoDate(a.geaendert).value_or(Date{})),
            a.notiz.empty() ? Value::Null() : Value::Text(a.notiz)};
}

// Pairs each value with its column position and leaves Null columns out. Record 1 has no notiz and
// yields seven pairs, 0 to 6; record 10 has one and yields eight.
ColumnValues All(const Artikel& a) {
    ColumnValues out;
    const auto values = ValuesOf(a);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i].IsNull()) out.emplace_back(i, values[i]);
    }
    return out;
}

// The options carry a bare pointer to the encoder, so the caller owns it through text. Callers
// declare text before the writer, because locals are destroyed in reverse order and the writer
// must go first.
std::unique_ptr<AccessWriter> OpenWriter(const std::string& path,
                                         std::unique_ptr<SortOrderEncoder>& text) {
    text = std::make_unique<SortOrderEncoder>(SortOrderEncoder::ForFile(PageFile::Open(path)));
    WriterOptions options;
    options.textKeys = text.get();
    auto w = AccessWriter::Open(path, options);
    if (const auto refusal = w->Writable(kTable)) throw *refusal;
    return w;
}

int Make(const std::string& empty, const std::string& out, long n, bool plain) {
    std::filesystem::copy_file(empty, out, std::filesystem::copy_options::overwrite_existing);
    // The copy takes over the source's permissions, so a read-only empty file would otherwise give
    // a target that cannot be written.
    std::filesystem::permissions(out, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // The column order must match ValuesOf, since records are appended by position and not by
    // name.
    testing::CreateTable(
        out, kTable,
        {{"ID", ColumnType::Int32},
         {"ArtNr", ColumnType::Text, 20},
         {"Bezeichnung", ColumnType::Text, 60},
         {"Preis", ColumnType::Money},
         {"Menge", ColumnType::Int32},
         {"Aktiv", ColumnType::Boolean},
         {"Geaendert", ColumnType::DateTime},
         {"Notiz", ColumnType::Memo}},
        plain ? std::vector<testing::FixtureIndex>{}
              : std::vector<testing::FixtureIndex>{{"ArtNr", {{"ArtNr", true}}, false, true},
                                                   {"Bezeichnung", {{"Bezeichnung", true}}}});
    std::unique_ptr<SortOrderEncoder> text;
    auto w = OpenWriter(out, text);
    // The clock starts after the copy, the table creation and the opening, and stops after Commit,
    // so the rate covers the appends and the commit.
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) {
        w->BeginRecord();
        w->Append(kTable, All(feldwerk::bench::Record(i)));
        w->ReleaseRecord();
    }
    w->Commit();
    const double t = Seconds(start);
    std::printf("fill %ld records: %.2f s, %.0f records/s, peak %s, file %.1f MB\n", n, t, n / t,
                PeakMemory().c_str(), static_cast<double>(std::filesystem::file_size(out)) / 1e6);
    return 0;
}

// Expects the table as Make left it with the same n: each stored id from 0 to n - 1 is used as an
// index into changed.
int Sync(const std::string& path, long n) {
    std::unique_ptr<SortOrderEncoder> text;
    auto w = OpenWriter(path, text);
    std::mt19937_64 random(20240517);
    const std::vector<bool> changed = feldwerk::bench::ChangedRecords(n, random);
    auto start = std::chrono::steady_clock::now();
    long updated = 0;
    for (const RowPointer at : w->Rows(kTable)) {
        const auto ours = w->Read(kTable, at);
        const long id = static_cast<long>(ours[kId].IntegerValue());
        const auto theirs = ValuesOf(feldwerk::bench::ImportRecord(id, changed));
        // Collects just the columns that differ. Record 3, if changed, goes from 111 to 310 cents
        // and from menge 3 to 10, so columns 3 and 4 are updated and the other six are left alone.
        ColumnValues differing;
        for (std::size_t c = 0; c < theirs.size(); ++c) {
            if (!(ours[c] == theirs[c])) differing.emplace_back(c, theirs[c]);
        }
        // Unchanged records are skipped before BeginRecord, so they cost a read and a comparison
        // but no write. With n = 1000, 50 records get past this line.
        if (differing.empty()) continue;
        w->BeginRecord();
        w->Update(kTable, at, differing);
        w->ReleaseRecord();
        ++updated;
    }
    w->Commit();
    double t = Seconds(start);
    std::printf("read %ld records and update %ld: %.2f s, peak %s\n", n, updated, t,
                PeakMemory().c_str());
    start = std::chrono::steady_clock::now();
    // New ids follow on directly: for n = 1000 they are 1000 to 1009. They are appended in
    // ascending order, not in the import's shuffled order, which Verify does not depend on.
    for (long i = n; i < n + n / 100; ++i) {
        w->BeginRecord();
        w->Append(kTable, All(feldwerk::bench::Record(i)));
        w->ReleaseRecord();
    }
    w->Commit();
    t = Seconds(start);
    std::printf("append %ld records: %.2f s, peak %s\n", n / 100, t, PeakMemory().c_str());
    // Destroys the writer before the check opens the file by its path, so the two do not hold it
    // at once.
    w.reset();
    start = std::chrono::steady_clock::now();
    const auto findings = CheckAccessFile(path);
    std::printf("check: %zu findings, %.2f s, peak %s\n", findings.size(), Seconds(start),
                PeakMemory().c_str());
    for (std::size_t i = 0; i < findings.size() && i < 5; ++i)
        std::printf("  %s\n", findings[i].Text().c_str());
    return findings.empty() ? 0 : 1;
}

int Verify(const std::string& path, long n) {
    auto w = AccessWriter::Open(path);
    std::mt19937_64 random(20240517);
    const std::vector<bool> changed = feldwerk::bench::ChangedRecords(n, random);
    // One flag for each expected id, so that a second record with the same id is counted as wrong.
    std::vector<bool> seen(static_cast<std::size_t>(n + n / 100), false);
    long wrong = 0, records = 0;
    for (const RowPointer at : w->Rows(kTable)) {
        const auto ours = w->Read(kTable, at);
        ++records;
        // An ID that is not an integer becomes -1 and is rejected by the range test below, which
        // must come before the look-up in seen.
        const long id = ours[kId].IsInteger() ? static_cast<long>(ours[kId].IntegerValue()) : -1;
        if (id < 0 || id >= n + n / 100 || seen[static_cast<std::size_t>(id)]) {
            ++wrong;
            continue;
        }
        seen[static_cast<std::size_t>(id)] = true;
        const Artikel expected =
            id < n ? feldwerk::bench::ImportRecord(id, changed) : feldwerk::bench::Record(id);
        if (ours != ValuesOf(expected)) {
            if (wrong < 5) std::printf("  record %ld differs from the import's\n", id);
            ++wrong;
        }
    }
    // Missing records need no search: if none is wrong, all ids are distinct and in range, and the
    // full count then means each occurs once.
    const bool same = wrong == 0 && records == n + n / 100;
    std::printf("verify: %ld records, %ld expected, %ld wrong: %s\n", records, n + n / 100, wrong,
                same ? "equal to the import" : "DIFFERENT");
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The size is tested before args[4] is read, and a fifth argument can only be "plain", so
        // the size alone serves as the flag.
        if ((args.size() == 4 || (args.size() == 5 && args[4] == "plain")) && args[0] == "make")
            return Make(args[1], args[2], std::stol(args[3]), args.size() == 5);
        if (args.size() == 3 && args[0] == "sync") return Sync(args[1], std::stol(args[2]));
        if (args.size() == 3 && args[0] == "verify") return Verify(args[1], std::stol(args[2]));
    } catch (const std::exception& e) {
        // A number that std::stol cannot parse ends here too, with exit code 1; a wrong command or
        // argument count gives 2.
        std::fprintf(stderr, "access_artikel_bench: %s\n", e.what());
        return 1;
    }
    std::fprintf(
        stderr,
        "usage: access_artikel_bench make EMPTY OUT N [plain] | sync OUT N | verify OUT N\n");
    return 2;
}
