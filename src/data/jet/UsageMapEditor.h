// Changes to the usage map of a table, an index or a long-value column (the
// pages it owns, or those with free space): a page added or removed. An
// inline map whose window cannot reach a new page is moved to start where its
// pages do, or, when they span too much, turned into a reference map whose
// bitmaps live on pages of their own (type 5), as Access does. The map's row
// keeps its size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "data/jet/DataPage.h"
#include "data/jet/Layout.h"
#include "data/jet/Pager.h"

namespace feldwerk::data::jet {

class UsageMapEditor {
  public:
    // The map in the row at of pager's pages. newPage gives a zeroed page
    // that is already marked used (for a reference map's bitmap); it is
    // called only when one is needed. Throws FormatError when the row is no
    // usage map.
    UsageMapEditor(Pager& pager, const Layout& layout, RowPointer at,
                   std::function<std::uint32_t()> newPage);

    bool Contains(std::uint32_t page) const;
    // Adds or removes page. Removing a page the map does not hold does
    // nothing. Throws FormatError when a reference map cannot reach page
    // (beyond the largest file the format allows).
    void Set(std::uint32_t page, bool on);
    // The pages the map holds, ascending; the greatest of them.
    std::vector<std::uint32_t> Pages() const;
    std::optional<std::uint32_t> Last() const;

    // A reference map's bitmap page range, and the bytes of a fresh bitmap page.
    static std::uint32_t PagesPerBitmap(const Layout& layout) {
        return static_cast<std::uint32_t>((layout.pageSize - 4) * 8);
    }
    static void InitBitmapPage(std::span<std::uint8_t> page);

  private:
    // The map's row within its page.
    std::span<const std::uint8_t> Row() const;
    std::span<std::uint8_t> RowForWrite();
    void Rewrite(std::uint8_t kind, std::uint32_t start, const std::vector<std::uint32_t>& pages);

    Pager& pager_;
    const Layout& layout_;
    RowPointer at_;
    std::function<std::uint32_t()> newPage_;
};

}  // namespace feldwerk::data::jet
