// The writer's pages: what reading through the pager sees, savepoints that
// nest, commits that reach the file (encoded where the file is), and commits
// that fail part-way without changing the file.
#include "data/jet/Pager.h"

#include <gtest/gtest.h>

#include <array>

#include "ErrorOf.h"
#include "WriterSupport.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/jet/JetRc4.h"
#include "data/jet/Journal.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::ErrorOf;
using feldwerk::testing::TempFolder;
using testing::Bytes;
using testing::CopyOf;
using testing::FaultyFileSystem;
using testing::ReadBytes;

// Drives Pager on temporary copies of one sample file, through reading, nested savepoints, commit,
// discard, encoded pages and commits that fail. Changes made through Modify and Append show in
// PageBytes at once but are meant to reach the file only with Commit, so the tests compare the
// pager's view with bytes read straight from disk. Every test makes its own copy in its own
// folder, and the folder is declared before the pager so that it outlives it.
constexpr const char* kFixture = "real/V2003/indexTestV2003.mdb";

// Opens the copy for reading and writing with 4096-byte pages and key 0, which means not encoded.
// Tests that pass their own file system declare it before the pager, so it outlives the pager.
Pager Open(const std::string& path, FileSystem& fs = FileSystem::Posix()) {
    return Pager(File(fs, path, O_RDWR), 4096, 0, 64);
}

// Page n runs from n * 4096 up to but not including (n + 1) * 4096, so page 5 is bytes 20480 to
// 24575. The file must hold page n.
Bytes PageOf(const Bytes& file, std::uint32_t n) {
    return Bytes(file.begin() + n * 4096, file.begin() + (n + 1) * 4096);
}

