/*
 * Hands out and takes back whole pages, using the bitmap of free pages kept in the first row of
 * page 1. That row either holds the bits itself or lists bitmap pages that hold them; Covers,
 * IsFree and SetBit handle both forms. Allocate takes the first free page it finds from
 * searchFrom_ on and lengthens the file when there is none. Cover extends the map and must run
 * before SetBit on a page the map may not reach.
 */
#include "data/jet/PageAllocator.h"

#include <algorithm>

#include "data/jet/FormatError.h"
#include "data/jet/LittleEndian.h"
#include "data/jet/PageFile.h"
#include "data/jet/UsageMapEditor.h"
#include "data/values/DataError.h"

namespace feldwerk::data::jet {

namespace {

// The row's first byte. Inline, the first page's number follows in 4 bytes and the bits start at
// byte 5; otherwise 4-byte bitmap page numbers start at byte 1.
constexpr std::uint8_t kInline = 0;
// 524288 pages, so the highest page number is 524287.
constexpr std::uint32_t kMaxPages = 0x80000000u / 4096;  // Access files end at 2 GB

}  // namespace

PageAllocator::PageAllocator(Pager& pager, const Layout& layout) : pager_(pager), layout_(layout) {
    const auto row = Row();
    // The later code relies on this: it treats any kind but inline as a list of bitmap pages, and
    // subtracts 5 from the row's size without a check.
    if (row.size() < 5 || row[0] > 1) throw FormatError(1, "page 1 holds no map of free pages");
}

std::span<const std::uint8_t> PageAllocator::Row() const {
    const auto page = pager_.PageBytes(1);
    const PageView view(page, 1);
    if (view.U8(0) != static_cast<std::uint8_t>(PageType::Data) ||
        view.U16(layout_.dataRowCount) == 0) {
        view.Fail("page 1 holds no map of free pages");
    }
    // Only the low 13 bits are the row's offset. The first row runs to the end of the page, so its
    // length follows from its start.
    const std::size_t start = view.U16(layout_.dataRowTable) & 0x1fffu;
    if (start >= layout_.pageSize) view.Fail("the map of free pages is empty");
    return page.subspan(start, layout_.pageSize - start);
}

std::span<std::uint8_t> PageAllocator::RowForWrite() {
    const std::size_t start = layout_.pageSize - Row().size();
    return pager_.Modify(1).subspan(start);
}

bool PageAllocator::Covers(std::uint32_t page) const {
    const auto row = Row();
    if (row[0] == kInline) {
        const std::uint32_t start = Get32(row, 1);
        // The first test keeps the unsigned subtraction from wrapping. A row of 69 bytes has 64
        // bytes of bits and covers 512 pages from start.
        return page >= start && page - start < (row.size() - 5) * 8;
    }
    const std::size_t j = page / UsageMapEditor::PagesPerBitmap(layout_);
    return 1 + 4 * j + 4 <= row.size() && IsPageReference(Get32(row, 1 + 4 * j));
}

bool PageAllocator::IsFree(std::uint32_t page) const {
    // A page outside the map counts as used, so Allocate passes over it.
    if (!Covers(page)) return false;
    const auto row = Row();
    if (row[0] == kInline) {
        const std::uint32_t bit = page - Get32(row, 1);
        // With a map that starts at page 0, page 10 is bit 2 of row[6].
        return (row[5 + bit / 8] >> (bit % 8) & 1) != 0;
    }
    const std::uint32_t per = UsageMapEditor::PagesPerBitmap(layout_);
    const auto bitmap = pager_.PageBytes(Get32(row, 1 + 4 * (page / per)));
    const std::uint32_t bit = page % per;
    return (bitmap[4 + bit / 8] >> (bit % 8) & 1) != 0;
}

// Does not check that the map reaches page; the caller sees to that.
void PageAllocator::SetBit(std::uint32_t page, bool free) {
    const auto row = Row();
    std::span<std::uint8_t> bits;
    std::uint32_t bit = 0;
    if (row[0] == kInline) {
        bit = page - Get32(row, 1);
        bits = RowForWrite().subspan(5);
    } else {
        const std::uint32_t per = UsageMapEditor::PagesPerBitmap(layout_);
        bit = page % per;
        bits = pager_.Modify(Get32(row, 1 + 4 * (page / per))).subspan(4);
    }
    if (free) {
        bits[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    } else {
        bits[bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
    }
}

std::uint32_t PageAllocator::AppendPage() {
    if (pager_.PageCount() >= kMaxPages) {
        throw DataError(errc::kDiskFull,
                        "Die Access-Datei würde größer als 2 GB / The Access file would grow "
                        "beyond the 2 GB an Access file may hold");
    }
    return pager_.Append();
}

void PageAllocator::Cover(std::uint32_t page) {
    const std::uint32_t per = UsageMapEditor::PagesPerBitmap(layout_);
    // Each pass either changes the row's form or adds one bitmap, so the row is read afresh every
    // time.
    while (!Covers(page)) {
        const auto row = Row();
        if (row[0] == kInline) {
            // Go by reference; the pages of the file that were free stay free.
            std::vector<std::uint32_t> free;
            // Collected before the row is cleared, because IsFree reads the very bits that the
            // fill wipes out.
            for (std::uint32_t p = 0; p < pager_.PageCount(); ++p) {
                if (IsFree(p)) free.push_back(p);
            }
            auto w = RowForWrite();
            std::fill(w.begin(), w.end(), 0);
            w[0] = 1;
            for (const std::uint32_t p : free) {
                Cover(p);
                SetBit(p, true);
            }
            continue;
        }
        const std::size_t j = page / per;
        // Word j needs 4 * j + 5 bytes of row: a row of 69 bytes has room for 17 bitmaps, and the
        // row is not made longer.
        if (1 + 4 * j + 4 > row.size()) {
            throw FormatError(1, "the map of free pages cannot reach page " + std::to_string(page));
        }
        // A new bitmap: the file's pages used, the pages past its end free.
        const std::uint32_t bitmapPage = AppendPage();
        auto bitmap = pager_.Modify(bitmapPage);
        UsageMapEditor::InitBitmapPage(bitmap);
        const std::uint64_t first = static_cast<std::uint64_t>(j) * per;
        for (std::uint32_t b = 0; b < per; ++b) {
            if (first + b >= pager_.PageCount())
                bitmap[4 + b / 8] |= static_cast<std::uint8_t>(1u << (b % 8));
        }
        Put32(RowForWrite(), 1 + 4 * j, bitmapPage);
        // The bitmap page itself is used; it may lie in the next run.
        Cover(bitmapPage);
    }
}

std::uint32_t PageAllocator::Allocate() {
    for (std::uint32_t p = searchFrom_; p < pager_.PageCount(); ++p) {
        if (!IsFree(p)) continue;
        searchFrom_ = p + 1;
        SetBit(p, false);
        auto bytes = pager_.Modify(p);
        // Free leaves a page's old content in place, so it is wiped here before the page is used
        // again.
        std::fill(bytes.begin(), bytes.end(), 0);
        return p;
    }
    // Nothing from searchFrom_ on was free, so the next search starts behind the page about to be
    // added: with 100 pages, page 100 is added and the search resumes at 101.
    searchFrom_ = pager_.PageCount() + 1;
    const std::uint32_t p = AppendPage();
    Cover(p);
    // A bitmap made earlier marks pages past the file's end as free, so the new page's bit may
    // already be set.
    if (IsFree(p)) SetBit(p, false);
    return p;
}

void PageAllocator::Free(std::uint32_t page) {
    // May add bitmap pages, so freeing a page can lengthen the file and throw as AppendPage does.
    Cover(page);
    SetBit(page, true);
    // Moves the search back, or Allocate would miss a page freed below its starting point.
    searchFrom_ = std::min(searchFrom_, page);
}

}  // namespace feldwerk::data::jet
