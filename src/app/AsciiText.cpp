/*
 * Compares and classifies texts byte by byte, with no locale involved.
 */
#include "app/AsciiText.h"

#include <algorithm>

namespace feldwerk::app {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    // The sizes are compared first because std::equal reads as many bytes of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

bool IsAscii(std::string_view text) noexcept {
    // Without the cast, byte 0xC4 would be negative where char is signed and would pass as ASCII.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace feldwerk::app
