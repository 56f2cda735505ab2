/*
 * Builds the stored field of a long value and manages the rows behind it. Storing puts the data in
 * one row or splits it into a chain, and each row goes through the same placement step, which
 * reuses the column's last suitable page or takes a fresh one from the allocator. The address of
 * the first row then goes into the header that the caller keeps in the table row. Freeing starts
 * from that header and deletes the same rows. Page changes are made in an editor object and reach
 * the pager when the editor is written back.
 */
#include "data/jet/LongValueWriter.h"

#include <set>

#include "data/jet/DataPage.h"
#include "data/jet/DataPageEditor.h"
#include "data/jet/FormatError.h"
#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

namespace {

constexpr std::uint32_t kInlineFlag = 0x80000000u;
constexpr std::uint32_t kOneRowFlag = 0x40000000u;
constexpr std::size_t kHeader = 12;

// Lays out the word in little-endian order, then the row number in one byte and the page in three.
// Page 0x012345, row 2 becomes 02 45 23 01. The last four bytes stay zero.
std::vector<std::uint8_t> Header(std::uint32_t word, RowPointer at) {
    std::vector<std::uint8_t> h(kHeader, 0);
    for (int i = 0; i < 4; ++i) h[i] = static_cast<std::uint8_t>(word >> (8 * i));
    h[4] = at.row;
    h[5] = static_cast<std::uint8_t>(at.page);
    h[6] = static_cast<std::uint8_t>(at.page >> 8);
    h[7] = static_cast<std::uint8_t>(at.page >> 16);
    return h;
}

}  // namespace

// The usage maps may need pages of their own as they grow, and they get them through these
// callbacks. The callbacks capture this, so the writer must stay at its address while its maps are
// in use.
LongValueWriter::LongValueWriter(Pager& pager, const Layout& layout, PageAllocator& allocator,
                                 const LongValueMaps& maps)
    : pager_(pager),
      layout_(layout),
      allocator_(allocator),
      owned_(pager, layout, maps.ownedPages, [this] { return allocator_.Allocate(); }) {
    if (maps.freeSpacePages.page != 0) {
        withRoom_.emplace(pager, layout, maps.freeSpacePages,
                          [this] { return allocator_.Allocate(); });
    }
}

// The limit kMaxInline is not checked here; the caller chooses between this and Store. The size
// must fit in 30 bits, or it would run into the flag bits.
std::vector<std::uint8_t> LongValueWriter::Inline(std::span<const std::uint8_t> data) {
    const auto header = Header(kInlineFlag | static_cast<std::uint32_t>(data.size()), RowPointer{});
    std::vector<std::uint8_t> field(kHeader + data.size());
    std::copy(header.begin(), header.end(), field.begin());
    std::copy(data.begin(), data.end(), field.begin() + kHeader);
    return field;
}

// Puts one row on a long-value page and returns its address. The row must be small enough for an
// empty page, as the fallback to a fresh page does not test for room.
RowPointer LongValueWriter::Place(std::vector<std::uint8_t> row) {
    // The column's last page with room, as Access fills them; a new page
    // when it is full.
    const auto pages = withRoom_ ? withRoom_->Pages() : owned_.Pages();
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        // A page listed as having room is used if the column also owns it and its header marks it
        // as a long-value page; others are passed over and the search goes on.
        if (!owned_.Contains(*it)) continue;
        const auto bytes = pager_.PageBytes(*it);
        if (bytes[0] != static_cast<std::uint8_t>(PageType::Data) ||
            PageView(bytes, *it).U32(4) != kLongValueOwner) {
            continue;
        }
        DataPageEditor page = DataPageEditor::Load(bytes, *it, layout_);
        // Reclaiming is tried once the row does not fit as things stand. The row is moved from
        // only after a successful test, so it is still whole for the fresh page below.
        if (!page.FitsNew(row.size())) page.Reclaim();
        if (page.FitsNew(row.size())) {
            const std::uint8_t n = page.Add(std::move(row));
            page.WriteTo(pager_.Modify(*it));
            return RowPointer{*it, n};
        }
        // Taking the full page out of this map lets the next call start with another candidate.
        if (withRoom_) withRoom_->Set(*it, false);
        break;  // only the last page is tried, as Access does
    }
    const std::uint32_t fresh = allocator_.Allocate();
    DataPageEditor page = DataPageEditor::Fresh(kLongValueOwner, layout_);
    const std::uint8_t n = page.Add(std::move(row));
    page.WriteTo(pager_.Modify(fresh));
    // The allocator has already marked the page used, so a map that needs a page of its own while
    // growing cannot be given this one.
    owned_.Set(fresh, true);
    // The page is entered even if the row fills it; the next call that finds no room takes it out
    // again.
    if (withRoom_) withRoom_->Set(fresh, true);
    return RowPointer{fresh, n};
}

