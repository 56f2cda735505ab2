// The index B-tree kept in step with a model: entries added in ascending,
// descending and scattered order and removed again, in a copy of a real
// index, with the tree walked from its root after each step (entry order,
// node keys, sibling chains, free space, level bytes, pages in the index's
// usage map and none of them free).
#include "data/jet/IndexTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "WriterSupport.h"
#include "data/jet/Catalog.h"
#include "data/jet/IndexWalker.h"
#include "data/jet/UsageMap.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::TempFolder;
using testing::CopyOf;

using Key = std::vector<std::uint8_t>;
// Entries in the tree's order. (A loop rather than the library's comparison:
// g++ 12 warns falsely on the memcmp that one inlines here.)
struct EntryOrder {
    bool operator()(const std::pair<Key, RowPointer>& a,
                    const std::pair<Key, RowPointer>& b) const noexcept {
        const std::size_t n = std::min(a.first.size(), b.first.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (a.first[i] != b.first[i]) return a.first[i] < b.first[i];
        }
        if (a.first.size() != b.first.size()) return a.first.size() < b.first.size();
        return a.second < b.second;
    }
};
using Model = std::set<std::pair<Key, RowPointer>, EntryOrder>;

Key LongKey(std::uint32_t v) {
    return {0x7f, static_cast<std::uint8_t>(0x80 ^ (v >> 24)), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// A 60-byte key, so that few entries fill a page and the tree grows tall soon.
Key WideKey(std::uint32_t v) {
    Key k(60, 0x55);
    const Key head = LongKey(v);
    std::copy(head.begin(), head.end(), k.begin());
    return k;
}

struct Fixture {
    TempFolder folder;
    std::string path;
    std::unique_ptr<Pager> pager;
    std::unique_ptr<PageFile> file;
    std::unique_ptr<PageAllocator> allocator;
    IndexNodeCache cache{64};
    TableDef def;
    Model model;

    // Table1 of the file: its first index, emptied of its entries.
    explicit Fixture(const char* name) {
        path = CopyOf(name, folder);
        if (path.empty()) return;
        pager = std::make_unique<Pager>(File(FileSystem::Posix(), path, O_RDWR), 4096, 0, 256);
        file = std::make_unique<PageFile>(PageFile::Over(*pager, path));
        allocator = std::make_unique<PageAllocator>(*pager, file->Format());
        for (const auto& e : ReadCatalog(*file)) {
            if (e.IsLocalTable() && e.name == "Table1") def = ReadTableDef(*file, e.TableDefPage());
        }
        IndexTree tree = Tree();
        for (const auto& entry : WalkIndex(*file, def.page, Index().rootPage).entries) {
            EXPECT_TRUE(tree.Remove(entry.key, entry.row));
        }
    }
    const RealIndex& Index() const { return def.realIndexes.at(0); }
    IndexTree Tree() { return IndexTree(*pager, *file, *allocator, cache, Index(), def.page); }

    // The walk agrees with the model and finds nothing wrong.
    void Verify(const std::string& when) {
        const IndexWalk walk = WalkIndex(*file, def.page, Index().rootPage);
        for (const auto& p : walk.problems)
            ADD_FAILURE() << when << ": page " << p.page << ": " << p.what;
        ASSERT_EQ(walk.entries.size(), model.size()) << when;
        auto it = model.begin();
        for (const auto& e : walk.entries) {
            EXPECT_EQ(e.key, it->first) << when;
            EXPECT_EQ(e.row, it->second) << when;
            ++it;
        }
        const UsageMap map = ReadUsageMap(*file, Index().usageMap);
        const UsageMap free = ReadUsageMap(*file, RowPointer{1, 0});
        for (const auto page : walk.pages) {
            EXPECT_TRUE(map.Contains(page))
                << when << ": page " << page << " not in the index's map";
            EXPECT_FALSE(free.Contains(page)) << when << ": page " << page << " marked free";
            const IndexPage ip = IndexPage::Parse(file->Page(page), file->Format());
            const auto level = file->Page(page).U8(26);
            EXPECT_EQ(level == 0, ip.Leaf()) << when << ": page " << page;
        }
    }
};

struct Order {
    const char* name;
    std::vector<std::uint32_t> (*values)(std::size_t n);
};

std::vector<std::uint32_t> Ascending(std::size_t n) {
    std::vector<std::uint32_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint32_t>(i);
    return v;
}
std::vector<std::uint32_t> Descending(std::size_t n) {
    auto v = Ascending(n);
    std::reverse(v.begin(), v.end());
    return v;
}
std::vector<std::uint32_t> Scattered(std::size_t n) {
    auto v = Ascending(n);
    std::shuffle(v.begin(), v.end(), std::mt19937(7));
    return v;
}

class IndexTreeOrderTest : public ::testing::TestWithParam<Order> {};

// 6,000 entries of 64 bytes fill about 110 leaves under two levels of node
// pages; then they are removed again, in another order.
TEST_P(IndexTreeOrderTest, StaysSoundThroughSplitsAndRemovals) {
    Fixture f("real/V2003/indexTestV2003.mdb");
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    f.Verify("emptied");
    IndexTree tree = f.Tree();
    const auto values = GetParam().values(6000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const RowPointer row{100 + values[i] / 200, static_cast<std::uint8_t>(values[i] % 200)};
        tree.Insert(WideKey(values[i] % 5000), row);  // some keys twice
        f.model.emplace(WideKey(values[i] % 5000), row);
        if (i % 997 == 0) f.Verify("insert " + std::to_string(i));
    }
    f.Verify("filled");
    const IndexWalk full = WalkIndex(*f.file, f.def.page, f.Index().rootPage);
    EXPECT_GT(full.pages.size(), 100u);
    EXPECT_EQ(f.file->Page(f.Index().rootPage).U8(26), 2) << "two levels of nodes";
    EXPECT_EQ(tree.Find(WideKey(4999)).size(), 1u);
    EXPECT_EQ(tree.Find(WideKey(5)).size(), 2u);
    EXPECT_TRUE(tree.Find(WideKey(5001)).empty());

    std::vector<std::pair<Key, RowPointer>> all(f.model.begin(), f.model.end());
    std::shuffle(all.begin(), all.end(), std::mt19937(11));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(tree.Remove(all[i].first, all[i].second));
        f.model.erase(all[i]);
        if (i % 997 == 0 || i + 1 == all.size() / 2) f.Verify("remove " + std::to_string(i));
    }
    EXPECT_FALSE(tree.Remove(WideKey(1), RowPointer{100, 1}));
    f.Verify("emptied again");
    // The pages the tree gave up are free again, the root kept.
    const UsageMap map = ReadUsageMap(*f.file, f.Index().usageMap);
    EXPECT_EQ(map.pages, std::vector<std::uint32_t>{f.Index().rootPage});
}

INSTANTIATE_TEST_SUITE_P(Orders, IndexTreeOrderTest,
                         ::testing::Values(Order{"Ascending", Ascending},
                                           Order{"Descending", Descending},
                                           Order{"Scattered", Scattered}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IndexTreeTest, AscendingKeysFillPagesAsAccessDoes) {
    Fixture f("real/V2003/indexTestV2003.mdb");
    if (f.path.empty()) GTEST_SKIP() << "shared Access files absent";
    IndexTree tree = f.Tree();
    for (std::uint32_t v = 0; v < 3000; ++v) {
        tree.Insert(LongKey(v), RowPointer{200, static_cast<std::uint8_t>(v % 250)});
    }
    // Every leaf but the last is full to within one entry.
    const IndexWalk walk = WalkIndex(*f.file, f.def.page, f.Index().rootPage);
    std::size_t leaves = 0;
    for (const auto page : walk.pages) {
        const IndexPage ip = IndexPage::Parse(f.file->Page(page), f.file->Format());
        if (!ip.Leaf()) continue;
        ++leaves;
        if (ip.Next() != 0) {
            EXPECT_LT(ip.FreeSpace(), 16u) << "page " << page;
        }
    }
    EXPECT_GE(leaves, 5u);
}

TEST(IndexTreeTest, PageLayoutRoundTrips) {
    // A node page with a tail and a leaf page with a shared prefix, written
    // and parsed back.
    const Layout& layout = Layout::For(JetFormat::Jet4);
    IndexNode leaf;
    leaf.page = 9;
    leaf.prev = 3;
    leaf.next = 4;
    for (std::uint32_t v = 0; v < 5; ++v)
        leaf.entries.push_back({LongKey(v), RowPointer{0x010203, 7}, 0});
    IndexNode node;
    node.page = 10;
    node.leaf = false;
    node.level = 1;
    node.tail = 12;
    node.entries.push_back({LongKey(4), RowPointer{0x010203, 7}, 9});
    for (const IndexNode* n : {&leaf, &node}) {
        std::vector<std::uint8_t> page(4096);
        WriteIndexPage(*n, 77, layout, page);
        const IndexPage back = IndexPage::Parse(PageView(page, n->page), layout);
        EXPECT_EQ(back.Leaf(), n->leaf);
        EXPECT_EQ(back.Owner(), 77u);
        EXPECT_EQ(back.Prev(), n->prev);
        EXPECT_EQ(back.Next(), n->next);
        EXPECT_EQ(back.Tail(), n->tail);
        EXPECT_EQ(back.FreeSpace(), back.ComputedFreeSpace());
        ASSERT_EQ(back.Entries().size(), n->entries.size());
        for (std::size_t i = 0; i < n->entries.size(); ++i) {
            EXPECT_EQ(back.Entries()[i].key, n->entries[i].key);
            EXPECT_EQ(back.Entries()[i].row, n->entries[i].row);
            EXPECT_EQ(back.Entries()[i].child, n->entries[i].child);
        }
        EXPECT_EQ(page[26], n->level);
    }
    std::vector<std::uint8_t> page(4096);
    WriteIndexPage(leaf, 77, layout, page);
    EXPECT_EQ(page[24], 4) << "the leaf's keys share 4 bytes";
    IndexNode full = leaf;
    while (IndexEntryBytes(full) <= IndexEntryRoom(layout)) {
        full.entries.push_back(
            {LongKey(0x01000000u + static_cast<std::uint32_t>(full.entries.size())),
             RowPointer{1, 1}, 0});
    }
    EXPECT_THROW(WriteIndexPage(full, 77, layout, page), std::length_error);
}

}  // namespace
}  // namespace feldwerk::data::jet
