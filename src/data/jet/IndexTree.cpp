/*
 * Searches and changes a Jet index B-tree: Find walks the leaves, while Insert and Remove descend
 * from the root, change the leaf they reach and pass a Change back up. A node's entry holds the
 * last key and row below its child, but the tail child has no key stored. Absorb keeps this true
 * on each level, and Finish writes the node or splits it. Splitting or emptying the root leaves it
 * on its page, so the root page number stays valid. Nodes come from Load, which shares them with
 * the cache, and reach their pages through Store.
 */
#include "data/jet/IndexTree.h"

#include <algorithm>
#include <stdexcept>

#include "data/jet/LittleEndian.h"
#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

namespace {

bool SameEntry(const IndexEntry& a, const IndexEntry& b) {
    return a.key == b.key && a.row == b.row;
}

// Leaf pages share the common prefix of their first and last keys (every key
// between them has it); node pages store their entries whole, as Access's do.
std::size_t SharedPrefix(const IndexNode& node) {
    if (!node.leaf || node.entries.size() < 2) return 0;
    const auto& a = node.entries.front().key;
    const auto& b = node.entries.back().key;
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

std::size_t EntrySize(const IndexEntry& e, bool leaf) {
    // The row pointer takes four bytes, and a node page adds four for the child page.
    return e.key.size() + (leaf ? 4 : 8);
}

}  // namespace

// --- cache -------------------------------------------------------------------

std::shared_ptr<IndexNode> IndexNodeCache::Find(std::uint32_t page, std::uint64_t version) {
    const auto it = slots_.find(page);
    if (it == slots_.end()) return nullptr;
    // Version 0 never matches, so a page with that version is parsed again on each Load. A stale
    // slot must leave both slots_ and ages_, which name the same pages.
    if (it->second.version != version || version == 0) {
        ages_.erase(it->second.age);
        slots_.erase(it);
        return nullptr;
    }
    // Moves the page to the front as the latest used. splice keeps the iterator stored in the slot
    // valid.
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return it->second.node;
}

void IndexNodeCache::Put(std::uint64_t version, std::shared_ptr<IndexNode> node) {
    const std::uint32_t page = node->page;
    const auto it = slots_.find(page);
    // The old slot has to go first: emplace would leave an existing one in place, with its old
    // node and version.
    if (it != slots_.end()) {
        ages_.erase(it->second.age);
        slots_.erase(it);
    }
    ages_.push_front(page);
    slots_.emplace(page, Slot{version, std::move(node), ages_.begin()});
    // Evicts from the back, the page unused for longest. A caller still holding the evicted node
    // keeps it alive through its shared_ptr.
    while (slots_.size() > capacity_) {
        slots_.erase(ages_.back());
        ages_.pop_back();
    }
}

void IndexNodeCache::Clear() noexcept {
    slots_.clear();
    ages_.clear();
}

// --- page layout -------------------------------------------------------------

std::size_t IndexEntryRoom(const Layout& layout) {
    return layout.pageSize - layout.IndexEntriesStart();
}

// The size the entries take once written: the first in full, the others without the shared prefix.
// Three leaf keys of 10 bytes that share 6 take 14 + 8 + 8 = 30 bytes.
std::size_t IndexEntryBytes(const IndexNode& node) {
    const std::size_t prefix = SharedPrefix(node);
    std::size_t total = 0;
    for (std::size_t i = 0; i < node.entries.size(); ++i) {
        total += EntrySize(node.entries[i], node.leaf) - (i == 0 ? 0 : prefix);
    }
    return total;
}

void WriteIndexPage(const IndexNode& node, std::uint32_t owner, const Layout& layout,
                    std::span<std::uint8_t> page) {
    // Checked before the first write, so a node that does not fit leaves the page as it was.
    if (IndexEntryBytes(node) > IndexEntryRoom(layout)) {
        throw std::length_error("index page " + std::to_string(node.page) + " overflows");
    }
    std::fill(page.begin(), page.end(), 0);
    page[0] = static_cast<std::uint8_t>(node.leaf ? PageType::IndexLeaf : PageType::IndexNode);
    page[1] = 0x01;
    Put32(page, 4, owner);
    Put32(page, layout.indexPrev, node.prev);
    Put32(page, layout.indexNext, node.next);
    Put32(page, layout.indexTail, node.tail);
    const std::size_t prefix = SharedPrefix(node);
    Put16(page, layout.indexPrefixLength, prefix);
    // Written after the prefix length: if that field is one byte wide, the two-byte write above
    // also covers this byte.
    page[layout.indexPrefixLength + layout.indexPrefixLengthSize] = node.leaf ? 0 : node.level;
    const std::size_t start = layout.IndexEntriesStart();
    std::size_t pos = 0;
    for (std::size_t i = 0; i < node.entries.size(); ++i) {
        const IndexEntry& e = node.entries[i];
        const std::size_t skip = i == 0 ? 0 : prefix;
        std::uint8_t* out = page.data() + start + pos;
        out = std::copy(e.key.begin() + static_cast<std::ptrdiff_t>(skip), e.key.end(), out);
        *out++ = static_cast<std::uint8_t>(e.row.page >> 16);
        *out++ = static_cast<std::uint8_t>(e.row.page >> 8);
        *out++ = static_cast<std::uint8_t>(e.row.page);
        *out++ = e.row.row;
        if (!node.leaf) {
            for (int sh = 24; sh >= 0; sh -= 8) *out++ = static_cast<std::uint8_t>(e.child >> sh);
        }
        pos = static_cast<std::size_t>(out - (page.data() + start));
        // pos is now the end of this entry, counted from the start of the entries. A first entry
        // of 14 bytes sets bit 6 of mask byte 1 (14 = 8 + 6), and the start of the first entry
        // gets no bit.
        page[layout.indexMask + pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
    }
    Put16(page, 2, layout.pageSize - (start + pos));
}

// --- tree --------------------------------------------------------------------

IndexTree::IndexTree(Pager& pager, const PageFile& file, PageAllocator& allocator,
                     IndexNodeCache& cache, const RealIndex& index, std::uint32_t owner)
    : pager_(pager),
      file_(file),
      allocator_(allocator),
      cache_(cache),
      index_(index),
      owner_(owner),
      map_(pager, file.Format(), index.usageMap, [this] { return allocator_.Allocate(); }) {}

// Returns the node that the cache holds, not a copy. Whoever changes it must Store it, or later
// loads would see entries that the page does not have.
std::shared_ptr<IndexNode> IndexTree::Load(std::uint32_t page) {
    const auto bytes = pager_.PageBytes(page);
    const std::uint64_t version = pager_.Version(page);
    if (auto hit = cache_.Find(page, version)) return hit;
    const Layout& layout = file_.Format();
    const IndexPage parsed = IndexPage::Parse(file_.Page(page), layout);
    auto node = std::make_shared<IndexNode>();
    node->page = page;
    node->leaf = parsed.Leaf();
    // IndexPage does not offer the level, so it is read from the raw bytes, at the place where
    // WriteIndexPage puts it.
    node->level = bytes[layout.indexPrefixLength + layout.indexPrefixLengthSize];
    node->prev = parsed.Prev();
    node->next = parsed.Next();
    node->tail = parsed.Tail();
    node->entries = parsed.Entries();
    cache_.Put(version, node);
    return node;
}

void IndexTree::Store(const std::shared_ptr<IndexNode>& node) {
    WriteIndexPage(*node, owner_, file_.Format(), pager_.Modify(node->page));
    // The version is asked for after Modify, so the node is filed under whatever version the
    // change leaves the page with.
    cache_.Put(pager_.Version(node->page), node);
}

std::uint32_t IndexTree::NewPage() {
    const std::uint32_t page = allocator_.Allocate();
    map_.Set(page, true);
    return page;
}

void IndexTree::FreePage(std::uint32_t page) {
    map_.Set(page, false);
    allocator_.Free(page);
}

// Sets the sibling links of page and stores it; page 0 means there is no such sibling. nullopt
// keeps a link, whereas 0 is a real value that marks the end of the chain.
void IndexTree::Relink(std::uint32_t page, std::optional<std::uint32_t> prev,
                       std::optional<std::uint32_t> next) {
    if (page == 0) return;
    const auto node = Load(page);
    if (prev) node->prev = *prev;
    if (next) node->next = *next;
    Store(node);
}

std::size_t IndexTree::ChildCount(const IndexNode& node) {
    return node.entries.size() + (node.tail != 0 ? 1 : 0);
}

std::uint32_t IndexTree::ChildPage(const IndexNode& node, std::size_t i) {
    return i < node.entries.size() ? node.entries[i].child : node.tail;
}

// Picks the first child whose last entry is not below e. With entries ending at 10 and 20 and a
// tail, 15 gives child 1 and 25 gives child 2, the tail. Without a tail 25 gives child 1, and
// after an insert Absorb raises that entry to 25.
std::size_t IndexTree::ChildFor(const IndexNode& node, const IndexEntry& e) {
    const auto it = std::lower_bound(node.entries.begin(), node.entries.end(), e);
    const std::size_t i = static_cast<std::size_t>(it - node.entries.begin());
    if (i < node.entries.size() || node.tail != 0) return i;
    if (node.entries.empty()) {
        throw FormatError(node.page, "index node page has no child");
    }
    return node.entries.size() - 1;  // beyond every entry, and no tail: the last child
}

// Reads the last key and row below page by following the last child down to its leaf. Needed where
// a tail, which has no key in its parent, must become an entry. The depth limit ends the walk if
// damaged pages form a loop.
IndexEntry IndexTree::SubtreeLast(std::uint32_t page) {
    for (int depth = 0; depth < 32; ++depth) {
        const auto node = Load(page);
        if (node->leaf) {
            if (node->entries.empty()) throw FormatError(page, "index leaf page is empty");
            return IndexEntry{node->entries.back().key, node->entries.back().row, 0};
        }
        page = node->tail != 0 ? node->tail : node->entries.back().child;
    }
    throw FormatError(page, "index deeper than 32 levels");
}

std::vector<RowPointer> IndexTree::Find(std::span<const std::uint8_t> key) {
    // Row pointer 0:0 sorts before any other row of the same key, so the search lands on the first
    // entry with that key.
    const IndexEntry probe{std::vector<std::uint8_t>(key.begin(), key.end()), RowPointer{}, 0};
    auto node = Load(index_.rootPage);
    for (int depth = 0; !node->leaf; ++depth) {
        if (depth > 32) throw FormatError(node->page, "index deeper than 32 levels");
        node = Load(ChildPage(*node, ChildFor(*node, probe)));
    }
    std::vector<RowPointer> rows;
    auto it = std::lower_bound(node->entries.begin(), node->entries.end(), probe);
    for (int pages = 0;; ++pages) {
        for (; it != node->entries.end(); ++it) {
            if (it->key != probe.key) return rows;
            rows.push_back(it->row);
        }
        // Equal keys may run on over several leaves, so the walk follows the sibling links until
        // another key turns up. The page count bounds it if the links form a loop.
        if (node->next == 0 || pages > 1 << 20) return rows;
        node = Load(node->next);
        it = node->entries.begin();
    }
}

// Adds the entry even when the key is there already. The result tells whether the key is new to
// the index, not whether the insert took place.
bool IndexTree::Insert(std::span<const std::uint8_t> key, RowPointer row) {
    const IndexEntry e{std::vector<std::uint8_t>(key.begin(), key.end()), row, 0};
    bool fresh = false;
    InsertInto(index_.rootPage, e, fresh);
    return fresh;
}

bool IndexTree::Remove(std::span<const std::uint8_t> key, RowPointer row) {
    const IndexEntry e{std::vector<std::uint8_t>(key.begin(), key.end()), row, 0};
    bool found = false;
    RemoveFrom(index_.rootPage, e, found);
    return found;
}

IndexTree::Change IndexTree::InsertInto(std::uint32_t page, const IndexEntry& e, bool& fresh) {
    const auto held = Load(page);
    IndexNode& node = *held;
    if (!node.leaf) {
        const std::size_t i = ChildFor(node, e);
        const Change below = InsertInto(ChildPage(node, i), e, fresh);
        return Absorb(held, i, below);
    }
    // Entries are ordered by key and then row, so equal keys lie side by side. Looking at the
    // entries just before and after pos is therefore enough to find the key.
    const auto it = std::lower_bound(node.entries.begin(), node.entries.end(), e);
    const std::size_t pos = static_cast<std::size_t>(it - node.entries.begin());
    // A new distinct key unless a neighbour (on this page or the next one
    // along) holds it already.
    auto holds = [&](const IndexEntry& other) { return other.key == e.key; };
    bool known = (pos > 0 && holds(node.entries[pos - 1])) ||
                 (pos < node.entries.size() && holds(node.entries[pos]));
    if (!known && pos == 0 && node.prev != 0) {
        const auto prev = Load(node.prev);
        known = !prev->entries.empty() && holds(prev->entries.back());
    }
    if (!known && pos == node.entries.size() && node.next != 0) {
        const auto next = Load(node.next);
        known = !next->entries.empty() && holds(next->entries.front());
    }
    fresh = !known;
    node.entries.insert(it, e);
    std::optional<IndexEntry> newLast;
    // The parent's entry names this leaf's last key, so it has to follow when e becomes the last
    // one.
    if (pos + 1 == node.entries.size()) newLast = e;
    return Finish(held, newLast);
}

// Stores a changed node, splitting it when its entries no longer fit. The Change tells the parent
// the node's new last entry, if it moved, and the page split off to its left, if any. A root split
// is settled in SplitRoot, as the root has no parent to tell.
IndexTree::Change IndexTree::Finish(const std::shared_ptr<IndexNode>& held,
                                    std::optional<IndexEntry> newLast) {
    IndexNode& node = *held;
    Change c;
    c.newLast = std::move(newLast);
    const Layout& layout = file_.Format();
    if (IndexEntryBytes(node) <= IndexEntryRoom(layout)) {
        Store(held);
        return c;
    }
    if (node.page == index_.rootPage) {
        SplitRoot(held, node.leaf && c.newLast.has_value());
        return c;
    }
    // The new page takes the lower part; the page keeps the upper part, so
    // its entry in the parent stays.
    const std::size_t children = ChildCount(node);
    std::size_t m;
    const bool appended = c.newLast.has_value();
    if (node.leaf) {
        // An entry added at the end leaves just itself on this page and moves the rest left: of
        // 100 entries, 99 go. Keys that arrive in rising order thus leave full pages behind
        // instead of half-full ones.
        m = appended ? node.entries.size() - 1 : node.entries.size() / 2;
    } else {
        m = children / 2;
    }
    // Both sides must keep something: a leaf at least one entry, a node at least two children, so
    // that one entry remains even if the other child is the tail.
    m = std::clamp<std::size_t>(m, 1, node.leaf ? node.entries.size() - 1 : children - 2);
    const auto leftHeld = std::make_shared<IndexNode>();
    IndexNode& left = *leftHeld;
    left.page = NewPage();
    left.leaf = node.leaf;
    left.level = node.level;
    IndexEntry leftLast;
    if (node.leaf) {
        left.entries.assign(node.entries.begin(),
                            node.entries.begin() + static_cast<std::ptrdiff_t>(m));
        node.entries.erase(node.entries.begin(),
                           node.entries.begin() + static_cast<std::ptrdiff_t>(m));
        leftLast = IndexEntry{left.entries.back().key, left.entries.back().row, 0};
    } else {
        // Children 0..m-1 go left: their last one becomes its tail.
        left.entries.assign(node.entries.begin(),
                            node.entries.begin() + static_cast<std::ptrdiff_t>(m));
        node.entries.erase(node.entries.begin(),
                           node.entries.begin() + static_cast<std::ptrdiff_t>(m));
        // Taken before the pop below, because the key of the child that becomes the tail is then
        // held only by the parent's entry for left. With 11 children (10 entries and a tail) m is
        // 5: left gets 4 entries and a tail, and this page keeps 5 and its own tail.
        leftLast = IndexEntry{left.entries.back().key, left.entries.back().row, 0};
        if (left.entries.size() >= 2) {
            left.tail = left.entries.back().child;
            left.entries.pop_back();
        }
    }
    // left takes over the old previous link before node.prev is overwritten. The next sibling
    // needs no change, since this page keeps its number.
    left.prev = node.prev;
    left.next = node.page;
    node.prev = left.page;
    Relink(left.prev, std::nullopt, left.page);
    Store(leftHeld);
    Store(held);
    c.leftLast = std::move(leftLast);
    c.leftPage = left.page;
    return c;
}

// Moves the root's entries to two new pages and makes the root a node above them, one level
// higher. The tree grows only here, and its leaves stay at one depth. The halves are cut as in
// Finish.
void IndexTree::SplitRoot(const std::shared_ptr<IndexNode>& held, bool appended) {
    IndexNode& root = *held;
    const auto aHeld = std::make_shared<IndexNode>();
    const auto bHeld = std::make_shared<IndexNode>();
    IndexNode& a = *aHeld;
    IndexNode& b = *bHeld;
    a.page = NewPage();
    b.page = NewPage();
    a.leaf = b.leaf = root.leaf;
    a.level = b.level = root.level;
    const std::size_t children = ChildCount(root);
    IndexEntry aLast;
    if (root.leaf) {
        const std::size_t m =
            std::clamp<std::size_t>(appended ? root.entries.size() - 1 : root.entries.size() / 2, 1,
                                    root.entries.size() - 1);
        a.entries.assign(root.entries.begin(),
                         root.entries.begin() + static_cast<std::ptrdiff_t>(m));
        b.entries.assign(root.entries.begin() + static_cast<std::ptrdiff_t>(m), root.entries.end());
        aLast = IndexEntry{a.entries.back().key, a.entries.back().row, 0};
    } else {
        const std::size_t m = std::clamp<std::size_t>(children / 2, 1, children - 2);
        a.entries.assign(root.entries.begin(),
                         root.entries.begin() + static_cast<std::ptrdiff_t>(m));
        b.entries.assign(root.entries.begin() + static_cast<std::ptrdiff_t>(m), root.entries.end());
        b.tail = root.tail;
        aLast = IndexEntry{a.entries.back().key, a.entries.back().row, 0};
        if (a.entries.size() >= 2) {
            a.tail = a.entries.back().child;
            a.entries.pop_back();
        }
    }
    a.next = b.page;
    b.prev = a.page;
    Store(aHeld);
    Store(bHeld);
    root.leaf = false;
    root.level = static_cast<std::uint8_t>(a.level + 1);
    root.prev = root.next = 0;
    // Only the left half gets an entry. The right half is the tail, so its last key is stored
    // nowhere in the root.
    root.entries = {IndexEntry{aLast.key, aLast.row, a.page}};
    root.tail = b.page;
    Store(held);
}

// Brings child i's change into this node and returns what the parent must know. It sees to an
// emptied child, a new last entry and a page split off to the left, and leaves writing and
// splitting to Finish.
IndexTree::Change IndexTree::Absorb(const std::shared_ptr<IndexNode>& held, std::size_t i,
                                    const Change& below) {
    IndexNode& node = *held;
    const bool isTail = node.tail != 0 && i == node.entries.size();
    const bool isLastChild = i + 1 == ChildCount(node);
    std::optional<IndexEntry> nodeLast;
    bool modified = false;
    if (below.emptied) {
        if (isTail) {
            if (!node.entries.empty()) {
                // The last entry's child becomes the tail; its key was the
                // subtree's last before the tail.
                nodeLast = IndexEntry{node.entries.back().key, node.entries.back().row, 0};
                node.tail = node.entries.back().child;
                node.entries.pop_back();
            } else {
                node.tail = 0;
            }
        } else {
            node.entries.erase(node.entries.begin() + static_cast<std::ptrdiff_t>(i));
            // Without a tail, the erased entry was also this node's last, so the ancestors must
            // learn the one before it.
            if (isLastChild && !node.entries.empty()) {
                nodeLast = IndexEntry{node.entries.back().key, node.entries.back().row, 0};
            }
        }
        modified = true;
        if (ChildCount(node) == 0) {
            if (node.page == index_.rootPage) {
                // The last child is gone, so the root starts again as an empty leaf on the same
                // page.
                node = IndexNode{node.page, true, 0, 0, 0, 0, {}};
                Store(held);
                return Change{};
            }
            // The neighbours are joined past this page before it is freed, so that no sibling link
            // still leads to it.
            Relink(node.prev, std::nullopt, node.next);
            Relink(node.next, node.prev, std::nullopt);
            FreePage(node.page);
            Change gone;
            gone.emptied = true;
            return gone;
        }
        if (node.entries.empty() && node.tail != 0) {
            // One child left: it is an entry, not a tail.
            const std::uint32_t only = node.tail;
            const IndexEntry last = SubtreeLast(only);
            node.entries = {IndexEntry{last.key, last.row, only}};
            node.tail = 0;
        }
    } else {
        if (below.newLast) {
            // Must come before the insert below, which shifts this child from i to i + 1. A tail
            // has no entry to correct, so its new last entry only travels upwards.
            if (!isTail && !SameEntry(node.entries[i], *below.newLast)) {
                node.entries[i].key = below.newLast->key;
                node.entries[i].row = below.newLast->row;
                modified = true;
            }
            if (isLastChild) nodeLast = below.newLast;
        }
        if (below.leftLast) {
            // The split-off page holds the lower part, so its entry goes just before the child's.
            // If child 2 splits, the new page becomes child 2 and the old one child 3.
            node.entries.insert(
                node.entries.begin() + static_cast<std::ptrdiff_t>(i),
                IndexEntry{below.leftLast->key, below.leftLast->row, below.leftPage});
            modified = true;
        }
    }
    // When the tail child gets a new last entry, nothing on this page changes, yet an ancestor may
    // hold that key and must still be told.
    if (!modified) {
        Change c;
        c.newLast = nodeLast;
        return c;
    }
    // A removal can split a node too: the key that replaces a child's last one may be longer than
    // the old key.
    return Finish(held, nodeLast);
}

// Removes the entry with exactly this key and row. When it is not there, found stays false on the
// way up and no node is changed or stored.
IndexTree::Change IndexTree::RemoveFrom(std::uint32_t page, const IndexEntry& e, bool& found) {
    const auto held = Load(page);
    IndexNode& node = *held;
    if (!node.leaf) {
        const std::size_t i = ChildFor(node, e);
        const Change below = RemoveFrom(ChildPage(node, i), e, found);
        if (!found) return Change{};
        return Absorb(held, i, below);
    }
    const auto it = std::lower_bound(node.entries.begin(), node.entries.end(), e);
    if (it == node.entries.end() || !SameEntry(*it, e)) {
        found = false;
        return Change{};
    }
    found = true;
    // Worked out before the erase, which makes the iterator invalid.
    const bool wasLast = it + 1 == node.entries.end();
    node.entries.erase(it);
    // A leaf other than the root is taken out of the sibling chain and freed when empty, and the
    // parent then drops its child. An empty root leaf stays, as the form of an index without
    // entries.
    if (node.entries.empty() && page != index_.rootPage) {
        Relink(node.prev, std::nullopt, node.next);
        Relink(node.next, node.prev, std::nullopt);
        FreePage(page);
        Change gone;
        gone.emptied = true;
        return gone;
    }
    Change c;
    if (wasLast && !node.entries.empty()) {
        c.newLast = IndexEntry{node.entries.back().key, node.entries.back().row, 0};
    }
    // Stored without Finish, because losing an entry never makes a leaf larger: what is left
    // shares at least the old prefix, and a new first entry regains no more prefix bytes than the
    // removed entry took.
    Store(held);
    return c;
}

}  // namespace feldwerk::data::jet
