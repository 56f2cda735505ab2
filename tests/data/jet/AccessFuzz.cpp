/*
 * Builds sound Access files, damages copies of them by seed, and finds out whether the writer
 * refuses a copy or turns it into a file that passes every check. FuzzBases supplies the files;
 * RunFuzzCase forks, and the child applies Damaged, writes through AccessWriter and sends its
 * verdict back through a pipe. The verdict's first letter is the protocol between the two
 * processes, and what follows F is the message. The seed alone decides damage and writes for a
 * given base, so parent and child can derive the same damage separately.
 */
#include "AccessFuzz.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "TableFixture.h"
#include "WriterSupport.h"
#include "data/jet/AccessWriter.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/jet/Journal.h"
#include "data/jet/PageFile.h"
#include "data/jet/SortOrderEncoder.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace feldwerk::data::jet::testing {

namespace {

constexpr std::size_t kPage = 4096;

// The memo and OLE columns are there to bring long values into the made files, beside the plain
// fixed-size and text columns.
const std::vector<FixtureColumn> kColumns = {
    {"Nr", ColumnType::Int32, 0, true},
    {"ArtNr", ColumnType::Text, 30},
    {"Bezeichnung", ColumnType::Text, 120},
    {"Menge", ColumnType::Int32},
    {"Preis", ColumnType::Money},
    {"Geaendert", ColumnType::DateTime},
    {"Notiz", ColumnType::Memo},
    {"Bild", ColumnType::Ole},
};
// The unique index on ArtNr obliges Made to give every row a different article number.
const std::vector<FixtureIndex> kIndexes = {
    {"PrimaryKey", {{"Nr", true}}, true},
    {"ArtNr", {{"ArtNr", true}}, false, true},
    {"Bezeichnung", {{"Bezeichnung", true}}},
    {"Geaendert", {{"Geaendert", false}, {"Menge", true}}},
};

// Order and count matter: the test picks bases[seed % bases.size()]. With three made files in
// front there are nine bases, so seed 300203 lands on index 8, the last name here. Adding or
// moving an entry makes the fixed seeds damage other files.
const char* const kRealBases[] = {
    "real/V2003/indexCursorTestV2003.mdb", "real/V2003/testV2003.mdb",
    "real/V2003/overflowTestV2003.mdb",    "real/V2003/delTestV2003.mdb",
    "real/V2007/bigIndexTestV2007.accdb",  "real/V2007/testV2007.accdb",
};

// A value of column col's kind for case n; Null for columns nobody writes.
Value ValueFor(const ColumnDef& col, std::uint64_t n) {
    // Keeps the number within five digits, which the text and money cases below build on; n =
    // 250007 gives 50007.
    const auto i = static_cast<std::int64_t>(n % 100000);
    switch (col.Type()) {
        case ColumnType::Boolean:
            return Value::Boolean(n % 2 == 0);
        case ColumnType::Byte:
            return Value::Byte(static_cast<std::uint8_t>(n));
        case ColumnType::Int16:
            // The remainder stays under 32767, so the cast never turns negative.
            return Value::Int16(static_cast<std::int16_t>(n % 30000));
        case ColumnType::Int32:
            return Value::Int32(static_cast<std::int32_t>(i));
        case ColumnType::BigInt:
            return Value::Int64(i);
        case ColumnType::Money:
            return Value::Money(Currency{i * 100});
        case ColumnType::Single:
            // Quarters here and eighths below are exact in binary, so these values carry no
            // rounding.
            return Value::Single(static_cast<float>(i) / 4);
        case ColumnType::Double:
            return Value::Double(static_cast<double>(i) / 8);
        case ColumnType::DateTime:
            // Whole days only, from 40000 to 44999.
            return Value::When(Date{40000.0 + static_cast<double>(i % 5000)});
        case ColumnType::Guid: {
            char b[64];
            // The odd multiplier maps different 32-bit n to different first groups, scattered over
            // the range: n = 1 gives {9E3779B1-0000-4000-8000-000000000001}.
            std::snprintf(b, sizeof b, "{%08X-0000-4000-8000-0000%08X}",
                          static_cast<unsigned>(n * 2654435761u), static_cast<unsigned>(i));
            return Value::Id(Guid{b});
        }
        case ColumnType::Numeric:
            return Value::Dec(Decimal{"12"});
        case ColumnType::Text: {
            // Wide columns get non-ASCII letters, at most nine characters as in Ä-F99999ß. Narrow
            // ones get plain ASCII, so that cutting cannot split a multi-byte character: a length
            // of 10 allows 5, and F12345 becomes F1234. Cut values can therefore repeat.
            const std::size_t max = std::max<std::size_t>(1, col.length / 2);
            const std::string digits = "F" + std::to_string(i);
            return Value::Text(max >= 12 ? "Ä-" + digits + "ß" : digits.substr(0, max));
        }
        case ColumnType::Memo:
            // Every third value is longer than a 4096-byte page, the others are short.
            return Value::Text(std::string(n % 3 == 0 ? 5000 : 20, 'm'));
        case ColumnType::Ole:
            // Every fourth value exceeds two pages. The | 1 makes the fill byte odd, hence never
            // zero.
            return Value::Blob(Bytes(n % 4 == 0 ? 9000 : 12, static_cast<std::uint8_t>(n | 1)));
        case ColumnType::Binary:
            return Value::Blob(Bytes(std::min<std::size_t>(col.length, 6), 0x5a));
        default:
            return Value::Null();
    }
}

ColumnValues ValuesFor(const std::vector<const ColumnDef*>& columns, std::uint64_t n) {
    ColumnValues out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef& c = *columns[i];
        // A skipped column still uses up its i, because the pairs in the result name columns by
        // their position in the list.
        if (c.IsAutoNumber() || c.IsGuidAutoNumber() || c.IsComplex() || c.IsCalculated()) continue;
        // Adding i gives neighbouring columns different numbers within one row.
        Value v = ValueFor(c, n + i);
        if (!v.IsNull()) out.emplace_back(i, std::move(v));
    }
    return out;
}

