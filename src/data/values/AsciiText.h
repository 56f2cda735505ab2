// Texts compared and classified by their ASCII letters alone, as keywords,
// file formats, keys of connection texts and file patterns are: a byte
// outside ASCII is never a letter here, so UTF-8 and Windows-1252 texts pass
// through unchanged. Four or eight bytes at a time, for the ASCII runs that
// make up most texts; the Unicode case folding is TextMatch.
#pragma once

#include <cstddef>
#include <string_view>

namespace feldwerk::data {

// The byte with an ASCII capital letter made small; any other byte as it is.
constexpr char AsciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when both texts have the same bytes but for the case of ASCII letters
// (other bytes, beyond ASCII too, must be the same).
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept;

// True when every byte of the text is ASCII (below 0x80).
bool IsAscii(std::string_view text) noexcept;

// The number of leading bytes below 0x80 (all of them for plain ASCII).
std::size_t AsciiPrefixLength(std::string_view text) noexcept;

// Makes the n bytes at p small as AsciiLower does. Requires every one of
// them to be below 0x80.
void LowerAsciiInPlace(char* p, std::size_t n) noexcept;

}  // namespace feldwerk::data
