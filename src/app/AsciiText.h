// Texts compared and classified by their ASCII letters alone, as file
// formats, keys of connection texts and file patterns are: a byte outside
// ASCII is never a letter here, so UTF-8 and Windows-1252 texts pass through
// unchanged.
#pragma once

#include <string_view>

namespace feldwerk::app {

// The byte with an ASCII capital letter made small; any other byte as it is.
constexpr char AsciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when both texts have the same bytes but for the case of ASCII letters.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept;

// True when every byte of the text is ASCII (below 0x80).
bool IsAscii(std::string_view text) noexcept;

}  // namespace feldwerk::app
