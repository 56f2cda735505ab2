#include "data/values/AsciiText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace feldwerk::data {
namespace {

// Four or eight bytes at a time for the ASCII runs that make up most texts.
template <class Word>
constexpr Word kEachByte = static_cast<Word>(~Word{0}) / 0xFF;
template <class Word>
constexpr Word kHighBits = kEachByte<Word> * 0x80;

template <class Word>
Word LoadWord(const char* p) noexcept {
    Word w = 0;
    std::memcpy(&w, p, sizeof w);
    return w;
}

template <class Word>
void StoreWord(char* p, Word w) noexcept {
    std::memcpy(p, &w, sizeof w);
}

// Lower case of ASCII bytes in a word: a byte gets 0x20 added when it lies in
// 'A'..'Z'. Bytes below 0x80 never carry into their neighbours here.
template <class Word>
Word LowerAsciiWord(Word w) noexcept {
    const Word atLeastA = w + (0x80 - 'A') * kEachByte<Word>;
    const Word aboveZ = w + (0x80 - 'Z' - 1) * kEachByte<Word>;
    return w | (((atLeastA & ~aboveZ) & kHighBits<Word>) >> 2);
}

// From four bytes on, a text is covered by words from its start and one word
// that ends with its last byte, overlapping the one before it unless the
// length is a multiple of the word size.

// True when the ASCII texts a and b of length n are equal but for case; the
// words carry between bytes of 0x80 and above, so those must not occur.
bool EqualAsciiIgnoringCase(const char* a, const char* b, std::size_t n) noexcept {
    auto same = [a, b](std::size_t at, auto word) {
        using Word = decltype(word);
        return LowerAsciiWord(LoadWord<Word>(a + at)) == LowerAsciiWord(LoadWord<Word>(b + at));
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            if (!same(i, std::uint64_t{})) return false;
        }
        return same(n - 8, std::uint64_t{});
    }
    if (n >= 4) return same(0, std::uint32_t{}) && same(n - 4, std::uint32_t{});
    for (std::size_t i = 0; i < n; ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

}  // namespace

bool IsAscii(std::string_view text) noexcept {
    const char* p = text.data();
    const std::size_t n = text.size();
    if (n >= 8) {
        std::uint64_t bits = LoadWord<std::uint64_t>(p + n - 8);
        for (std::size_t i = 0; i + 8 < n; i += 8) bits |= LoadWord<std::uint64_t>(p + i);
        return (bits & kHighBits<std::uint64_t>) == 0;
    }
    if (n >= 4) {
        const std::uint32_t bits = LoadWord<std::uint32_t>(p) | LoadWord<std::uint32_t>(p + n - 4);
        return (bits & kHighBits<std::uint32_t>) == 0;
    }
    unsigned bits = 0;
    for (std::size_t i = 0; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
    return bits < 0x80;
}

std::size_t AsciiPrefixLength(std::string_view text) noexcept {
    if (IsAscii(text)) return text.size();
    std::size_t i = 0;
    while (i + 8 <= text.size() &&
           (LoadWord<std::uint64_t>(text.data() + i) & kHighBits<std::uint64_t>) == 0) {
        i += 8;
    }
    while (static_cast<unsigned char>(text[i]) < 0x80) ++i;  // a high byte follows
    return i;
}

void LowerAsciiInPlace(char* p, std::size_t n) noexcept {
    if (n >= 8) {
        const std::uint64_t last = LowerAsciiWord(LoadWord<std::uint64_t>(p + n - 8));
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            StoreWord(p + i, LowerAsciiWord(LoadWord<std::uint64_t>(p + i)));
        }
        StoreWord(p + n - 8, last);
    } else if (n >= 4) {
        const std::uint32_t last = LowerAsciiWord(LoadWord<std::uint32_t>(p + n - 4));
        StoreWord(p, LowerAsciiWord(LoadWord<std::uint32_t>(p)));
        StoreWord(p + n - 4, last);
    } else {
        for (std::size_t i = 0; i < n; ++i) p[i] = AsciiLower(p[i]);
    }
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    if (IsAscii(a) && IsAscii(b)) return EqualAsciiIgnoringCase(a.data(), b.data(), a.size());
    return std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace feldwerk::data