FuzzBase Made(const feldwerk::testing::TempFolder& folder, const char* empty) {
    const std::string path = CopyOf(empty, folder);
    CreateTable(path, "Artikel", kColumns, kIndexes);
    const SortOrderEncoder text = SortOrderEncoder::ForFile(PageFile::Open(path));
    WriterOptions options;
    // The writer gets a pointer, so the encoder has to outlive it; that is why it is declared
    // outside the block.
    options.textKeys = &text;
    {
        // The block destroys the writer before the file's bytes are read for the result.
        auto w = AccessWriter::Open(path, options);
        const auto columns = w->Columns("Artikel");
        w->BeginRecord();
        // ArtNr is at position 1, so its numbers run 8, 15, up to 2101, all different as its
        // unique index demands.
        for (std::uint64_t n = 1; n <= 300; ++n) w->Append("Artikel", ValuesFor(columns, n * 7));
        w->ReleaseRecord();
        w->Commit();
    }
    return {std::string("made in ") + empty, ReadBytes(path)};
}

// What one case does in the child: damage, open, write, check. Returns the
// result's letter (R, W, F) and the message.
std::string Case(const FuzzBase& base, std::uint64_t seed, const std::string& folder) {
    std::string what;
    const Bytes bad = Damaged(base.bytes, seed, what);
    const bool ace = base.name.find(".accdb") != std::string::npos;
    const std::string path = (std::filesystem::path(folder) /
                              ("case" + std::to_string(seed) + (ace ? ".accdb" : ".mdb")))
                                 .string();
    // A journal left under this name by an earlier run would be rolled back into the new file at
    // the next open.
    std::filesystem::remove(Journal::PathFor(path));
    WriteBytes(path, bad);
    const std::string where = base.name + ", " + what;
    // A second stream: seeding with the bare seed would repeat the very draws Damaged has just
    // used.
    std::mt19937_64 random(seed ^ 0x9e3779b97f4a7c15ull);
    // The rows written, by table: mdb-export must read those as we do (the
    // rest may hold damaged values that the two readers show apart).
    // Written tables mdb-export could not read before are left out.
    std::vector<std::pair<std::string, std::vector<RowPointer>>> written;
    // The inner handlers take the DataErrors that count as refusals. One that reaches the outer
    // handler came from a call where no refusal is expected, and makes the case a fault.
    try {
        std::optional<SortOrderEncoder> text;
        try {
            text.emplace(SortOrderEncoder::ForFile(PageFile::Open(path)));
        } catch (const DataError&) {
            return "R";  // not even the header reads
        }
        WriterOptions options;
        options.textKeys = &*text;
        // Far longer than a case may run, so the interval does not come due before the Commit
        // below.
        options.commitInterval = std::chrono::hours(1);
        std::unique_ptr<AccessWriter> w;
        try {
            w = AccessWriter::Open(path, options);
        } catch (const DataError&) {
            return "R";
        }
        for (const std::string& table : w->Tables()) {
            if (w->Writable(table)) continue;
            // mdb-export reads the written table as we do only where it read
            // the damaged one (libmdb gives up on, or loops over, some damage
            // our reader passes by, such as a catalogue column's name).
            std::string error;
            const bool exported =
                !HaveMdbExport() ||
                data::testing::MdbExport(path, table, error, std::chrono::seconds(10));
            try {
                const auto rows = w->Rows(table);
                const auto columns = w->Columns(table);
                // Local to the try: if the append throws, the place of the update before it is
                // dropped too and the table is not compared, though the consistency check still
                // covers the file.
                std::vector<RowPointer> places;
                w->BeginRecord();
                if (!rows.empty()) {
                    places.push_back(rows[random() % rows.size()]);
                    w->Update(table, places.back(), ValuesFor(columns, random()));
                }
                w->ReleaseRecord();
                w->BeginRecord();
                places.push_back(w->Append(table, ValuesFor(columns, random())).location);
                w->ReleaseRecord();
                if (exported) written.emplace_back(table, std::move(places));
            } catch (const DataError&) {
                w->RollbackRecord();
            }
        }
        try {
            w->Commit();
        } catch (const DataError&) {
            // The noted rows belong to a commit that failed, so none of them is compared.
            written.clear();
        }
    } catch (const DataError& e) {
        return "F" + where + ": the writer threw " + std::to_string(e.Number()) + " where it " +
               "promises none: " + e.Description();
    } catch (const std::exception& e) {
        return "F" + where + ": the writer threw " + e.what();
    }
    // The writer went out of scope with the try block, so this looks at the file after closing.
    if (std::filesystem::exists(Journal::PathFor(path)))
        return "F" + where + ": a journal stayed beside the file";
    // Byte equality decides, not the exceptions seen: if each write was refused and nothing
    // reached the file, the case counts as refused and the damage itself is not checked.
    if (ReadBytes(path) == bad) return "R";
    try {
        const auto findings = CheckAccessFile(path);
        if (!findings.empty())
            return "F" + where +
                   ": the written file has findings, the first: " + findings.front().Text();
        // A fresh writer reads the rows from disk, not from the state of the one that wrote them.
        auto w = AccessWriter::Open(path);
        for (const auto& [table, places] : written) {
            const std::string differs = ExportDisagreement(*w, table, &places);
            if (!differs.empty()) return "F" + where + ": table " + table + ": " + differs;
        }
    } catch (const std::exception& e) {
        return "F" + where + ": the written file cannot be read back: " + e.what();
    }
    return "W";
}

}  // namespace

