// The database's allocation of pages in a copy of a real file: free pages
// taken first, then the file grows; past its inline map's reach the map of
// free pages goes by reference and still covers every page.
#include "data/jet/PageAllocator.h"

#include <gtest/gtest.h>

#include "WriterSupport.h"
#include "data/jet/UsageMap.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::TempFolder;
using testing::CopyOf;

// Runs the page allocator on a temporary copy of a real database and checks it against the
// free-page map read back from that copy. Pager, PageFile and allocator all work on the same
// pages, so ReadUsageMap sees what Allocate and Free did without a commit. The members are
// declared in the order they depend on each other, so they are destroyed in reverse, the folder
// last. When the sample is absent the pointers stay null, and a test must check path before it
// uses them.
struct Fixture {
    TempFolder folder;
    std::string path;
    std::unique_ptr<Pager> pager;
    std::unique_ptr<PageFile> file;
    std::unique_ptr<PageAllocator> allocator;

    explicit Fixture(const char* name, const char*) {
        path = CopyOf(name, folder);
        if (path.empty()) return;
        pager = std::make_unique<Pager>(File(FileSystem::Posix(), path, O_RDWR), 4096, 0, 256);
        file = std::make_unique<PageFile>(PageFile::Over(*pager, path));
        allocator = std::make_unique<PageAllocator>(*pager, file->Format());
    }
};

TEST(PageAllocatorTest, TakesFreePagesFirstThenGrowsTheFile) {
    Fixture f("real/V2003/indexTestV2003.mdb", "Table1");
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    const UsageMap free = ReadUsageMap(*f.file, RowPointer{1, 0});
    std::vector<std::uint32_t> inFile;
    for (const auto p : free.pages) {
        // The map can also mark pages free that lie past the end of the file; only pages that
        // exist, from page 3 on, are expected back first.
        if (p >= 3 && p < f.pager->PageCount()) inFile.push_back(p);
    }
    ASSERT_FALSE(inFile.empty());
    for (const auto p : inFile) EXPECT_EQ(f.allocator->Allocate(), p);
    const std::uint32_t end = f.pager->PageCount();
    // With the free pages used up, the new page gets the old page count as its number: a file of
    // 100 pages, 0 to 99, gets page 100.
    EXPECT_EQ(f.allocator->Allocate(), end);
    EXPECT_EQ(f.pager->PageCount(), end + 1);
    EXPECT_FALSE(f.allocator->IsFree(end));
    f.allocator->Free(inFile.front());
    EXPECT_TRUE(f.allocator->IsFree(inFile.front()));
    // A page given back is taken again before the file grows any further.
    EXPECT_EQ(f.allocator->Allocate(), inFile.front());
    EXPECT_TRUE(f.allocator->IsFree(end + 5)) << "pages past the end read as free";
}

TEST(PageAllocatorTest, GrowsBeyondTheInlineMap) {
    Fixture f("real/V2007/indexTestV2007.accdb", "Table1");
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    ASSERT_EQ(ReadUsageMap(*f.file, RowPointer{1, 0}).kind, UsageMap::Kind::Inline);
    const UsageMap freeBefore = ReadUsageMap(*f.file, RowPointer{1, 0});
    // Growing the file to 700 pages has to push the map out of its inline form: its kind is Inline
    // before the loop and must be Reference after it.
    std::vector<std::uint32_t> taken;
    while (f.pager->PageCount() < 700) taken.push_back(f.allocator->Allocate());
    const UsageMap freeAfter = ReadUsageMap(*f.file, RowPointer{1, 0});
    EXPECT_EQ(freeAfter.kind, UsageMap::Kind::Reference);
    for (const auto p : taken) EXPECT_FALSE(freeAfter.Contains(p)) << p;
    // Wider than the check on taken: it includes the pages the file had from the start.
    for (std::uint32_t p = 0; p < f.pager->PageCount(); ++p) {
        EXPECT_FALSE(freeAfter.Contains(p)) << "page " << p << " of the file reads free";
    }
    // Its bitmap pages are used pages of the file too.
    for (const auto p : freeAfter.mapPages) {
        // Entries of 0 are passed over, as page 0 is the header and cannot be a bitmap page.
        if (p != 0) {
            EXPECT_LT(p, f.pager->PageCount());
        }
    }
    EXPECT_TRUE(f.allocator->IsFree(f.pager->PageCount() + 1));
    // Pages count from 0, so in a file of 700 pages the first one past the end is 700.
    EXPECT_EQ(freeAfter.beyondFile.front(), f.pager->PageCount()) << "past the end: free";
    (void)freeBefore;
}

}  // namespace
}  // namespace feldwerk::data::jet
