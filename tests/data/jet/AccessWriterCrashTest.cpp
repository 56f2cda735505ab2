// Crash safety of the Access writer: a child process that writes a commit
// group (updates that move index entries and long values, a row that moves
// page, appends that split index leaves and add pages) is stopped dead at
// each of the group's system calls, and a writer killed at random moments;
// the calls can also fail one after another in the process itself. After
// each, the next open recovers the file: the consistency check finds
// nothing, and the rows are those before the group or those after it.
//
// CI runs a sample of the stop points; FELDWERK_CRASH_POINTS=all runs every
// one, FELDWERK_CRASH_KILLS=n that many random kills.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <thread>

#include "TableFixture.h"
#include "WriterSupport.h"
#include "data/jet/AccessWriter.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/jet/Journal.h"
#include "data/jet/PageFile.h"
#include "data/jet/SortOrderEncoder.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::TempFolder;
using testing::Bytes;
using testing::CopyOf;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr const char* kTable = "test";
constexpr int kStopped = 77;

const std::vector<testing::FixtureColumn> kColumns = {
    {"id", ColumnType::Int32, 0, true},
    {"l", ColumnType::Int32},
    {"t", ColumnType::DateTime},
    {"y", ColumnType::Boolean},
    {"x", ColumnType::Text, 255},
    {"memo", ColumnType::Memo},
    {"g", ColumnType::Guid},
};
const std::vector<testing::FixtureIndex> kIndexes = {
    {"PrimaryKey", {{"id", true}}, true},
    {"composite", {{"l", true}, {"t", false}}},
    {"yesno", {{"y", true}}},
    {"guid", {{"g", true}}, false, true, true},
};

std::string GuidOf(int n) {
    char b[64];
    std::snprintf(b, sizeof b, "{%08X-0000-4000-8000-0000%08X}", n * 2654435761u, n);
    return b;
}

ColumnValues Row(int n) {
    return {{1, Value::Int32(n % 53)},
            {2, Value::When(Date{41000.0 + n % 17})},
            {3, Value::Boolean(n % 2 == 0)},
            {4, Value::Text("row " + std::to_string(n))},
            {5, Value::Text("memo " + std::to_string(n))},
            {6, Value::Id(Guid{GuidOf(n)})}};
}

// The group the cases stop: 12 records of updates, then 120 appends.
void WriteGroup(AccessWriter& w) {
    const auto rows = w.Rows(kTable);
    for (int i = 0; i < 12; ++i) {
        w.BeginRecord();
        const RowPointer at = rows[static_cast<std::size_t>(i * 7)];
        ColumnValues change = {{1, Value::Int32(1000 + i)}, {3, Value::Boolean(i % 2 != 0)}};
        if (i % 3 == 0) change.emplace_back(5, Value::Text(std::string(5000 + i, 'c')));
        if (i == 4) change.emplace_back(4, Value::Text(std::string(255, 'w') + ""));
        if (i == 5) change.emplace_back(6, Value::Null());
        w.Update(kTable, at, change);
        w.ReleaseRecord();
    }
    for (int n = 1000; n < 1120; ++n) {
        w.BeginRecord();
        w.Append(kTable, Row(n));
        w.ReleaseRecord();
    }
    w.Commit();
}

// A table of articles as users keep them: a unique text index on the
// article number and a non-unique one on the description, both in the
// file's sort order, their keys long enough that a group splits leaves.
const std::vector<testing::FixtureColumn> kArtikelColumns = {
    {"Nr", ColumnType::Int32, 0, true},
    {"ArtNr", ColumnType::Text, 30},
    {"Bezeichnung", ColumnType::Text, 120},
    {"Preis", ColumnType::Money},
};
const std::vector<testing::FixtureIndex> kArtikelIndexes = {
    {"PrimaryKey", {{"Nr", true}}, true},
    {"ArtNr", {{"ArtNr", true}}, false, true},
    {"Bezeichnung", {{"Bezeichnung", true}}},
};
constexpr const char* kArtikel = "Artikel";

