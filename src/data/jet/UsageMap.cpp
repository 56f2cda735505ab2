/*
 * Turns the usage map stored in a row into a sorted list of page numbers. ReadUsageMap picks the
 * form by the row's first byte and passes each bitmap, with the page number of its first bit, to
 * AddBits, which sorts set bits into pages within the file and pages beyond its end. Contains then
 * searches the finished list and reads no page.
 */
#include "data/jet/UsageMap.h"

#include <algorithm>

#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

namespace {

// Bits count from the lowest of each byte: with firstPage 100, bit 3 of byte 2 is page 100 + 16 +
// 3 = 119.
void AddBits(const PageView& bits, std::uint32_t firstPage, std::uint32_t pageCount,
             UsageMap& map) {
    const auto bytes = bits.Bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0) continue;
        for (unsigned b = 0; b < 8; ++b) {
            if ((bytes[i] >> b & 1) == 0) continue;
            // Summed in 64 bits so that a high firstPage cannot wrap round to a low page number
            // that looks valid.
            const std::uint64_t page = firstPage + 8 * static_cast<std::uint64_t>(i) + b;
            if (page >= pageCount) {
                map.beyondFile.push_back(
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(page, 0xffffffffu)));
            } else {
                map.pages.push_back(static_cast<std::uint32_t>(page));
            }
        }
    }
}

}  // namespace

bool UsageMap::Contains(std::uint32_t page) const {
    return std::binary_search(pages.begin(), pages.end(), page);
}

UsageMap ReadUsageMap(const PageFile& file, RowPointer at) {
    const PageView row = ReadRowAt(file, at);
    UsageMap map;
    map.row = at;
    const std::uint8_t kind = row.U8(0);
    if (kind == 0) {
        map.kind = UsageMap::Kind::Inline;
        map.firstPage = row.U32(1);
        AddBits(row.Sub(5, row.Size() - 5), map.firstPage, file.PageCount(), map);
    } else if (kind == 1) {
        map.kind = UsageMap::Kind::Reference;
        // A bitmap page has a 4-byte header; with 4096-byte pages it covers 4092 * 8 = 32736
        // pages.
        const std::uint32_t perPage = static_cast<std::uint32_t>((file.PageSize() - 4) * 8);
        const std::size_t refs = (row.Size() - 1) / 4;
        for (std::size_t j = 0; j < refs; ++j) {
            const std::uint32_t mapPage = row.U32(1 + 4 * j);
            // Unused slots are kept too, so that index j in mapPages still tells which run of
            // pages a bitmap covers.
            map.mapPages.push_back(mapPage);
            // Access leaves 0 and negative numbers in the slots it has not used.
            if (mapPage == 0 || mapPage >= 0x80000000u) continue;
            const PageView bits = file.Page(mapPage);
            if (bits.U8(0) != static_cast<std::uint8_t>(PageType::UsageMap)) {
                row.Fail("usage map " + at.Text() + " refers to page " + std::to_string(mapPage) +
                         ", which is no usage map page");
            }
            const std::uint64_t first = static_cast<std::uint64_t>(j) * perPage;
            if (first >= file.PageCount()) {
                // Only set bits there would be a fault; read them as such.
                AddBits(bits.Sub(4, bits.Size() - 4), file.PageCount(), file.PageCount(), map);
                continue;
            }
            AddBits(bits.Sub(4, bits.Size() - 4), static_cast<std::uint32_t>(first),
                    file.PageCount(), map);
        }
    } else {
        row.Fail("usage map " + at.Text() + " has unknown kind " + std::to_string(kind));
    }
    // Contains uses a binary search, which needs ascending order.
    std::sort(map.pages.begin(), map.pages.end());
    return map;
}

}  // namespace feldwerk::data::jet
