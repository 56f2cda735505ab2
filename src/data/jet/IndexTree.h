// Changes to one index B-tree, following the rules the files made by Access
// hold to: each page's entries sorted by key then row, the first stored whole
// and the later ones without the prefix all share, the bitmap marking where
// each ends; a node entry equals the last entry of its child's subtree; a
// node with more than one child keeps its last child as the tail page, not
// as an entry; the pages of each level chained by their sibling pointers;
// each page's level byte (0 for a leaf). A page that overflows is split (the
// new page takes the lower entries; an entry added at the end of a page
// starts a page of its own, as Access does for ascending keys); a page that
// empties leaves the tree; the root keeps its page number.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "data/jet/IndexPage.h"
#include "data/jet/PageAllocator.h"
#include "data/jet/Pager.h"
#include "data/jet/TableDef.h"
#include "data/jet/UsageMapEditor.h"

namespace feldwerk::data::jet {

// One index page as the tree sees it.
struct IndexNode {
    std::uint32_t page = 0;
    bool leaf = true;
    std::uint8_t level = 0;
    std::uint32_t prev = 0, next = 0, tail = 0;
    std::vector<IndexEntry> entries;  // node pages: each entry's child in child
};

// Parsed index pages, kept while the pager's version of the page holds. The
// tree changes a cached node in place and then stores its page; a change cut
// short by an exception leaves the node ahead of its page, so whoever rolls
// the pages back clears the cache.
class IndexNodeCache {
  public:
    explicit IndexNodeCache(std::size_t capacity = 512) : capacity_(capacity) {}
    std::shared_ptr<IndexNode> Find(std::uint32_t page, std::uint64_t version);
    void Put(std::uint64_t version, std::shared_ptr<IndexNode> node);
    void Clear() noexcept;

  private:
    struct Slot {
        std::uint64_t version;
        std::shared_ptr<IndexNode> node;
        std::list<std::uint32_t>::iterator age;
    };
    std::size_t capacity_;
    std::unordered_map<std::uint32_t, Slot> slots_;
    std::list<std::uint32_t> ages_;  // most recent first
};

// The bytes an index page of layout stores node as. Throws
// std::length_error when the entries do not fit the page.
void WriteIndexPage(const IndexNode& node, std::uint32_t owner, const Layout& layout,
                    std::span<std::uint8_t> page);
// The room a page gives its entries, and what node's entries take.
std::size_t IndexEntryRoom(const Layout& layout);
std::size_t IndexEntryBytes(const IndexNode& node);

class IndexTree {
  public:
    // The tree of index (a real index of the table defined on owner); pages
    // come from allocator and are recorded in the index's usage map.
    IndexTree(Pager& pager, const PageFile& file, PageAllocator& allocator, IndexNodeCache& cache,
              const RealIndex& index, std::uint32_t owner);

    // The rows of entries whose key is key, in index order. Throws
    // FormatError when a page of the tree cannot be read.
    std::vector<RowPointer> Find(std::span<const std::uint8_t> key);
    // Adds the entry for row with key. Returns true when no entry held the
    // key before (the index's count of distinct keys grows).
    bool Insert(std::span<const std::uint8_t> key, RowPointer row);
    // Removes the entry; false when the tree has no such entry.
    bool Remove(std::span<const std::uint8_t> key, RowPointer row);

  private:
    struct Change {
        std::optional<IndexEntry> newLast;   // the subtree's last entry, when it changed
        std::optional<IndexEntry> leftLast;  // a split: the new left page's subtree last
        std::uint32_t leftPage = 0;
        bool emptied = false;
    };

    std::shared_ptr<IndexNode> Load(std::uint32_t page);
    void Store(const std::shared_ptr<IndexNode>& node);
    std::uint32_t NewPage();
    void FreePage(std::uint32_t page);
    void Relink(std::uint32_t page, std::optional<std::uint32_t> prev,
                std::optional<std::uint32_t> next);
    IndexEntry SubtreeLast(std::uint32_t page);
    // The child of node that holds e, as an index into its children (entries,
    // then the tail).
    static std::size_t ChildFor(const IndexNode& node, const IndexEntry& e);
    static std::uint32_t ChildPage(const IndexNode& node, std::size_t i);
    static std::size_t ChildCount(const IndexNode& node);

    Change InsertInto(std::uint32_t page, const IndexEntry& e, bool& fresh);
    Change RemoveFrom(std::uint32_t page, const IndexEntry& e, bool& found);
    // Applies a child's change to node; returns node's own change.
    Change Absorb(const std::shared_ptr<IndexNode>& node, std::size_t child, const Change& below);
    Change Finish(const std::shared_ptr<IndexNode>& node, std::optional<IndexEntry> newLast);
    void SplitRoot(const std::shared_ptr<IndexNode>& root, bool appended);

    Pager& pager_;
    const PageFile& file_;
    PageAllocator& allocator_;
    IndexNodeCache& cache_;
    const RealIndex& index_;
    std::uint32_t owner_;
    UsageMapEditor map_;
};

}  // namespace feldwerk::data::jet
