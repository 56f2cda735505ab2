// Usage maps changed in a copy of a real file: an inline map whose window
// moves, one that turns into a reference map, a reference map that gains
// bitmap pages; each read back by the reader's ReadUsageMap.
#include "data/jet/UsageMapEditor.h"

#include <gtest/gtest.h>

#include "WriterSupport.h"
#include "data/jet/Catalog.h"
#include "data/jet/PageAllocator.h"
#include "data/jet/TableDef.h"
#include "data/jet/UsageMap.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::TempFolder;
using testing::CopyOf;

struct Fixture {
    TempFolder folder;
    std::string path;
    std::unique_ptr<Pager> pager;
    std::unique_ptr<PageFile> file;
    std::unique_ptr<PageAllocator> allocator;
    TableDef def;

    explicit Fixture(const char* name, const char* table) {
        path = CopyOf(name, folder);
        if (path.empty()) return;
        pager = std::make_unique<Pager>(File(FileSystem::Posix(), path, O_RDWR), 4096, 0, 256);
        file = std::make_unique<PageFile>(PageFile::Over(*pager, path));
        allocator = std::make_unique<PageAllocator>(*pager, file->Format());
        for (const auto& e : ReadCatalog(*file)) {
            if (e.IsLocalTable() && e.name == table) def = ReadTableDef(*file, e.TableDefPage());
        }
    }
    UsageMapEditor Map(RowPointer at) {
        return UsageMapEditor(*pager, file->Format(), at, [this] { return allocator->Allocate(); });
    }
};

TEST(UsageMapEditorTest, InlineMapMovesThenGoesByReference) {
    Fixture f("real/V2003/indexTestV2003.mdb", "Table1");
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    UsageMapEditor map = f.Map(f.def.ownedPages);
    const std::vector<std::uint32_t> before = map.Pages();
    ASSERT_EQ(ReadUsageMap(*f.file, f.def.ownedPages).kind, UsageMap::Kind::Inline);

    // Within 512 pages of the first one: the window moves.
    map.Set(before.front() + 500, true);
    std::vector<std::uint32_t> expected = before;
    expected.push_back(before.front() + 500);
    UsageMap read = ReadUsageMap(*f.file, f.def.ownedPages);
    EXPECT_EQ(read.kind, UsageMap::Kind::Inline);
    EXPECT_EQ(read.firstPage, before.front());
    EXPECT_EQ(map.Pages(), expected);

    // Further away: a reference map with bitmaps on pages of their own. (The
    // pages lie past the file's end, which the reader reports apart.)
    map.Set(40000, true);
    map.Set(66000, true);
    expected.push_back(40000);
    expected.push_back(66000);
    read = ReadUsageMap(*f.file, f.def.ownedPages);
    EXPECT_EQ(read.kind, UsageMap::Kind::Reference);
    std::vector<std::uint32_t> inFile;
    for (const auto p : expected) {
        if (p < f.pager->PageCount()) inFile.push_back(p);
    }
    EXPECT_EQ(read.pages, inFile);
    EXPECT_EQ(read.beyondFile.size(), expected.size() - inFile.size());
    EXPECT_EQ(map.Pages(), expected);
    std::size_t bitmaps = 0;
    for (const auto p : read.mapPages) {
        if (p == 0) continue;
        ++bitmaps;
        EXPECT_EQ(f.file->TypeOf(p), 0x05);
        EXPECT_FALSE(f.allocator->IsFree(p)) << "a bitmap page is used";
    }
    EXPECT_EQ(bitmaps, 3u) << "pages 0.., 32736.., 65472..";

    map.Set(40000, false);
    map.Set(12345, false);  // not in the map: nothing happens
    expected.erase(std::find(expected.begin(), expected.end(), 40000u));
    EXPECT_EQ(map.Pages(), expected);
    EXPECT_TRUE(map.Contains(66000));
    EXPECT_FALSE(map.Contains(40000));
    EXPECT_EQ(map.Last(), 66000u);
}

}  // namespace
}  // namespace feldwerk::data::jet
