/*
 * Finds the map's row on its data page again at each access and answers or changes membership one
 * bit at a time. The first byte of the row selects the path: an inline map keeps its bits in the
 * row after a start page, a reference map keeps bitmap page numbers there and the bits on those
 * pages. Set is the one way bits change; it may call Rewrite, which clears the row and calls Set
 * again for each page. Reads go through the pager's PageBytes and changes through Modify, so both
 * see the same pages.
 */
#include "data/jet/UsageMapEditor.h"

#include <algorithm>

#include "data/jet/FormatError.h"
#include "data/jet/LittleEndian.h"
#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

namespace {

constexpr std::uint8_t kInline = 0;
constexpr std::uint8_t kReference = 1;

// The [start, end) of row within a data page's bytes.
std::pair<std::size_t, std::size_t> RowRange(std::span<const std::uint8_t> page, RowPointer at,
                                             const Layout& layout) {
    // Rows fill a data page from its end towards the front, so row 0 ends at the page size and
    // each later row ends where the one before it starts. The mask keeps the low 13 bits of a
    // slot, the offset; the upper three are not part of it.
    const PageView view(page, at.page);
    if (view.U8(0) != static_cast<std::uint8_t>(PageType::Data)) {
        view.Fail("usage map row " + at.Text() + " is not on a data page");
    }
    const std::size_t count = view.U16(layout.dataRowCount);
    if (at.row >= count) view.Fail("usage map row " + at.Text() + " does not exist");
    const std::size_t start = view.U16(layout.dataRowTable + 2u * at.row) & 0x1fffu;
    const std::size_t end = at.row == 0
                                ? layout.pageSize
                                : view.U16(layout.dataRowTable + 2u * (at.row - 1u)) & 0x1fffu;
    // This also keeps the subtraction end - start in the callers from wrapping.
    if (start >= end || end > layout.pageSize)
        view.Fail("usage map row " + at.Text() + " is empty");
    return {start, end};
}

}  // namespace

UsageMapEditor::UsageMapEditor(Pager& pager, const Layout& layout, RowPointer at,
                               std::function<std::uint32_t()> newPage)
    : pager_(pager), layout_(layout), at_(at), newPage_(std::move(newPage)) {
    const auto row = Row();
    // Five bytes are the kind and one 32-bit number. Later code relies on this minimum when it
    // computes row.size() - 5 without a check.
    if (row.size() < 5 || (row[0] != kInline && row[0] != kReference)) {
        throw FormatError(at.page, "row " + at.Text() + " is no usage map");
    }
}

// The bits start at byte 4, so a fresh page holds no pages of its run.
void UsageMapEditor::InitBitmapPage(std::span<std::uint8_t> page) {
    std::fill(page.begin(), page.end(), 0);
    page[0] = static_cast<std::uint8_t>(PageType::UsageMap);
    page[1] = 0x01;
}

std::span<const std::uint8_t> UsageMapEditor::Row() const {
    const auto [start, end] = RowRange(pager_.PageBytes(at_.page), at_, layout_);
    return pager_.PageBytes(at_.page).subspan(start, end - start);
}

std::span<std::uint8_t> UsageMapEditor::RowForWrite() {
    const auto [start, end] = RowRange(pager_.PageBytes(at_.page), at_, layout_);
    return pager_.Modify(at_.page).subspan(start, end - start);
}

bool UsageMapEditor::Contains(std::uint32_t page) const {
    const auto row = Row();
    if (row[0] == kInline) {
        const std::uint32_t start = Get32(row, 1);
        const std::uint64_t bits = (row.size() - 5) * 8;
        // Comparing with start first keeps the unsigned subtraction from wrapping. With start 100,
        // page 113 is bit 13: bit 5 of the second bitmap byte, row[6].
        if (page < start || page - start >= bits) return false;
        const std::uint32_t bit = page - start;
        return (row[5 + bit / 8] >> (bit % 8) & 1) != 0;
    }
    // Entry j covers the pages from j * per on. With 4096-byte pages per is 32736, so page 40000
    // falls to entry 1, bit 7264, which is bit 0 of byte 912.
    const std::uint32_t per = PagesPerBitmap(layout_);
    const std::size_t j = page / per;
    if (1 + 4 * j + 4 > row.size()) return false;
    const std::uint32_t ref = Get32(row, 1 + 4 * j);
    if (!IsPageReference(ref)) return false;
    const auto bitmap = pager_.PageBytes(ref);
    const std::uint32_t bit = page % per;
    return (bitmap[4 + bit / 8] >> (bit % 8) & 1) != 0;
}