// Empty data also takes this first path and gets a row of 0 bytes.
std::vector<std::uint8_t> LongValueWriter::Store(std::span<const std::uint8_t> data) {
    const auto length = static_cast<std::uint32_t>(data.size());
    if (data.size() <= kMaxRow) {
        const RowPointer at = Place(std::vector<std::uint8_t>(data.begin(), data.end()));
        return Header(kOneRowFlag | length, at);
    }
    // A chain: each row the pointer to the next (0 ends it), then its part.
    constexpr std::size_t kPart = kMaxRow - 4;
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < data.size(); at += kPart) starts.push_back(at);
    RowPointer next{};
    // Rows are written from last to first, because each needs the address of its successor. For
    // 10000 bytes the parts start at 0, 4072 and 8144: the last, of 1856 bytes, is placed first
    // with a zero pointer, and next ends up as the address of the first part.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        const std::size_t n = std::min(kPart, data.size() - *it);
        std::vector<std::uint8_t> row(4 + n);
        row[0] = next.row;
        row[1] = static_cast<std::uint8_t>(next.page);
        row[2] = static_cast<std::uint8_t>(next.page >> 8);
        row[3] = static_cast<std::uint8_t>(next.page >> 16);
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(*it),
                  data.begin() + static_cast<std::ptrdiff_t>(*it + n), row.begin() + 4);
        next = Place(std::move(row));
    }
    return Header(length, next);
}

void LongValueWriter::Free(std::span<const std::uint8_t> field) {
    const PageView head(field, 0);
    if (field.size() < kHeader) head.Fail("long value header is short");
    const std::uint32_t word = head.U32(0);
    if ((word & kInlineFlag) != 0) return;
    RowPointer at = RowPointer::FromLe(head, 4);
    const bool oneRow = (word & kOneRowFlag) != 0;
    std::set<RowPointer> seen;
    // Page 0 ends the chain, and a row met twice ends it quietly, without an error. The length in
    // the header plays no part here.
    while (at.page != 0 && seen.insert(at).second) {
        // The page is loaded anew for each row and written back before the next, since two rows of
        // a chain can share a page and the second edit must see the first.
        DataPageEditor page = DataPageEditor::Load(pager_.PageBytes(at.page), at.page, layout_);
        if (at.row >= page.RowCount()) {
            throw FormatError(at.page, "long value row " + at.Text() + " does not exist");
        }
        // The pointer is taken out before the row is deleted; the rest of the chain could not be
        // found afterwards.
        RowPointer next{};
        if (!oneRow) {
            const auto& row = page.Row(at.row);
            if (row.size() < 4)
                throw FormatError(at.page, "long value row " + at.Text() + " is short");
            next =
                RowPointer{static_cast<std::uint32_t>(row[1] | row[2] << 8 | row[3] << 16), row[0]};
        }
        page.Delete(at.row);
        page.WriteTo(pager_.Modify(at.page));
        if (oneRow) break;
        at = next;
    }
}

}  // namespace feldwerk::data::jet
