// The rollback journal: a commit stopped after any of its calls leaves files
// that recovery turns into the state before the group or after it; a journal
// cut short, damaged, or older than the file's last change by another
// program is treated as it must be.
#include "data/jet/Journal.h"

#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "WriterSupport.h"
#include "data/jet/Pager.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::ErrorOf;
using feldwerk::testing::TempFolder;
using testing::Bytes;
using testing::CopyOf;
using testing::FaultyFileSystem;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr const char* kFixture = "real/V2007/indexTestV2007.accdb";

// The group every case commits: two pages changed, two appended.
void ChangeGroup(Pager& pager) {
    pager.Modify(3)[40] ^= 0x11;
    pager.Modify(9)[4000] ^= 0x22;
    pager.Modify(pager.Append())[0] = 0x01;
    pager.Modify(pager.Append())[1] = 0x02;
}

Journal::Outcome Recover(const std::string& path) {
    const File db(FileSystem::Posix(), path, O_RDWR);
    return Journal::Recover(FileSystem::Posix(), db, 4096);
}

struct States {
    Bytes before, after;
};

States BeforeAndAfter(const std::string& path) {
    States s;
    s.before = ReadBytes(path);
    {
        Pager pager(File(FileSystem::Posix(), path, O_RDWR), 4096, 0);
        ChangeGroup(pager);
        pager.Commit();
    }
    s.after = ReadBytes(path);
    WriteBytes(path, s.before);
    return s;
}

TEST(JournalTest, AStoppedCommitRecoversToBeforeOrAfter) {
    TempFolder folder;
    const std::string path = CopyOf(kFixture, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const States states = BeforeAndAfter(path);
    std::size_t calls = 0;
    {
        FaultyFileSystem counting;
        Pager pager(File(counting, path, O_RDWR), 4096, 0);
        ChangeGroup(pager);
        pager.Commit();
        calls = counting.Calls();
    }
    WriteBytes(path, states.before);
    std::size_t rolledBack = 0, discarded = 0;
    for (std::size_t stop = 1; stop <= calls; ++stop) {
        {
            // Every call from stop on fails: the files stay as a process
            // killed there would leave them.
            FaultyFileSystem stopping(stop);
            Pager pager(File(stopping, path, O_RDWR), 4096, 0);
            ChangeGroup(pager);
            // Only the last call, the folder's flush after the removal, may fail
            // without failing the commit.
            const long error = ErrorOf([&] { pager.Commit(); });
            EXPECT_TRUE(error != 0 || stop == calls) << "stop " << stop;
        }
        const auto outcome = Recover(path);
        rolledBack += outcome == Journal::Outcome::RolledBack;
        discarded += outcome == Journal::Outcome::Discarded;
        const Bytes now = ReadBytes(path);
        EXPECT_TRUE(now == states.before || now == states.after) << "stop " << stop;
        EXPECT_FALSE(std::filesystem::exists(Journal::PathFor(path))) << "stop " << stop;
        WriteBytes(path, states.before);
    }
    EXPECT_GT(rolledBack, 0u);
    EXPECT_GT(discarded, 0u);
}

// A journal whose header never reached the disk belongs to a group that
// never wrote the database; one cut inside its records under a valid header
// is damage, which recovery refuses to act on.
TEST(JournalTest, CutJournals) {
    TempFolder folder;
    const std::string path = CopyOf(kFixture, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const States states = BeforeAndAfter(path);
    // A complete journal of the group, kept by stopping before its removal.
    Bytes journal;
    {
        struct KeepJournal : FaultyFileSystem {
            int Unlink(const std::string&) override {
                errno = EACCES;
                return -1;
            }
            ssize_t PWrite(int fd, const void* b, std::size_t n, off_t o) override {
                // Let the header's erasure fail too, so the journal stays valid.
                if (n == 512 && o == 0 && zeroing_++ > 0) {
                    errno = EIO;
                    return -1;
                }
                return FileSystem::PWrite(fd, b, n, o);
            }
            int zeroing_ = 0;
        } keep;
        Pager pager(File(keep, path, O_RDWR), 4096, 0);
        ChangeGroup(pager);
        EXPECT_NE(ErrorOf([&] { pager.Commit(); }), 0);
        journal = ReadBytes(Journal::PathFor(path));
    }
    ASSERT_GT(journal.size(), 512u);
    struct Case {
        const char* name;
        std::size_t keep;  // bytes of the journal left
        bool headerErased;
        long error;
    };
    const Case cases[] = {
        {"empty", 0, false, 0},
        {"inside the header", 100, false, 0},
        {"header erased", journal.size(), true, 0},
        {"inside the records", 512 + 4096, false, errc::kNotADatabase},
        {"last byte missing", journal.size() - 1, false, errc::kNotADatabase},
    };
    for (const auto& c : cases) {
        // The database as a crash during the page writes leaves it.
        Bytes db = states.after;
        std::copy(states.before.begin(), states.before.begin() + 4 * 4096, db.begin());
        WriteBytes(path, c.error == 0 ? states.before : db);
        Bytes cut(journal.begin(), journal.begin() + static_cast<std::ptrdiff_t>(c.keep));
        if (c.headerErased) std::fill(cut.begin(), cut.begin() + 512, 0);
        WriteBytes(Journal::PathFor(path), cut);
        const Bytes dbBefore = ReadBytes(path);
        EXPECT_EQ(ErrorOf([&] { Recover(path); }), c.error) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(ReadBytes(path), states.before) << c.name;
            EXPECT_FALSE(std::filesystem::exists(Journal::PathFor(path))) << c.name;
        } else {
            EXPECT_EQ(ReadBytes(path), dbBefore) << c.name << ": nothing written";
            EXPECT_TRUE(std::filesystem::exists(Journal::PathFor(path))) << c.name;
        }
    }
    // The complete journal rolls back.
    WriteBytes(path, states.after);
    WriteBytes(Journal::PathFor(path), journal);
    EXPECT_EQ(Recover(path), Journal::Outcome::RolledBack);
    EXPECT_EQ(ReadBytes(path), states.before);

    // Another program wrote a journaled page after the interruption: the
    // journal would undo its work, so recovery refuses.
    Bytes changed = states.after;
    changed[3 * 4096 + 41] ^= 0xff;
    WriteBytes(path, changed);
    WriteBytes(Journal::PathFor(path), journal);
    EXPECT_EQ(ErrorOf([&] { Recover(path); }), errc::kNotADatabase);
    EXPECT_EQ(ReadBytes(path), changed);
}

}  // namespace
}  // namespace feldwerk::data::jet
