// The code Access gives one UTF-16 unit in the text keys of a sort order, as
// the generated table SortCodeTable.inc holds it: one look-up per unit in a
// two-stage table (blocks of units shared between ranges and orders).
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/jet/SortOrder.h"

namespace feldwerk::data::jet {

struct CharCode {
    enum class Kind : std::uint8_t {
        Ignored,        // leaves no trace in the key
        Simple,         // inline bytes only
        International,  // inline bytes and extra bytes (accents, letter forms)
        Unprintable,    // no inline bytes; byte goes to the unprintable part
        Modifier,       // no inline bytes; byte is added to the last extra byte
        KanaSmall,      // inline and extra bytes, and the kana flag 2
        Kana,           // inline and extra bytes, and the kana flag 3
        Significant,    // Jet 3: inline bytes of `byte` letters that may carry an accent
        Surrogate,      // half of a pair: its codes are computed from the unit
        Refused,        // a character the order has no key for
    };
    Kind kind = Kind::Ignored;
    std::uint8_t inlineLength = 0;  // up to 8
    std::uint8_t extraLength = 0;   // up to 3
    std::uint8_t byte = 0;    // Unprintable: its code; Modifier: the amount; Significant: letters
    std::uint32_t extra = 0;  // the extra bytes as a big-endian number
    std::uint64_t inlineCode = 0;  // the inline bytes as a big-endian number

    // Byte i of the inline and of the extra bytes, i below their length.
    std::uint8_t InlineByte(std::size_t i) const noexcept {
        return static_cast<std::uint8_t>(inlineCode >> (8 * (inlineLength - 1 - i)));
    }
    std::uint8_t ExtraByte(std::size_t i) const noexcept {
        return static_cast<std::uint8_t>(extra >> (8 * (extraLength - 1 - i)));
    }
};

// The code of unit in order. Never fails: every unit of the basic plane has
// one (Refused where the order knows none).
CharCode LookUpCode(TextSortOrder order, char16_t unit) noexcept;

// The bytes the generated table occupies, for the record.
std::size_t SortCodeTableBytes() noexcept;

}  // namespace feldwerk::data::jet
