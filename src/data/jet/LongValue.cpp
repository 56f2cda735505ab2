/*
 * Turns the stored field of a long value into its full bytes, along with the list of rows they
 * came from. The flag bits of the first word choose one of three paths: copy the bytes behind the
 * header, read one row, or follow a chain of rows. The length in the same word is the measure each
 * path checks its data against.
 */
#include "data/jet/LongValue.h"

#include <set>

#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

namespace {
constexpr std::size_t kHeaderSize = 12;
}

LongValue ReadLongValue(const PageFile& file, std::uint32_t owner,
                        std::span<const std::uint8_t> field) {
    const PageView head(field, owner);
    if (field.size() < kHeaderSize) {
        head.Fail("long value header of " + std::to_string(field.size()) + " bytes (12 needed)");
    }
    const std::uint32_t word = head.U32(0);
    // The top two bits are flags, which leaves 30 bits of length: a word of 0x40000064 means 100
    // bytes in one row.
    const std::size_t length = word & 0x3fffffffu;
    LongValue value;
    if ((word & 0x80000000u) != 0) {
        value.kind = LongValue::Kind::Inline;
        // The inline length must match exactly; spare bytes after the data are an error too.
        if (field.size() - kHeaderSize != length) {
            head.Fail("inline long value of " + std::to_string(length) + " bytes holds " +
                      std::to_string(field.size() - kHeaderSize));
        }
        const auto data = head.Span(kHeaderSize, length);
        value.data.assign(data.begin(), data.end());
        return value;
    }
    RowPointer at = RowPointer::FromLe(head, 4);
    if ((word & 0x40000000u) != 0) {
        value.kind = LongValue::Kind::SingleRow;
        const PageView row = ReadRowAt(file, at);
        value.rows.push_back(at);
        // Unlike inline data, a single row may be longer than the value; the bytes past length are
        // ignored.
        if (row.Size() < length) {
            row.Fail("long value row " + at.Text() + " holds " + std::to_string(row.Size()) +
                     " of " + std::to_string(length) + " bytes");
        }
        const auto data = row.Span(0, length);
        value.data.assign(data.begin(), data.end());
        return value;
    }
    value.kind = LongValue::Kind::Chain;
    std::set<RowPointer> seen;
    // The length ends the loop, so the pointer in the row that completes the value is not
    // followed, and a chain of length 0 reads no row.
    while (value.data.size() < length) {
        if (at.page == 0) {
            head.Fail("long value chain ends after " + std::to_string(value.data.size()) + " of " +
                      std::to_string(length) + " bytes");
        }
        // A row that holds just its pointer adds no data, so a cycle of such rows would never
        // reach the length without this check.
        if (!seen.insert(at).second) head.Fail("long value chain loops back to row " + at.Text());
        const PageView row = ReadRowAt(file, at);
        value.rows.push_back(at);
        const RowPointer next = RowPointer::FromLe(row, 0);
        const auto data = row.Span(4, row.Size() - 4);
        // The loop condition keeps the subtraction above zero, so it cannot wrap.
        if (data.size() > length - value.data.size()) {
            row.Fail("long value chain holds more than its " + std::to_string(length) + " bytes");
        }
        value.data.insert(value.data.end(), data.begin(), data.end());
        at = next;
    }
    return value;
}

}  // namespace feldwerk::data::jet
