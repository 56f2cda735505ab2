// Walks one index B-tree from its root page: every page reached once, node
// entries followed left to right and the tail child last, the leaf entries
// gathered in tree order. What does not hold together (a page reached twice,
// a wrong page type or owner, sibling pointers out of step, node keys that do
// not bound their children, leaf entries out of order, a free space figure
// that the entries contradict) is reported, never thrown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/jet/IndexPage.h"

namespace feldwerk::data::jet {

class PageFile;

struct IndexProblem {
    std::uint32_t page = 0;
    std::string what;
};

struct IndexWalk {
    std::vector<IndexEntry> entries;     // leaf entries in tree order
    std::vector<std::uint32_t> pages;    // every page of the tree, in walk order
    std::vector<IndexProblem> problems;  // empty for a sound tree
};

// Walks the tree rooted at root of the table whose definition is on owner.
// Never throws but for allocation; a page that cannot be read is a problem
// and its subtree is left out. Besides order and structure, every leaf must
// lie at the same depth and (Jet 4, ACE) each page's level byte must count
// the levels below it.
IndexWalk WalkIndex(const PageFile& file, std::uint32_t owner, std::uint32_t root);
// The same, handing each leaf entry to visit in tree order instead of
// gathering them (the walk's entries stay empty), for indexes of any size.
IndexWalk WalkIndex(const PageFile& file, std::uint32_t owner, std::uint32_t root,
                    const std::function<void(const IndexEntry&)>& visit);

}  // namespace feldwerk::data::jet