std::vector<FuzzBase> FuzzBases(const feldwerk::testing::TempFolder& folder) {
    std::vector<FuzzBase> bases;
    // One missing template stands for the whole shared set; the empty result makes the test skip.
    if (AccessFile("real/templates/empty2003.mdb").empty()) return bases;
    bases.push_back(Made(folder, "real/templates/empty2003.mdb"));
    bases.push_back(Made(folder, "real/templates/empty2007.accdb"));
    bases.push_back(Made(folder, "real/templates/empty2010.accdb"));
    for (const char* name : kRealBases) bases.push_back({name, ReadBytes(AccessFile(name))});
    return bases;
}

Bytes Damaged(const Bytes& bytes, std::uint64_t seed, std::string& what) {
    // The sequence of draws is part of what a seed means. Adding, removing or reordering a call to
    // random() changes the damage behind the seeds the test keeps for known faults.
    std::mt19937_64 random(seed);
    Bytes b = bytes;
    const int damages = random() % 4 == 0 ? 2 : 1;
    what.clear();
    // Two full pages are needed, as pages - 1 is a divisor below. A cut can leave less, and then a
    // second damage is dropped.
    for (int d = 0; d < damages && b.size() >= 2 * kPage; ++d) {
        const std::size_t pages = b.size() / kPage;
        // Page 0 (the header) rarely: most damage lies among the tables.
        const std::size_t page = random() % 16 == 0 ? 0 : 1 + random() % (pages - 1);
        const std::size_t at = page * kPage;
        std::string one;
        switch (random() % 6) {
            case 0: {
                const int n = 1 + static_cast<int>(random() % 8);
                // Since C++17 the right side of an assignment is evaluated first, so the byte is
                // drawn before its position, in the same order everywhere.
                for (int i = 0; i < n; ++i)
                    b[random() % b.size()] = static_cast<std::uint8_t>(random());
                one = std::to_string(n) + " random bytes";
                break;
            }
            case 1: {
                const int n = 1 + static_cast<int>(random() % 16);
                // Half the time the bytes all fall in the page's first 64, instead of being spread
                // over the page.
                const std::size_t span = random() % 2 == 0 ? 64 : kPage;
                for (int i = 0; i < n; ++i)
                    b[at + random() % span] = static_cast<std::uint8_t>(random());
                one = std::to_string(n) + " random bytes in page " + std::to_string(page);
                break;
            }
            case 2: {
                std::size_t size = random() % b.size();
                // Half the cuts end on a page boundary, 10000 becoming 8192; a size under one page
                // becomes 0, which the next line raises to 1.
                if (random() % 2 == 0) size -= size % kPage;
                b.resize(std::max<std::size_t>(size, 1));
                one = "cut to " + std::to_string(b.size()) + " bytes";
                break;
            }
            case 3:
                for (std::size_t i = 0; i < kPage; ++i)
                    b[at + i] = static_cast<std::uint8_t>(random());
                one = "page " + std::to_string(page) + " noise";
                break;
            case 4: {
                // May be the same page, in which case this damage changes nothing.
                const std::size_t from = random() % pages;
                std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(from * kPage), kPage,
                            b.begin() + static_cast<std::ptrdiff_t>(at));
                one = "page " + std::to_string(page) + " a copy of page " + std::to_string(from);
                break;
            }
            default: {
                // Pages count from 0, so the value pages is the first number past the end of the
                // file.
                const std::uint32_t edges[] = {0,
                                               1,
                                               0xff,
                                               0xffff,
                                               0xffffffffu,
                                               0x7fff,
                                               0x8000,
                                               static_cast<std::uint32_t>(pages),
                                               static_cast<std::uint32_t>(pages + 1),
                                               kPage,
                                               kPage - 1};
                const std::uint32_t v = edges[random() % std::size(edges)];
                // The offset is at most kPage - 5, so even four bytes stay inside the page.
                const std::size_t off =
                    at + (random() % 2 == 0 ? random() % 128 : random() % (kPage - 4));
                const int width = random() % 2 == 0 ? 2 : 4;
                // Low byte first: 0x7fff in four bytes is ff 7f 00 00. With two bytes only the low
                // half is stored, while the message shows the whole value.
                for (int i = 0; i < width; ++i)
                    b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
                one = std::to_string(width) + "-byte " + std::to_string(v) + " at page " +
                      std::to_string(page) + " offset " + std::to_string(off - at);
                break;
            }
        }
        what += (what.empty() ? "" : " and ") + one;
    }
    what = "seed " + std::to_string(seed) + ": " + what;
    return b;
}

