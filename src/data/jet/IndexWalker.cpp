#include "data/jet/IndexWalker.h"

#include <map>
#include <optional>
#include <set>

#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

namespace {

constexpr int kMaxDepth = 32;

class Walker {
  public:
    Walker(const PageFile& file, std::uint32_t owner) : file_(file), owner_(owner) {}

    // Walks the subtree at page; returns its greatest entry, if any.
    std::optional<IndexEntry> Visit(std::uint32_t page, int depth) {
        if (depth > kMaxDepth)
            return Problem(page, "index deeper than " + std::to_string(kMaxDepth));
        if (!seen_.insert(page).second) return Problem(page, "index page reached twice");
        IndexPage ip;
        try {
            ip = IndexPage::Parse(file_.Page(page), file_.Format());
        } catch (const FormatError& e) {
            return Problem(page, e.Fault());
        }
        walk_.pages.push_back(page);
        levels_[depth].push_back(Link{page, ip.Prev(), ip.Next()});
        if (ip.Owner() != owner_) {
            Problem(page, "index page belongs to table " + std::to_string(ip.Owner()));
        }
        if (ip.FreeSpace() != ip.ComputedFreeSpace()) {
            Problem(page, "free space reads " + std::to_string(ip.FreeSpace()) +
                              ", the entries leave " + std::to_string(ip.ComputedFreeSpace()));
        }
        if (ip.Leaf()) {
            if (ip.Tail() != 0) Problem(page, "leaf page names a tail page");
            for (const auto& e : ip.Entries()) {
                if (!walk_.entries.empty() && !(walk_.entries.back() < e)) {
                    Problem(page, "leaf entry for row " + e.row.Text() + " is out of key order");
                }
                walk_.entries.push_back(e);
            }
            if (ip.Entries().empty()) return std::nullopt;
            return ip.Entries().back();
        }
        std::optional<IndexEntry> greatest;
        for (const auto& e : ip.Entries()) {
            const auto sub = Visit(e.child, depth + 1);
            if (sub && (sub->key != e.key || sub->row != e.row)) {
                Problem(page, "node entry for child " + std::to_string(e.child) +
                                  " differs from the child's last entry");
            }
            greatest = IndexEntry{e.key, e.row, 0};
        }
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

    IndexWalk Take() { return std::move(walk_); }

  private:
    std::nullopt_t Problem(std::uint32_t page, std::string what) {
        walk_.problems.push_back(IndexProblem{page, std::move(what)});
        return std::nullopt;
    }

    const PageFile& file_;
    std::uint32_t owner_;
    std::set<std::uint32_t> seen_;
    struct Link {
        std::uint32_t number, prev, next;
    };
    std::map<int, std::vector<Link>> levels_;
    IndexWalk walk_;
};

}  // namespace

IndexWalk WalkIndex(const PageFile& file, std::uint32_t owner, std::uint32_t root) {
    Walker walker(file, owner);
    walker.Visit(root, 0);
    walker.CheckSiblings();
    return walker.Take();
}

}  // namespace feldwerk::data::jet
