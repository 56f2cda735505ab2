// "feldwerk /batch" reconciling Access targets, Jet 4 and ACE, from SQLite
// imports: a real table filled to 20,000 records, an import with 5 % of them
// changed and 1 % new, the target checked afterwards by the consistency
// check and record by record through mdb-export; runs killed while they
// write, whose file recovers and whose rerun converges; a disk that fills at
// the commit; and the targets a run refuses before it starts, each with its
// number and cause.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FeldwerkProcess.h"
#include "FileBytes.h"
#include "MdbExport.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "data/jet/AccessWriter.h"
#include "data/jet/Catalog.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/jet/PageFile.h"
#include "data/jet/TableDef.h"

namespace feldwerk::forms {
namespace {

using data::Value;

// indexTest's Table3: id (Long, primary key, referenced by Table1), data (Text 50).
constexpr const char* kTable = "Table3";
constexpr int kRecords = 20000;
constexpr int kFirstId = 10;  // the file's own rows are 10 to 13

std::string CopyOfReal(const std::string& name, const testing::TempFolder& home) {
    const std::filesystem::path source =
        std::filesystem::path(FELDWERK_SHARED_DATA) / "access" / "real" / name;
    if (!std::filesystem::is_regular_file(source)) return "";
    const std::string target = home.File(source.filename().string());
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    return target;
}

std::string TargetText(int id) {
    return "Satz " + std::to_string(id);
}

// The target's table filled by the writer to kRecords rows, ids counting on.
void Fill(const std::string& path) {
    auto w = data::jet::AccessWriter::Open(path);
    const int have = static_cast<int>(w->Rows(kTable).size());
    for (int id = kFirstId + have; id < kFirstId + kRecords; ++id) {
        w->BeginRecord();
        w->Append(kTable, {{0, Value::Int32(id)}, {1, Value::Text(TargetText(id))}});
        w->ReleaseRecord();
    }
    w->Commit();
}

// The import: every 100th target record left out, every 20th changed, and
// as many new records as were left out. Returns the table expected after
// the run, by id.
std::map<int, std::string> MakeImport(const std::string& file) {
    std::map<int, std::string> expected;
    std::string sql = "CREATE TABLE Table3 (id INTEGER, data VARCHAR(50)); BEGIN;";
    for (int id = kFirstId; id < kFirstId + kRecords; ++id) {
        const int n = id - kFirstId;
        std::string text = id < 14 ? "bar" + std::to_string(id) : TargetText(id);
        expected[id] = text;
        if (n % 100 == 99) continue;
        if (n % 20 == 7) {
            text = "geändert " + std::to_string(id);
            expected[id] = text;
        }
        sql += "INSERT INTO Table3 VALUES (" + std::to_string(id) + ", '" + text + "');";
    }
    for (int k = 0; k < kRecords / 100; ++k) {
        const int id = 100000 + k;
        expected[id] = "neu " + std::to_string(k);
        sql += "INSERT INTO Table3 VALUES (" + std::to_string(id) + ", '" + expected[id] + "');";
    }
    testing::RunSql(file, sql + "COMMIT;");
    return expected;
}

// The table as mdb-export reads it, by id; a repeated id is a finding.
std::map<int, std::string> Exported(const std::string& path, std::string& error) {
    std::map<int, std::string> rows;
    const auto table = data::testing::MdbExport(path, kTable, error);
    if (!table) return rows;
    for (const auto& cells : table->rows) {
        if (cells.size() != 2) {
            error = "a row of " + std::to_string(cells.size()) + " cells";
            return rows;
        }
        if (!rows.emplace(std::stoi(cells[0].text), cells[1].text).second) {
            error = "id " + cells[0].text + " twice";
        }
    }
    return rows;
}

std::vector<std::string> Findings(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& f : data::jet::CheckAccessFile(path)) out.push_back(f.Text());
    return out;
}

// Gives the first index page of the table a page type no page has; libmdb,
// which reads no index, still reads the rows.
void DamageAnIndexPage(const std::string& path) {
    const auto file = data::jet::PageFile::Open(path);
    std::uint32_t root = 0;
    for (const auto& e : data::jet::ReadCatalog(file)) {
        if (e.name == kTable) {
            root = data::jet::ReadTableDef(file, e.TableDefPage()).realIndexes.front().rootPage;
        }
    }
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(root) * static_cast<std::streamoff>(file.PageSize()));
    f.put('\x07');
}

struct Target {
    const char* name;
    const char* file;
};
const Target kTargets[] = {{"Jet4", "V2003/indexTestV2003.mdb"},
                           {"Ace", "V2007/indexTestV2007.accdb"}};