// Article n's values; numbers scattered so that entries land all over the
// indexes.
ColumnValues Artikel(int n) {
    const int k = static_cast<int>((n * 7919u) % 100003u);
    static const char* const kWords[] = {"Schraube", "Mutter", "Unterlegscheibe", "Dübel",
                                         "Winkel",   "Öse",    "Straßenkappe",    "Kabel-Binder"};
    return {{1, Value::Text("ART-" + std::to_string(100000 + k) + "-Ä" + std::to_string(n % 7))},
            {2, Value::Text(std::string(kWords[k % 8]) + " " + std::to_string(k % 97) +
                            " mm, verzinkt, für Außen- und Innenbereich")},
            {3, Value::Money(Currency{k * 100})}};
}

// Updates that move entries of both text indexes, then appends that split
// their leaves.
void WriteArtikelGroup(AccessWriter& w) {
    const auto rows = w.Rows(kArtikel);
    for (int i = 0; i < 30; ++i) {
        w.BeginRecord();
        ColumnValues change = Artikel(5000 + i);
        change.resize(i % 2 == 0 ? 2 : 1);
        w.Update(kArtikel, rows[static_cast<std::size_t>(i * 9)], change);
        w.ReleaseRecord();
    }
    for (int n = 1000; n < 1200; ++n) {
        w.BeginRecord();
        w.Append(kArtikel, Artikel(n));
        w.ReleaseRecord();
    }
    w.Commit();
}

// Index pages of the file, to show that a group split some.
std::size_t IndexPages(const Bytes& file) {
    std::size_t n = 0;
    for (std::size_t at = 0; at < file.size(); at += 4096)
        n += file[at] == 0x03 || file[at] == 0x04;
    return n;
}

// The table's rows by their id (the first column).
std::map<std::int64_t, std::vector<Value>> RowsOf(const std::string& path,
                                                  const std::string& table) {
    auto w = AccessWriter::Open(path);
    std::map<std::int64_t, std::vector<Value>> rows;
    for (const auto id : w->Rows(table)) {
        auto values = w->Read(table, id);
        rows.emplace(values[0].IntegerValue(), std::move(values));
    }
    return rows;
}

std::vector<std::string> Findings(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& f : CheckAccessFile(path)) out.push_back(f.Text());
    return out;
}

// Stops the process dead (no destructor, no clean-up) at the chosen call of
// those that change files, before making it.
class StoppingFileSystem : public FileSystem {
  public:
    explicit StoppingFileSystem(std::size_t at) : at_(at) {}
    ssize_t PWrite(int fd, const void* buf, std::size_t n, off_t o) override {
        Hit();
        return FileSystem::PWrite(fd, buf, n, o);
    }
    int FSync(int fd) override {
        Hit();
        return FileSystem::FSync(fd);
    }
    int FTruncate(int fd, off_t s) override {
        Hit();
        return FileSystem::FTruncate(fd, s);
    }
    int Unlink(const std::string& p) override {
        Hit();
        return FileSystem::Unlink(p);
    }
    int Open(const std::string& p, int flags, mode_t mode) override {
        if ((flags & (O_CREAT | O_TRUNC)) != 0) Hit();
        return FileSystem::Open(p, flags, mode);
    }

  private:
    void Hit() {
        if (++n_ == at_) _exit(kStopped);
    }
    std::size_t at_;
    std::size_t n_ = 0;
};

// A file, a group of writes into its table and the rows before and after
// that group.
struct Scenario {
    TempFolder folder;
    std::string path;
    std::string table;
    std::function<void(AccessWriter&)> group;
    WriterOptions options;  // text keys
    std::unique_ptr<SortOrderEncoder> text;
    Bytes start;
    std::map<std::int64_t, std::vector<Value>> before, after;
    std::size_t calls = 0;

    // The table "test" of a real file made the fixture table.
    Scenario() : Scenario("real/V2003/indexCursorTestV2003.mdb", kTable, WriteGroup) {
        if (path.empty()) return;
        testing::RedefineTable(path, kTable, kColumns, kIndexes);
        Fill([](AccessWriter& w) {
            for (int n = 1; n <= 170; ++n) w.Append(kTable, Row(n));
        });
    }

    // A copy of file (path "" when absent) whose table will be filled.
    Scenario(const char* file, std::string name, std::function<void(AccessWriter&)> writes)
        : path(CopyOf(file, folder)), table(std::move(name)), group(std::move(writes)) {}

