/*
 * Edits one data page in memory: Load or Fresh sets up the slots, Add, Replace, Delete and Reclaim
 * change them, and WriteTo lays the whole page out anew. Untouched rows are read from a private
 * copy of the page and changed ones from bytes of their own; Row hides the difference. The size
 * checks rest on used_, so a change to a slot's length must adjust it by the same amount.
 */
#include "data/jet/DataPageEditor.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "data/jet/DataPage.h"
#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

namespace {
constexpr std::size_t kMaxRows = 255;  // a row number is one byte
// The low 13 bits hold the row's start, the three above them flags. An empty row 0 on a 4096-byte
// page starts at 4096 (0x1000), which still fits.
constexpr std::uint16_t kOffsetMask = 0x1fff;
}  // namespace

DataPageEditor DataPageEditor::Load(std::span<const std::uint8_t> page, std::uint32_t number,
                                    const Layout& layout) {
    const PageView view(page, number);
    const DataPage parsed = DataPage::Parse(view, layout);
    DataPageEditor e;
    e.layout_ = &layout;
    e.head_.assign(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(layout.dataRowCount));
    e.loaded_.assign(page.begin(), page.end());
    e.rows_.reserve(parsed.Rows().size());
    for (std::size_t i = 0; i < parsed.Rows().size(); ++i) {
        const RowSlot& slot = parsed.Rows()[i];
        // Parse keeps rows with bad bounds, so they are refused here: the size below and Row both
        // take start and end as valid.
        if (!slot.sound) view.Fail("row " + std::to_string(i) + " lies outside the page");
        Slot s;
        s.flags = static_cast<std::uint16_t>(slot.raw & ~kOffsetMask);
        s.start = slot.start;
        s.size = static_cast<std::uint16_t>(slot.end - slot.start);
        e.used_ += s.size;
        e.rows_.push_back(std::move(s));
    }
    return e;
}

DataPageEditor DataPageEditor::Fresh(std::uint32_t owner, const Layout& layout) {
    DataPageEditor e;
    e.layout_ = &layout;
    e.head_.assign(layout.dataRowCount, 0);
    e.head_[0] = static_cast<std::uint8_t>(PageType::Data);
    e.head_[1] = 0x01;
    for (int i = 0; i < 4; ++i) e.head_[4 + i] = static_cast<std::uint8_t>(owner >> (8 * i));
    return e;
}

std::span<const std::uint8_t> DataPageEditor::Row(std::size_t row) const {
    const Slot& slot = rows_.at(row);
    // A span of an own row lasts only until that row is replaced or reclaimed.
    if (slot.own) return slot.bytes;
    return std::span<const std::uint8_t>(loaded_).subspan(slot.start, slot.size);
}

std::size_t DataPageEditor::FreeSpace() const {
    const std::size_t taken = layout_->dataRowTable + 2 * rows_.size() + used_;
    // The subtraction is unsigned, so rows that claim more than the page holds must give 0 here,
    // not a huge number.
    return taken <= layout_->pageSize ? layout_->pageSize - taken : 0;
}

bool DataPageEditor::FitsNew(std::size_t n) const {
    // The two extra bytes are the new row's offset entry. Deleted rows keep their numbers, so they
    // count towards the limit too.
    return rows_.size() < kMaxRows && n + 2 <= FreeSpace();
}

bool DataPageEditor::FitsReplacement(std::size_t row, std::size_t n) const {
    const std::size_t old = rows_.at(row).Size();
    // Only growth needs free space. Testing n <= old first keeps n - old from wrapping.
    return n <= old || n - old <= FreeSpace();
}

std::uint8_t DataPageEditor::Add(std::vector<std::uint8_t> bytes, std::uint16_t flags) {
    if (!FitsNew(bytes.size())) throw std::logic_error("DataPageEditor::Add: row does not fit");
    used_ += bytes.size();
    Slot slot;
    slot.flags = flags;
    slot.own = true;
    slot.bytes = std::move(bytes);
    rows_.push_back(std::move(slot));
    return static_cast<std::uint8_t>(rows_.size() - 1);
}

void DataPageEditor::Replace(std::size_t row, std::vector<std::uint8_t> bytes,
                             std::uint16_t flags) {
    if (!FitsReplacement(row, bytes.size())) {
        throw std::logic_error("DataPageEditor::Replace: row does not fit");
    }
    Slot& slot = rows_.at(row);
    // The old size must leave used_ while the slot still has its old bytes, and the new size must
    // be taken before bytes is moved away.
    used_ = used_ - slot.Size() + bytes.size();
    slot.own = true;
    slot.bytes = std::move(bytes);
    slot.flags = flags;
}

void DataPageEditor::Delete(std::size_t row) {
    rows_.at(row).flags = kRowDeleted;
}

std::size_t DataPageEditor::Reclaim() {
    std::size_t won = 0;
    for (auto& slot : rows_) {
        if ((slot.flags & kRowDeleted) == kRowDeleted && slot.Size() != 0) {
            won += slot.Size();
            used_ -= slot.Size();
            // An own slot without bytes has size zero, so a second call wins nothing for it, and
            // the numbers of the rows after it stay as they are.
            slot.own = true;
            slot.bytes.clear();
        }
    }
    return won;
}

void DataPageEditor::WriteTo(std::span<std::uint8_t> page) const {
    const std::size_t size = layout_->pageSize;
    if (page.size() != size) throw std::logic_error("DataPageEditor::WriteTo: wrong page size");
    // Rows come from the editor's own copies, so page may be the very buffer that Load read.
    std::fill(page.begin(), page.end(), 0);
    std::copy(head_.begin(), head_.end(), page.begin());
    const std::size_t free = FreeSpace();
    page[2] = static_cast<std::uint8_t>(free);
    page[3] = static_cast<std::uint8_t>(free >> 8);
    const std::size_t count = rows_.size();
    page[layout_->dataRowCount] = static_cast<std::uint8_t>(count);
    page[layout_->dataRowCount + 1] = static_cast<std::uint8_t>(count >> 8);
    std::size_t end = size;
    for (std::size_t i = 0; i < count; ++i) {
        const auto bytes = Row(i);
        // On a 4096-byte page, rows of 100 and 50 bytes start at 3996 and 3946. An empty row
        // starts where the row before it starts and takes no space.
        const std::size_t start = end - bytes.size();
        std::copy(bytes.begin(), bytes.end(), page.begin() + static_cast<std::ptrdiff_t>(start));
        const std::uint16_t raw = static_cast<std::uint16_t>(start | rows_[i].flags);
        page[layout_->dataRowTable + 2 * i] = static_cast<std::uint8_t>(raw);
        page[layout_->dataRowTable + 2 * i + 1] = static_cast<std::uint8_t>(raw >> 8);
        end = start;
    }
}

}  // namespace feldwerk::data::jet