class AccessTargetBatchTest : public ::testing::Test {
  protected:
    void SetUp() override { home.Write("sys/odbcinst.ini", ""); }
    std::string Command() const { return testing::BatchCommandLine(home.Path().string()); }
    // A filled copy of t's table, its import and the rule between them;
    // target "" when the shared files are absent.
    struct Pair {
        std::string target;
        std::map<int, std::string> expected;  // the table after the run
    };
    Pair Prepare(const Target& t) const {
        const std::string target = CopyOfReal(t.file, home);
        if (target.empty()) return {};
        Fill(target);
        const std::string import = home.File(std::string(t.name) + ".sqlite");
        auto expected = MakeImport(import);
        home.Write("Batch.cfg", target + "*" + import + "*" + kTable + "#id\r\n");
        return {target, std::move(expected)};
    }
    std::string Out() const {
        std::ifstream in(home.File("out.txt"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    testing::TempFolder home;
};

std::string Summary(int reconciled, bool finished) {
    return std::string("Regel / Rule 1: ") + kTable + ", " + std::to_string(reconciled) +
           " Sätze abgeglichen / records reconciled, " +
           (finished ? "beendet / finished" : "abgebrochen / stopped");
}

TEST_F(AccessTargetBatchTest, ReconcilesJet4AndAceTargetsOf20000Records) {
    if (data::testing::MdbExportProgram().empty()) GTEST_SKIP() << "mdbtools absent";
    for (const auto& t : kTargets) {
        const auto [target, expected] = Prepare(t);
        if (target.empty()) GTEST_SKIP() << "shared Access files absent";
        const int status = std::system(Command().c_str());
        EXPECT_EQ(testing::ExitCode(status), 0) << t.name << "\n" << Out();
        // 1,000 changed and 200 new records.
        EXPECT_NE(Out().find(Summary(1200, true)), std::string::npos) << t.name << "\n" << Out();
        EXPECT_EQ(Findings(target), std::vector<std::string>{}) << t.name;
        std::string error;
        const auto rows = Exported(target, error);
        EXPECT_EQ(error, "") << t.name;
        EXPECT_EQ(rows.size(), expected.size()) << t.name;
        EXPECT_TRUE(rows == expected) << t.name << ": the target's records differ";
        std::filesystem::remove(target);
    }
}

// The program is killed while it writes, three times at different moments
// of a run (at once when a commit's journal is seen): after each kill the
// next open rolls a journal back, the file checks clean, and every record is
// either as before the run or as the import has it. A last run finishes the
// work.
TEST_F(AccessTargetBatchTest, KilledRunsLeaveSoundFilesAndARerunConverges) {
    if (data::testing::MdbExportProgram().empty()) GTEST_SKIP() << "mdbtools absent";
    for (const auto& t : kTargets) {
        const auto [target, expected] = Prepare(t);
        if (target.empty()) GTEST_SKIP() << "shared Access files absent";
        std::string error;
        const auto original = Exported(target, error);
        const std::string command = Command();
        // The kills fall at a quarter, half and three quarters of a whole
        // run's time, timed first on a copy (the build decides the speed).
        const std::string kept = target + ".kept";
        std::filesystem::copy_file(target, kept);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(testing::ExitCode(std::system(command.c_str())), 0) << t.name << "\n" << Out();
        const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        std::filesystem::rename(kept, target);
        int journals = 0;
        int kills = 0;
        for (const int quarter : {1, 2, 3}) {
            const auto delay = whole * quarter / 4;
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(),
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            const std::string journal = target + "-journal";
            const auto until = std::chrono::steady_clock::now() + delay;
            int status = 0;
            bool ended = false;
            while (std::chrono::steady_clock::now() < until && !std::filesystem::exists(journal)) {
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    ended = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            if (!ended) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ++kills;
            }
            const std::string when = std::string(t.name) + ", killed after " +
                                     std::to_string(delay.count() / 1000) + " ms";
            if (data::jet::AccessWriter::RecoverJournal(target)) ++journals;
            EXPECT_EQ(Findings(target), std::vector<std::string>{}) << when;
            const auto between = Exported(target, error);
            EXPECT_EQ(error, "") << when;
            for (const auto& [id, text] : between) {
                const auto was = original.find(id);
                const bool before = was != original.end() && was->second == text;
                const auto want = expected.find(id);
                const bool after = want != expected.end() && want->second == text;
                EXPECT_TRUE(before || after) << when << ": id " << id << " reads " << text;
            }
            for (const auto& [id, text] : original) {
                EXPECT_TRUE(between.count(id)) << when << ": id " << id << " lost";
            }
        }
        EXPECT_GT(kills, 0) << t.name << ": every run ended before its kill";
        // Whether a kill fell into a commit, for the test's record.
        RecordProperty(std::string(t.name) + "_journals_rolled_back", journals);

        const int status = std::system(command.c_str());
        EXPECT_EQ(testing::ExitCode(status), 0) << t.name << "\n" << Out();
        EXPECT_EQ(Findings(target), std::vector<std::string>{}) << t.name << " after the rerun";
        const auto rows = Exported(target, error);
        EXPECT_EQ(error, "") << t.name;
        EXPECT_TRUE(rows == expected) << t.name << ": the target's records differ";
        std::filesystem::remove(target);
    }
}

// The disk fills while the run's commit writes its journal: the rule stops,
// names the cause and counts only what was saved (nothing), and the file is
// as it was, with no journal left to roll back.
TEST_F(AccessTargetBatchTest, AFullDiskAtTheCommitLosesTheGroupAndNothingElse) {
    const std::string target = CopyOfReal("V2003/indexTestV2003.mdb", home);
    if (target.empty()) GTEST_SKIP() << "shared Access files absent";
    const std::string before = testing::FileBytes(target);
    const std::string import = home.File("import.sqlite");
    testing::RunSql(import,
                    "CREATE TABLE Table3 (id INTEGER, data VARCHAR(50));"
                    "INSERT INTO Table3 VALUES (11, 'anders'), (99, 'neu');");
    home.Write("Batch.cfg", target + "*" + import + "*" + kTable + "#id\r\n");
    const std::string command = Command();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // No file may grow past 16 KB, and such a write fails instead of
        // ending the process: the journal cannot take the group's pages.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string out = Out();
    EXPECT_EQ(testing::ExitCode(status), 1) << out;
    EXPECT_NE(out.find("Fehler #  3026"), std::string::npos) << out;
    EXPECT_NE(out.find("Gespeichert wurden 0 Sätze dieses Abgleichs"), std::string::npos) << out;
    EXPECT_NE(out.find(Summary(0, false)), std::string::npos) << out;
    EXPECT_FALSE(data::jet::AccessWriter::RecoverJournal(target));
    EXPECT_EQ(testing::FileBytes(target), before);
}

// Targets no run may write: the run does not start, and its message names
// the database, the number and the cause; the file stays as it was.
TEST_F(AccessTargetBatchTest, TargetsThatCannotBeWrittenRefuseTheRunWithTheirCause) {
    struct Case {
        const char* name;
        const char* file;
        const char* arrange;  // "lock", "readonly" or ""
        const char* number;
        const char* says;
    };
    const Case cases[] = {
        {"Jet 3", "V1997/indexTestV1997.mdb", "", "3027", "Jet 3"},
        {"Access's lock file", "V2003/indexTestV2003.mdb", "lock", "3218", "lock file"},
        {"no write permission", "V2007/indexTestV2007.accdb", "readonly", "3027", "read-only"},
        {"an index page damaged", "V2003/indexTestV2003.mdb", "damage", "3343", "damaged"},
    };
    for (const auto& c : cases) {
        const std::string target = CopyOfReal(c.file, home);
        if (target.empty()) GTEST_SKIP() << "shared Access files absent";
        const std::string arrange = c.arrange;
        const std::string lock = std::filesystem::path(target).replace_extension(".ldb").string();
        if (arrange == "lock") std::ofstream(lock) << "";
        if (arrange == "damage") DamageAnIndexPage(target);
        if (arrange == "readonly") {
            std::filesystem::permissions(target, std::filesystem::perms::all,
                                         std::filesystem::perm_options::remove);
            std::filesystem::permissions(target, std::filesystem::perms::owner_read,
                                         std::filesystem::perm_options::add);
        }
        const std::string bytes = testing::FileBytes(target);
        const std::string import = home.File("import.sqlite");
        std::filesystem::remove(import);
        testing::RunSql(import,
                        "CREATE TABLE Table3 (id INTEGER, data VARCHAR(50));"
                        "INSERT INTO Table3 VALUES (11, 'anders'), (99, 'neu');");
        home.Write("Batch.cfg", target + "*" + import + "*" + kTable + "#id\r\n");
        const int status = std::system(Command().c_str());
        const std::string out = Out();
        EXPECT_EQ(testing::ExitCode(status), 1) << c.name << "\n" << out;
        const std::string database = std::filesystem::path(target).replace_extension().string();
        EXPECT_NE(out.find("Die Zieldatenbank " + database), std::string::npos) << c.name << out;
        EXPECT_NE(out.find(std::string("(Fehler ") + c.number + ")"), std::string::npos)
            << c.name << "\n"
            << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.name << "\n" << out;
        EXPECT_NE(out.find(Summary(0, false)), std::string::npos) << c.name << "\n" << out;
        EXPECT_EQ(testing::FileBytes(target), bytes) << c.name;
        std::filesystem::remove(lock);
        std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove(target);
    }
}

}  // namespace
}  // namespace feldwerk::forms
