/*
 * Turns a page's row offset table into bounded row slots and hands out single rows as views. Parse
 * walks the table once, and a row's end comes from the rows before it, so slots cannot be worked
 * out singly or out of order. A slot with bad bounds is only marked there; Row refuses it when its
 * bytes are asked for. ReadRowAt parses the whole page again for each pointer and adds the deleted
 * check that Row leaves out.
 */
#include "data/jet/DataPage.h"

#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

namespace {
constexpr std::uint16_t kOffsetMask = 0x1fff;
}

DataPage DataPage::Parse(const PageView& page, const Layout& layout) {
    if (page.U8(0) != static_cast<std::uint8_t>(PageType::Data)) {
        page.Fail("expected a data page, found page type " + std::to_string(page.U8(0)));
    }
    DataPage data;
    data.page_ = page;
    data.freeSpace_ = page.U16(2);
    data.owner_ = page.U32(4);
    const std::size_t count = page.U16(layout.dataRowCount);
    const std::size_t tableEnd = layout.dataRowTable + 2 * count;
    if (tableEnd > page.Size()) {
        page.Fail("row offset table of " + std::to_string(count) + " rows leaves the page");
    }
    data.rows_.reserve(count);
    std::size_t used = tableEnd;
    std::size_t end = page.Size();
    for (std::size_t i = 0; i < count; ++i) {
        RowSlot slot;
        slot.raw = page.U16(layout.dataRowTable + 2 * i);
        slot.start = static_cast<std::uint16_t>(slot.raw & kOffsetMask);
        slot.end = static_cast<std::uint16_t>(end);
        slot.sound = slot.start >= tableEnd && slot.start <= end;
        // An unsound row leaves end alone, so the next row is measured from the last sound start.
        // On a 4096-byte page, offsets 4000 and 3900 give sizes 96 and 100.
        if (slot.sound) {
            used += end - slot.start;
            end = slot.start;
        }
        data.rows_.push_back(slot);
    }
    data.computedFree_ = used <= page.Size() ? page.Size() - used : 0;
    return data;
}

PageView DataPage::Row(std::size_t i) const {
    if (i >= rows_.size()) {
        page_.Fail("no row " + std::to_string(i) + " (the page has " +
                   std::to_string(rows_.size()) + ")");
    }
    const RowSlot& slot = rows_[i];
    if (!slot.sound) {
        page_.Fail("row " + std::to_string(i) + " has offset " + std::to_string(slot.start) +
                   " outside the page's row area");
    }
    return page_.Sub(slot.start, slot.end - slot.start);
}

PageView ReadRowAt(const PageFile& file, RowPointer at) {
    const DataPage page = DataPage::Parse(file.Page(at.page), file.Format());
    if (at.row >= page.Rows().size()) {
        file.Page(at.page).Fail("pointer " + at.Text() + " names a row the page does not have");
    }
    // A row flagged 0x8000 alone passes, since Deleted needs both high bits.
    if (page.Rows()[at.row].Deleted()) {
        file.Page(at.page).Fail("pointer " + at.Text() + " names a deleted row");
    }
    return page.Row(at.row);
}

}  // namespace feldwerk::data::jet
