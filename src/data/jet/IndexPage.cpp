/*
 * Decodes one index page into entries that hold their full key, with the shared prefix put back
 * and the row and child pointers split off. Parse takes the header fields first, then walks the
 * bitmap of entry ends in ascending order and cuts the entry area at each set bit. The result owns
 * copies of the bytes and does not refer to the page afterwards.
 */
#include "data/jet/IndexPage.h"

#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

IndexPage IndexPage::Parse(const PageView& page, const Layout& layout) {
    const std::uint8_t type = page.U8(0);
    if (type != static_cast<std::uint8_t>(PageType::IndexNode) &&
        type != static_cast<std::uint8_t>(PageType::IndexLeaf)) {
        page.Fail("expected an index page, found page type " + std::to_string(type));
    }
    IndexPage ip;
    ip.number_ = page.Number();
    ip.leaf_ = type == static_cast<std::uint8_t>(PageType::IndexLeaf);
    ip.freeSpace_ = page.U16(2);
    ip.owner_ = page.U32(4);
    ip.prev_ = page.U32(layout.indexPrev);
    ip.next_ = page.U32(layout.indexNext);
    ip.tail_ = page.U32(layout.indexTail);
    ip.prefix_ = layout.indexPrefixLengthSize == 2 ? page.U16(layout.indexPrefixLength)
                                                   : page.U8(layout.indexPrefixLength);
    const std::size_t start = layout.IndexEntriesStart();
    const std::size_t trailer = ip.leaf_ ? 4 : 8;
    const auto mask = page.Span(layout.indexMask, layout.indexMaskSize);
    std::vector<std::uint8_t> prefix;
    std::size_t last = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == 0) continue;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((mask[i] >> bit & 1) == 0) continue;
            // Bits count from the lowest of each byte, and the position is the entry's end
            // relative to start. Bits 9 and 15 (mask byte 1 = 0x82) give entries at 0-8 and 9-14;
            // with a prefix of 3 the second is rebuilt to 3 + 6 = 9 bytes.
            const std::size_t end = 8 * i + bit;
            const auto stored = page.Span(start + last, end - last);
            IndexEntry entry;
            if (ip.entries_.empty()) {
                if (ip.prefix_ > stored.size()) {
                    page.Fail("shared prefix of " + std::to_string(ip.prefix_) +
                              " bytes is longer than the first entry");
                }
                prefix.assign(stored.begin(),
                              stored.begin() + static_cast<std::ptrdiff_t>(ip.prefix_));
                entry.key.assign(stored.begin(), stored.end());
            } else {
                entry.key = prefix;
                entry.key.insert(entry.key.end(), stored.begin(), stored.end());
            }
            // Also catches a set bit 0, which would make an empty first entry.
            if (entry.key.size() < trailer) {
                page.Fail("index entry " + std::to_string(ip.entries_.size()) + " of " +
                          std::to_string(entry.key.size()) + " bytes is too short");
            }
            // Cut from the rebuilt entry, not from the stored bytes, because the prefix length is
            // not limited to the key part.
            const PageView tail(std::span(entry.key).subspan(entry.key.size() - trailer),
                                ip.number_);
            entry.row = RowPointer{tail.Be24(0), tail.U8(3)};
            if (!ip.leaf_) entry.child = tail.Be32(4);
            entry.key.resize(entry.key.size() - trailer);
            ip.entries_.push_back(std::move(entry));
            last = end;
        }
    }
    const std::size_t used = start + last;
    // The test keeps the unsigned subtraction from wrapping.
    ip.computedFree_ = used <= page.Size() ? page.Size() - used : 0;
    return ip;
}

}  // namespace feldwerk::data::jet