FuzzOutcome RunFuzzCase(const FuzzBase& base, std::uint64_t seed, const std::string& folder,
                        std::chrono::seconds timeout) {
    int fds[2];
    if (pipe(fds) != 0) return {FuzzResult::Fault, "no pipe"};
    const pid_t child = fork();
    if (child < 0) return {FuzzResult::Fault, "no fork"};
    if (child == 0) {
        close(fds[0]);
        std::string out = Case(base, seed, folder);
#if defined(__SANITIZE_ADDRESS__)
        // _exit below runs no exit handlers, so leaks are looked for here. A fault already found
        // keeps its message.
        if (__lsan_do_recoverable_leak_check() != 0 && out[0] != 'F') out = "F leaks (above)";
#endif
        std::size_t done = 0;
        // write may take only part of the text, so it goes on from where the last call stopped.
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    // While the parent held its own copy of the write end, read would never report the end of the
    // data.
    close(fds[1]);
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool hung = false;
    // Reading comes before waitpid, so a message larger than the pipe's buffer cannot leave the
    // child blocked in write while the parent waits for it.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            hung = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the check of the time left
        // decides.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    // Has to come before waitpid, which would otherwise wait on a child that does not end.
    if (hung) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string what;
    // The child's description never reaches the parent if it crashes or hangs, so it is worked out
    // again from the seed.
    Damaged(base.bytes, seed, what);
    const std::string where = base.name + ", " + what;
    // Tested before the signal, or the parent's own SIGKILL would be reported as a crash.
    if (hung) return {FuzzResult::Fault, where + ": no end within the time"};
    if (WIFSIGNALED(status))
        return {FuzzResult::Fault,
                where + ": crashed (signal " + std::to_string(WTERMSIG(status)) + ")"};
    // A clean exit without a verdict counts as a fault too, and out[0] below relies on the text
    // not being empty.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty())
        return {FuzzResult::Fault,
                where + ": the case ended with status " + std::to_string(status)};
    if (out[0] == 'R') return {FuzzResult::Refused, ""};
    if (out[0] == 'W') return {FuzzResult::Written, ""};
    return {FuzzResult::Fault, out.substr(1)};
}

}  // namespace feldwerk::data::jet::testing