TEST(PagerTest, ReadsTheFileAsTheReaderDoes) {
    TempFolder folder;
    const std::string path = CopyOf(kFixture, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    Pager pager = Open(path);
    const Bytes bytes = ReadBytes(path);
    EXPECT_EQ(pager.PageCount(), bytes.size() / 4096);
    const auto page = pager.PageBytes(5);
    EXPECT_EQ(Bytes(page.begin(), page.end()), PageOf(bytes, 5));
    const PageFile file = PageFile::Over(pager, path);
    EXPECT_TRUE(ConsistencyCheck(file).Run().empty());
    EXPECT_THROW(pager.PageBytes(pager.PageCount()), FormatError);
}

TEST(PagerTest, SavepointsNestAndUndoTheirPages) {
    TempFolder folder;
    const std::string path = CopyOf(kFixture, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const Bytes before = ReadBytes(path);
    Pager pager = Open(path);
    const std::uint32_t pages = pager.PageCount();

    pager.Begin();
    // XOR with 0xff changes the byte whatever it held, so an undo that did nothing cannot go
    // unnoticed.
    pager.Modify(3)[100] ^= 0xff;
    pager.Begin();
    // Page 3 is now changed at both levels: undoing the inner one must bring back the outer one's
    // version of the page, not the file's.
    pager.Modify(3)[101] ^= 0xff;
    pager.Modify(4)[0] ^= 0xff;
    const std::uint32_t added = pager.Append();
    EXPECT_EQ(added, pages);
    pager.Rollback();  // the inner one: page 3's second change, page 4, the new page
    EXPECT_EQ(pager.PageCount(), pages);
    EXPECT_EQ(pager.PageBytes(3)[100], static_cast<std::uint8_t>(before[3 * 4096 + 100] ^ 0xff));
    EXPECT_EQ(pager.PageBytes(3)[101], before[3 * 4096 + 101]);
    EXPECT_EQ(pager.PageBytes(4)[0], before[4 * 4096]);

    pager.Begin();
    pager.Modify(6)[7] ^= 0xff;
    pager.Release();   // folds into the outer one
    pager.Rollback();  // which now undoes page 6 too
    EXPECT_EQ(pager.PageBytes(3)[100], before[3 * 4096 + 100]);
    EXPECT_EQ(pager.PageBytes(6)[7], before[6 * 4096 + 7]);
    EXPECT_FALSE(pager.HasChanges());
    // With everything undone, there is nothing to write, and the file must stay the same byte for
    // byte.
    pager.Commit();
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(PagerTest, CommitWritesTheGroupAndRemovesTheJournal) {
    TempFolder folder;
    const std::string path = CopyOf(kFixture, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    // The expected file is built by hand from the original bytes, independently of the pager.
    Bytes expected = ReadBytes(path);
    {
        // The inner block ends the pager's life before the file is read back.
        Pager pager = Open(path);
        pager.Modify(3)[200] = 0x5a;
        const std::uint32_t added = pager.Append();
        pager.Modify(added)[0] = 0x01;
        pager.Commit();
        EXPECT_FALSE(pager.HasChanges());
        EXPECT_EQ(pager.PageBytes(3)[200], 0x5a);
    }
    expected[3 * 4096 + 200] = 0x5a;
    // An appended page starts out as zeros; its first byte, 4096 before the new end, is then the
    // one set through Modify.
    expected.resize(expected.size() + 4096, 0);
    expected[expected.size() - 4096] = 0x01;
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_FALSE(std::filesystem::exists(Journal::PathFor(path)));
}

TEST(PagerTest, DiscardLeavesTheFileAsItWas) {
    TempFolder folder;
    const std::string path = CopyOf(kFixture, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const Bytes before = ReadBytes(path);
    Pager pager = Open(path);
    pager.Modify(2)[10] ^= 1;
    pager.Append();
    pager.Discard();
    EXPECT_EQ(pager.PageBytes(2)[10], before[2 * 4096 + 10]);
    // Discard must leave nothing pending, so this commit may not change the file or its length.
    pager.Commit();
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(PagerTest, EncodedPagesAreWrittenEncoded) {
    TempFolder folder;
    const std::string path = CopyOf(kFixture, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const Bytes plain = ReadBytes(path);
    // Encode every page but the header with a key, as Access does.
    const std::uint32_t key = 0x12345678;
    // The header stays as it is here, without the key in it; the pager is given the key as an
    // argument instead.
    Bytes encoded = plain;
    for (std::uint32_t n = 1; n < plain.size() / 4096; ++n) {
        const std::uint32_t k = key ^ n;
        const std::array<std::uint8_t, 4> pageKey = {
            static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
            static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 24)};
        ApplyRc4(pageKey, std::span(encoded).subspan(n * 4096, 4096));
    }
    testing::WriteBytes(path, encoded);
    {
        Pager pager(File(FileSystem::Posix(), path, O_RDWR), 4096, key, 64);
        EXPECT_EQ(Bytes(pager.PageBytes(7).begin(), pager.PageBytes(7).end()), PageOf(plain, 7));
        // The change is made to the decoded page, so Commit has to encode the whole page again,
        // with page 7's own key: 0x12345678 ^ 7 is 0x1234567f.
        pager.Modify(7)[300] ^= 0x0f;
        pager.Commit();
    }
    // A new pager, so the page has to come from the file and not from anything the first one kept
    // in memory.
    Pager again(File(FileSystem::Posix(), path, O_RDONLY), 4096, key, 64);
    Bytes page7 = PageOf(plain, 7);
    page7[300] ^= 0x0f;
    EXPECT_EQ(Bytes(again.PageBytes(7).begin(), again.PageBytes(7).end()), page7);
    EXPECT_NE(PageOf(ReadBytes(path), 7), page7) << "stored encoded";
}

// A commit that fails at any of its calls leaves the file as it was, and a
// full disk is reported as such.
TEST(PagerTest, FailedCommitRestoresTheFile) {
    TempFolder folder;
    const std::string path = CopyOf(kFixture, folder);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const Bytes before = ReadBytes(path);
    std::size_t calls = 0;
    {
        // A trial run without failures: it counts the file system calls, so that the loop below
        // can make them fail one after the other.
        FaultyFileSystem counting;
        Pager pager = Open(path, counting);
        pager.Modify(3)[1] ^= 1;
        pager.Append();
        pager.Commit();
        calls = counting.Calls();
        // The trial commit succeeded and changed the file, so the original bytes are put back
        // before the loop.
        testing::WriteBytes(path, before);
    }
    // Guards against a count so low that the loop would test next to nothing.
    ASSERT_GT(calls, 5u);
    for (std::size_t failAt = 1; failAt <= calls; ++failAt) {
        // A single failing call: the pager puts the file back itself.
        struct OneFailure : FaultyFileSystem {
            // The overrides go straight to FileSystem, past FaultyFileSystem's own versions, so
            // at_ alone decides which of these calls fails.
            explicit OneFailure(std::size_t at) : FaultyFileSystem(0), at_(at) {}
            ssize_t PWrite(int fd, const void* b, std::size_t n, off_t o) override {
                return Hit() ? -1 : FileSystem::PWrite(fd, b, n, o);
            }
            int FSync(int fd) override { return Hit() ? -1 : FileSystem::FSync(fd); }
            int FTruncate(int fd, off_t s) override {
                return Hit() ? -1 : FileSystem::FTruncate(fd, s);
            }
            int Unlink(const std::string& p) override { return Hit() ? -1 : FileSystem::Unlink(p); }
            bool Hit() {
                // Counts from 1, like failAt, over all four kinds of call together. With at_ at 3,
                // the third call fails and the fourth goes through again, so the calls that
                // restore the file can succeed.
                if (++n_ != at_) return false;
                // A failing system call gives its reason in errno; ENOSPC is what must come out as
                // kDiskFull.
                errno = ENOSPC;
                return true;
            }
            std::size_t at_, n_ = 0;
        } fs(failAt);
        Pager pager = Open(path, fs);
        pager.Modify(3)[1] ^= 1;
        pager.Append();
        const long error = ErrorOf([&] { pager.Commit(); });
        // If Commit reports no error, the file rightly holds the change, and comparing it with the
        // old bytes would be wrong.
        if (error != 0) {
            EXPECT_EQ(error, errc::kDiskFull) << "call " << failAt;
            EXPECT_EQ(ReadBytes(path), before) << "call " << failAt;
            // The pager restored the file itself, so it must still be usable, with the failed
            // changes dropped.
            EXPECT_FALSE(pager.Broken());
            EXPECT_FALSE(pager.HasChanges());
        }
        // The next round must start from the same bytes and without a journal from this one;
        // remove does not mind if there is none.
        testing::WriteBytes(path, before);
        std::filesystem::remove(Journal::PathFor(path));
    }
}

}  // namespace
}  // namespace feldwerk::data::jet