    // Fills the table with seed, then measures the group.
    void Fill(const std::function<void(AccessWriter&)>& seed) {
        text = std::make_unique<SortOrderEncoder>(SortOrderEncoder::ForFile(PageFile::Open(path)));
        options.textKeys = text.get();
        {
            auto w = AccessWriter::Open(path, options);
            seed(*w);
        }
        start = ReadBytes(path);
        before = RowsOf(path, table);
        testing::FaultyFileSystem counting;
        WriterOptions o = options;
        o.fs = &counting;
        {
            auto w = AccessWriter::Open(path, o);
            group(*w);
        }
        calls = counting.Calls();
        after = RowsOf(path, table);
        WriteBytes(path, start);
    }

    // Recovers and checks the file as a stop left it.
    void Verify(const std::string& when) {
        {
            auto w = AccessWriter::Open(path);  // rolls back a journal first
        }
        EXPECT_FALSE(std::filesystem::exists(Journal::PathFor(path))) << when;
        EXPECT_EQ(Findings(path), std::vector<std::string>{}) << when;
        const auto now = RowsOf(path, table);
        EXPECT_TRUE(now == before || now == after) << when << ": " << now.size() << " rows, before "
                                                   << before.size() << ", after " << after.size();
        WriteBytes(path, start);
    }

