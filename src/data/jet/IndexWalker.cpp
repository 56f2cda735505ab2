/*
 * Checks an index B-tree in one depth-first pass and two passes over what it noted. Visit calls
 * itself for each child, compares what comes back with the node's entries, and records each
 * readable page's links and, outside Jet 3, its level byte. CheckSiblings and CheckLevels work
 * from those records, so they run after the root's Visit has returned. Take moves the result out
 * and comes last.
 */
#include "data/jet/IndexWalker.h"

#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

namespace {

// The root is depth 0, so a page at depth 32 is still read and one at 33 is reported; this bounds
// the recursion.
constexpr int kMaxDepth = 32;

class Walker {
  public:
    Walker(const PageFile& file, std::uint32_t owner,
           const std::function<void(const IndexEntry&)>* visit)
        : file_(file), owner_(owner), visit_(visit) {}

    // Walks the subtree at page; returns its greatest entry, if any.
    std::optional<IndexEntry> Visit(std::uint32_t page, int depth) {
        if (depth > kMaxDepth)
            return Problem(page, "index deeper than " + std::to_string(kMaxDepth));
        // Marked before the page is parsed, so a child pointer back to an ancestor ends here
        // instead of looping.
        if (!seen_.insert(page).second) return Problem(page, "index page reached twice");
        IndexPage ip;
        try {
            ip = IndexPage::Parse(file_.Page(page), file_.Format());
        } catch (const FormatError& e) {
            // The page joins neither pages nor levels_, so its neighbours are reported too: with
            // leaves 5, 6, 7 and 6 unreadable, page 5 names 6 as next where 7 is expected.
            return Problem(page, e.Fault());
        }
        walk_.pages.push_back(page);
        levels_[depth].push_back(Link{page, ip.Prev(), ip.Next()});
        if (!file_.Format().IsJet3()) {
            const auto view = file_.Page(page);
            levelBytes_.emplace_back(
                page, depth,
                view.U8(file_.Format().indexPrefixLength + file_.Format().indexPrefixLengthSize));
        }
        if (ip.Owner() != owner_) {
            Problem(page, "index page belongs to table " + std::to_string(ip.Owner()));
        }
        if (ip.FreeSpace() != ip.ComputedFreeSpace()) {
            Problem(page, "free space reads " + std::to_string(ip.FreeSpace()) +
                              ", the entries leave " + std::to_string(ip.ComputedFreeSpace()));
        }
        if (ip.Leaf()) {
            if (ip.Tail() != 0) Problem(page, "leaf page names a tail page");
            // The first leaf reached sets the depth that later leaves are measured against.
            if (leafDepth_ < 0) leafDepth_ = depth;
            if (depth != leafDepth_) {
                Problem(page, "leaf page at depth " + std::to_string(depth) + ", others at " +
                                  std::to_string(leafDepth_));
            }
            for (const auto& e : ip.Entries()) {
                // last_ carries over from leaf to leaf, so order is checked across page boundaries
                // as well. An entry equal to the one before it is also reported.
                if (last_ && !(*last_ < e)) {
                    Problem(page, "leaf entry for row " + e.row.Text() + " is out of key order");
                }
                // Moves on even after a misplaced entry: for entries sorting as 1, 5, 3, 4 only
                // the 3 is reported.
                last_ = e;
                if (visit_ != nullptr) {
                    (*visit_)(e);
                } else {
                    walk_.entries.push_back(e);
                }
            }
            if (ip.Entries().empty()) return std::nullopt;
            return ip.Entries().back();
        }
        std::optional<IndexEntry> greatest;
        for (const auto& e : ip.Entries()) {
            const auto sub = Visit(e.child, depth + 1);
            // An empty or unreadable child returns nothing and is not compared.
            if (sub && (sub->key != e.key || sub->row != e.row)) {
                Problem(page, "node entry for child " + std::to_string(e.child) +
                                  " differs from the child's last entry");
            }
            // Hands up the node's own entry, not the child's, so a mismatch found here is not
            // carried upwards and an unreadable child still leaves the parent a value to compare.
            greatest = IndexEntry{e.key, e.row, 0};
        }
        // The tail has no entry here to compare with; its greatest entry goes up to be checked one
        // level above.
        if (ip.Tail() != 0) {
            const auto sub = Visit(ip.Tail(), depth + 1);
            if (sub) greatest = sub;
        }
        return greatest;
    }

    // Each level's pages must be chained by their sibling pointers in tree order.
    void CheckSiblings() {
        for (const auto& [depth, pages] : levels_) {
            for (std::size_t i = 0; i < pages.size(); ++i) {
                // Pages were added left to right, and 0 stands for no neighbour: in a level of 5,
                // 9, 7, page 9 must name 5 and 7.
                const std::uint32_t prev = i == 0 ? 0 : pages[i - 1].number;
                const std::uint32_t next = i + 1 == pages.size() ? 0 : pages[i + 1].number;
                if (pages[i].prev != prev) {
                    Problem(pages[i].number, "previous page reads " +
                                                 std::to_string(pages[i].prev) + ", expected " +
                                                 std::to_string(prev));
                }
                if (pages[i].next != next) {
                    Problem(pages[i].number, "next page reads " + std::to_string(pages[i].next) +
                                                 ", expected " + std::to_string(next));
                }
            }
        }
    }

    // Each page's level byte counts the levels below it: 0 for a leaf.
    void CheckLevels() {
        if (leafDepth_ < 0) return;
        for (const auto& [page, depth, level] : levelBytes_) {
            // With leaves at depth 2 the root must read 2 and a leaf 0. A page below the first
            // leaf's depth gets a negative figure, which no byte matches.
            const int expected = leafDepth_ - depth;
            if (level != expected) {
                Problem(page, "level byte reads " + std::to_string(level) + ", the page is " +
                                  std::to_string(expected) + " levels above the leaves");
            }
        }
    }

    IndexWalk Take() { return std::move(walk_); }

  private:
    // Returns nullopt so that Visit can report and give up in one statement; where the walk goes
    // on, the result is ignored.
    std::nullopt_t Problem(std::uint32_t page, std::string what) {
        walk_.problems.push_back(IndexProblem{page, std::move(what)});
        return std::nullopt;
    }

    const PageFile& file_;
    std::uint32_t owner_;
    const std::function<void(const IndexEntry&)>* visit_;
    std::optional<IndexEntry> last_;
    int leafDepth_ = -1;
    std::vector<std::tuple<std::uint32_t, int, int>> levelBytes_;
    std::set<std::uint32_t> seen_;
    struct Link {
        std::uint32_t number, prev, next;
    };
    std::map<int, std::vector<Link>> levels_;
    IndexWalk walk_;
};

}  // namespace

IndexWalk WalkIndex(const PageFile& file, std::uint32_t owner, std::uint32_t root) {
    Walker walker(file, owner, nullptr);
    walker.Visit(root, 0);
    walker.CheckSiblings();
    walker.CheckLevels();
    return walker.Take();
}

IndexWalk WalkIndex(const PageFile& file, std::uint32_t owner, std::uint32_t root,
                    const std::function<void(const IndexEntry&)>& visit) {
    // The walker keeps only the address of visit, used within this call. Entries reach it before
    // the later checks have run, and out-of-order ones are passed on too.
    Walker walker(file, owner, &visit);
    walker.Visit(root, 0);
    walker.CheckSiblings();
    walker.CheckLevels();
    return walker.Take();
}

}  // namespace feldwerk::data::jet
