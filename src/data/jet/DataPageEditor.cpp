/*
 * Holds a data page as a list of rows with their flags, changes that list in memory and lays the
 * whole page out anew on request. Load or Fresh supplies the starting state. Add, Replace and
 * Reclaim keep used_ equal to the sum of the row sizes, on which FreeSpace and both fit tests
 * rest. No page buffer changes until WriteTo is called. The Layout is kept by pointer, so it must
 * outlive the editor.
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
constexpr std::uint16_t kOffsetMask = 0x1fff;
}  // namespace

DataPageEditor DataPageEditor::Load(std::span<const std::uint8_t> page, std::uint32_t number,
                                    const Layout& layout) {
    const PageView view(page, number);
    const DataPage parsed = DataPage::Parse(view, layout);
    DataPageEditor e;
    e.layout_ = &layout;
    e.head_.assign(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(layout.dataRowCount));
    for (std::size_t i = 0; i < parsed.Rows().size(); ++i) {
        const RowSlot& slot = parsed.Rows()[i];
        // Parse tolerates such a row, but WriteTo lays out every row again and needs the bytes of
        // each.
        if (!slot.sound) view.Fail("row " + std::to_string(i) + " lies outside the page");
        const auto bytes = parsed.Row(i).Bytes();
        // Only the bits above the offset are kept, as WriteTo works out a new start: raw 0xcf00 is
        // start 0x0f00 with flags 0xc000.
        e.rows_.push_back(Slot{static_cast<std::uint16_t>(slot.raw & ~kOffsetMask),
                               std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
        e.used_ += bytes.size();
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

std::size_t DataPageEditor::FreeSpace() const {
    const std::size_t taken = layout_->dataRowTable + 2 * rows_.size() + used_;
    return taken <= layout_->pageSize ? layout_->pageSize - taken : 0;
}

bool DataPageEditor::FitsNew(std::size_t n) const {
    // The 2 is the new offset entry: with 100 bytes free, a row of 98 fits and one of 99 does not.
    // Deleted rows still count towards the row limit.
    return rows_.size() < kMaxRows && n + 2 <= FreeSpace();
}

bool DataPageEditor::FitsReplacement(std::size_t row, std::size_t n) const {
    const std::size_t old = rows_.at(row).bytes.size();
    // Testing n <= old first keeps the unsigned subtraction from wrapping. The offset entry exists
    // already, so growing from 40 to 60 bytes needs just 20 free.
    return n <= old || n - old <= FreeSpace();
}

std::uint8_t DataPageEditor::Add(std::vector<std::uint8_t> bytes, std::uint16_t flags) {
    if (!FitsNew(bytes.size())) throw std::logic_error("DataPageEditor::Add: row does not fit");
    used_ += bytes.size();
    rows_.push_back(Slot{flags, std::move(bytes)});
    return static_cast<std::uint8_t>(rows_.size() - 1);
}

void DataPageEditor::Replace(std::size_t row, std::vector<std::uint8_t> bytes,
                             std::uint16_t flags) {
    if (!FitsReplacement(row, bytes.size())) {
        throw std::logic_error("DataPageEditor::Replace: row does not fit");
    }
    Slot& slot = rows_.at(row);
    used_ = used_ - slot.bytes.size() + bytes.size();
    slot.bytes = std::move(bytes);
    slot.flags = flags;
}

void DataPageEditor::Delete(std::size_t row) {
    // Overwrites the flags the row had, including an overflow mark; used_ stays as it is because
    // the bytes remain.
    rows_.at(row).flags = kRowDeleted;
}

std::size_t DataPageEditor::Reclaim() {
    std::size_t won = 0;
    for (auto& slot : rows_) {
        if ((slot.flags & kRowDeleted) == kRowDeleted && !slot.bytes.empty()) {
            won += slot.bytes.size();
            used_ -= slot.bytes.size();
            slot.bytes.clear();
        }
    }
    return won;
}

void DataPageEditor::WriteTo(std::span<std::uint8_t> page) const {
    const std::size_t size = layout_->pageSize;
    if (page.size() != size) throw std::logic_error("DataPageEditor::WriteTo: wrong page size");
    // Clears the gap between offset table and rows, so bytes from the buffer's earlier content do
    // not linger there.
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
        const Slot& slot = rows_[i];
        const std::size_t start = end - slot.bytes.size();
        std::copy(slot.bytes.begin(), slot.bytes.end(),
                  page.begin() + static_cast<std::ptrdiff_t>(start));
        // The start must stay below 0x2000 or it would run into the flag bits. An empty row gets
        // its predecessor's start, or the page size if it is row 0, which Parse accepts as a sound
        // row of length zero.
        const std::uint16_t raw = static_cast<std::uint16_t>(start | slot.flags);
        page[layout_->dataRowTable + 2 * i] = static_cast<std::uint8_t>(raw);
        page[layout_->dataRowTable + 2 * i + 1] = static_cast<std::uint8_t>(raw >> 8);
        end = start;
    }
}

}  // namespace feldwerk::data::jet
