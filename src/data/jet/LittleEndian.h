// Little-endian loads and stores on the page buffers the writer edits in
// place, where a bounds-checked PageView is not at hand: callers have checked
// the range already.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace feldwerk::data::jet {

inline void Put16(std::span<std::uint8_t> b, std::size_t at, std::size_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// True when a usage map's word names a page: 0 and words with the top bit set
// (Access files end at 2 GB) name none.
inline bool IsPageReference(std::uint32_t word) {
    return word != 0 && word < 0x80000000u;
}

}  // namespace feldwerk::data::jet