// Walks entries, bytes and bits from low to high, which gives the ascending order without a sort.
// Last relies on that order.
std::vector<std::uint32_t> UsageMapEditor::Pages() const {
    std::vector<std::uint32_t> pages;
    auto collect = [&](std::span<const std::uint8_t> bits, std::uint64_t first) {
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if (bits[i] == 0) continue;
            for (unsigned b = 0; b < 8; ++b) {
                if ((bits[i] >> b & 1) != 0) {
                    pages.push_back(static_cast<std::uint32_t>(first + 8 * i + b));
                }
            }
        }
    };
    const auto row = Row();
    if (row[0] == kInline) {
        collect(row.subspan(5), Get32(row, 1));
    } else {
        const std::uint32_t per = PagesPerBitmap(layout_);
        for (std::size_t j = 0; 1 + 4 * j + 4 <= row.size(); ++j) {
            const std::uint32_t ref = Get32(row, 1 + 4 * j);
            if (!IsPageReference(ref)) continue;
            // An absent bitmap is skipped but still counts in j, so the later ones keep their page
            // ranges.
            collect(pager_.PageBytes(ref).subspan(4), static_cast<std::uint64_t>(j) * per);
        }
    }
    return pages;
}

std::optional<std::uint32_t> UsageMapEditor::Last() const {
    const auto pages = Pages();
    if (pages.empty()) return std::nullopt;
    return pages.back();
}

// Clears the whole row and sets the bits anew, so pages must be a list gathered beforehand. For an
// inline map each page must lie within the window from start; otherwise Set would call back into
// here.
void UsageMapEditor::Rewrite(std::uint8_t kind, std::uint32_t start,
                             const std::vector<std::uint32_t>& pages) {
    {
        auto row = RowForWrite();
        std::fill(row.begin(), row.end(), 0);
        row[0] = kind;
        if (kind == kInline) Put32(row, 1, start);
    }
    for (const std::uint32_t p : pages) Set(p, true);
}

void UsageMapEditor::Set(std::uint32_t page, bool on) {
    // Leaves pages unmodified when nothing changes, and guarantees below that an added page is not
    // yet in the list from Pages.
    if (Contains(page) == on) return;
    auto row = Row();
    if (row[0] == kInline) {
        const std::uint32_t start = Get32(row, 1);
        const std::uint64_t bits = (row.size() - 5) * 8;
        if (page >= start && page - start < bits) {
            auto w = RowForWrite();
            const std::uint32_t bit = page - start;
            if (on) {
                w[5 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
            } else {
                w[5 + bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
            }
            return;
        }
        if (!on) return;
        // Outside the window: move it where the pages are, or go by reference.
        std::vector<std::uint32_t> pages = Pages();
        pages.push_back(page);
        // The new page may lie before the window, so it can belong anywhere in the list.
        std::sort(pages.begin(), pages.end());
        // A 64-byte bitmap has 512 bits. If it starts at 100 and holds 300 and 400, adding 700
        // moves the start to 300, since 700 - 300 is below 512. Adding 900 instead spans 600 pages
        // and makes it a reference map.
        if (static_cast<std::uint64_t>(pages.back() - pages.front()) < bits) {
            Rewrite(kInline, pages.front(), pages);
        } else {
            Rewrite(kReference, 0, pages);
        }
        return;
    }
    const std::uint32_t per = PagesPerBitmap(layout_);
    const std::size_t j = page / per;
    if (1 + 4 * j + 4 > row.size()) {
        throw FormatError(at_.page,
                          "usage map " + at_.Text() + " cannot reach page " + std::to_string(page));
    }
    std::uint32_t ref = Get32(row, 1 + 4 * j);
    if (!IsPageReference(ref)) {
        if (!on) return;
        // The new page is formatted before the row refers to it, and the bit itself is set further
        // down as for an existing bitmap.
        ref = newPage_();
        InitBitmapPage(pager_.Modify(ref));
        Put32(RowForWrite(), 1 + 4 * j, ref);
    }
    auto bitmap = pager_.Modify(ref);
    const std::uint32_t bit = page % per;
    if (on) {
        bitmap[4 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    } else {
        bitmap[4 + bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
    }
}

}  // namespace feldwerk::data::jet