    // A child writing the group, stopped dead at call at; returns its status.
    int StopAt(std::size_t at) {
        const pid_t child = fork();
        if (child == 0) {
            StoppingFileSystem stopping(at);
            WriterOptions o = options;
            o.fs = &stopping;
            auto w = AccessWriter::Open(path, o);
            group(*w);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }
};

// The empty files made by Access that the text index cases fill: Jet 4,
// ACE 12, and ACE 14 and 17 with the newer General sort order.
constexpr const char* kEmptyFiles[] = {
    "real/templates/empty2003.mdb", "real/templates/empty2007.accdb",
    "real/templates/empty2010.accdb", "real/templates/empty2019.accdb"};

// The Artikel table made in a copy of empty and filled with 300 articles,
// whose group splits leaves of both text indexes; nullptr when the shared
// files are absent.
std::unique_ptr<Scenario> ArtikelScenario(const char* empty) {
    auto s = std::make_unique<Scenario>(empty, kArtikel, WriteArtikelGroup);
    if (s->path.empty()) return nullptr;
    testing::CreateTable(s->path, kArtikel, kArtikelColumns, kArtikelIndexes);
    s->Fill([](AccessWriter& w) {
        for (int n = 1; n <= 300; ++n) w.Append(kArtikel, Artikel(n));
    });
    EXPECT_NE(s->before, s->after) << empty;
    s->StopAt(std::numeric_limits<std::size_t>::max());
    EXPECT_GT(IndexPages(ReadBytes(s->path)), IndexPages(s->start) + 4) << empty << ": no splits";
    WriteBytes(s->path, s->start);
    return s;
}

std::vector<std::size_t> StopPoints(std::size_t calls) {
    const char* all = std::getenv("FELDWERK_CRASH_POINTS");
    std::vector<std::size_t> points;
    if (all != nullptr && std::string(all) == "all") {
        for (std::size_t k = 1; k <= calls; ++k) points.push_back(k);
        return points;
    }
    // The journal's calls, the first and last page writes and the removal,
    // and an even spread in between.
    for (std::size_t k = 1; k <= 8 && k <= calls; ++k) points.push_back(k);
    for (std::size_t k = 9; k + 4 <= calls; k += std::max<std::size_t>(1, calls / 10))
        points.push_back(k);
    for (std::size_t k = calls > 4 ? calls - 4 : 1; k <= calls; ++k) points.push_back(k);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

TEST(AccessWriterCrashTest, StoppedAtEachCallOfTheCommit) {
    Scenario s;
    if (s.path.empty()) GTEST_SKIP() << "shared Access files absent";
    ASSERT_NE(s.before, s.after);
    ASSERT_GT(s.calls, 20u);
    std::size_t stoppedBefore = 0, stoppedAfter = 0;
    for (const std::size_t at : StopPoints(s.calls)) {
        const int status = s.StopAt(at);
        ASSERT_TRUE(WIFEXITED(status)) << "call " << at;
        EXPECT_EQ(WEXITSTATUS(status), at <= s.calls ? kStopped : 0) << "call " << at;
        const bool journal = std::filesystem::exists(Journal::PathFor(s.path));
        stoppedBefore += !journal;
        stoppedAfter += journal;
        s.Verify("stopped at call " + std::to_string(at) + " of " + std::to_string(s.calls));
    }
    EXPECT_GT(stoppedBefore, 0u);
    EXPECT_GT(stoppedAfter, 0u) << "some stops left a journal to roll back";
    std::cout << StopPoints(s.calls).size() << " of " << s.calls << " calls stopped at, "
              << stoppedAfter << " left a journal\n";
}

// The same with text indexes whose leaves split in the group, in a table
// the fixture maker made in an empty file: at least 200 stop points.
TEST(AccessWriterCrashTest, TextIndexSplitsStoppedAtEachCall) {
    std::size_t stops = 0;
    for (const char* empty : kEmptyFiles) {
        const auto s = ArtikelScenario(empty);
        if (!s) GTEST_SKIP() << "shared Access files absent";
        std::vector<std::size_t> points;
        const std::size_t step = std::max<std::size_t>(1, s->calls / 110);
        for (std::size_t k = 1; k <= s->calls; k += k <= 20 || k + 20 >= s->calls ? 1 : step)
            points.push_back(k);
        for (const std::size_t at : points) {
            const int status = s->StopAt(at);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kStopped)
                << empty << ", call " << at << ": status " << status;
            s->Verify(std::string(empty) + ", stopped at call " + std::to_string(at) + " of " +
                      std::to_string(s->calls));
        }
        std::cout << empty << ": " << points.size() << " of " << s->calls << " calls stopped at\n";
        stops += points.size();
    }
    EXPECT_GE(stops, 200u);
}

// The group's calls failing in the writer's own process (an I/O error from
// that call on): the commit reports it, and the file is as before or after.
void FailFromEachCall(Scenario& s, const std::vector<std::size_t>& points,
                      const std::string& name) {
    for (const std::size_t at : points) {
        {
            testing::FaultyFileSystem failing(at);
            WriterOptions o = s.options;
            o.fs = &failing;
            auto w = AccessWriter::Open(s.path, o);
            try {
                s.group(*w);
            } catch (const DataError& e) {
                EXPECT_TRUE(e.Number() == errc::kCannotOpen || e.Number() == errc::kDiskFull)
                    << name << ": " << e.Description();
            }
        }
        s.Verify(name + ", failing from call " + std::to_string(at));
    }
}

TEST(AccessWriterCrashTest, FailingFromEachCall) {
    Scenario s;
    if (s.path.empty()) GTEST_SKIP() << "shared Access files absent";
    FailFromEachCall(s, StopPoints(s.calls), "number indexes");
    for (const char* empty : kEmptyFiles) {
        const auto t = ArtikelScenario(empty);
        if (!t) GTEST_SKIP() << "shared Access files absent";
        FailFromEachCall(*t, StopPoints(t->calls), empty);
    }
}

// A writer running groups of appends, killed at a random moment: the file
// holds a whole number of groups.
TEST(AccessWriterCrashTest, KilledAtRandomMoments) {
    Scenario s;
    if (s.path.empty()) GTEST_SKIP() << "shared Access files absent";
    const char* runs = std::getenv("FELDWERK_CRASH_KILLS");
    const int kills = runs != nullptr ? std::atoi(runs) : 4;
    std::mt19937 random(20240611);
    constexpr int kGroup = 25;
    int journals = 0;
    for (int k = 0; k < kills; ++k) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriterOptions o;
            o.commitInterval = std::chrono::hours(1);
            auto w = AccessWriter::Open(s.path, o);
            for (int group = 0;; ++group) {
                for (int i = 0; i < kGroup; ++i) {
                    w->BeginRecord();
                    w->Append(kTable, Row(2000 + group * kGroup + i));
                    w->ReleaseRecord();
                }
                w->Commit();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 900));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        journals += std::filesystem::exists(Journal::PathFor(s.path));
        { auto w = AccessWriter::Open(s.path); }
        EXPECT_EQ(Findings(s.path), std::vector<std::string>{}) << "kill " << k;
        const auto now = RowsOf(s.path, kTable);
        const std::size_t added = now.size() - s.before.size();
        EXPECT_EQ(added % kGroup, 0u) << "kill " << k << ": " << added << " rows added";
        for (const auto& [id, values] : s.before) EXPECT_EQ(now.at(id), values) << "kill " << k;
        WriteBytes(s.path, s.start);
    }
    std::cout << kills << " kills, " << journals << " inside a commit\n";
}

}  // namespace
}  // namespace feldwerk::data::jet
