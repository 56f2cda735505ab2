#include "data/values/TextMatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/values/AsciiText.h"

namespace feldwerk::data {
namespace {

struct CaseFoldEntry {
    char32_t from;
    char32_t to[3];  // unused places are 0
};

constexpr CaseFoldEntry kCaseFold[] = {
#include "data/values/CaseFoldTable.inc"
};

// Invalid bytes become values outside Unicode, so that they only ever match
// themselves and are written back unchanged.
constexpr char32_t kRawByte = 0x80000000u;

struct Decoded {
    char32_t cp;
    std::size_t length;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
Decoded DecodeAt(std::string_view s, std::size_t i) noexcept {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1Fu, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0Fu, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07u, minimum = 0x10000;
    } else {
        return {kRawByte | b0, 1};
    }
    if (s.size() - i < length) return {kRawByte | b0, 1};
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0u) != 0x80u) return {kRawByte | b0, 1};
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {kRawByte | b0, 1};
    }
    return {cp, length};
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp & kRawByte) {
        out.push_back(static_cast<char>(cp & 0xFFu));
    } else if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Calls emit for each code point of the folding of cp (one to three).
template <class Emit>
void FoldCodePoint(char32_t cp, Emit&& emit) {
    if (cp < 0x80) {
        emit(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
        return;
    }
    const auto* end = std::end(kCaseFold);
    const auto* it =
        std::lower_bound(std::begin(kCaseFold), end, cp,
                         [](const CaseFoldEntry& e, char32_t c) { return e.from < c; });
    if (it == end || it->from != cp) {
        emit(cp);
        return;
    }
    for (char32_t to : it->to) {
        if (to != 0) emit(to);
    }
}

// A text folded into code points; starts[i] tells whether position i begins
// the folding of one character of the original text (ß gives two positions,
// of which only the first begins a character).
struct FoldedText {
    std::vector<char32_t> cps;
    std::vector<bool> starts;
};

FoldedText FoldToCodePoints(std::string_view s) {
    FoldedText out;
    out.cps.reserve(s.size());
    out.starts.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = DecodeAt(s, i);
        bool first = true;
        FoldCodePoint(d.cp, [&](char32_t c) {
            out.cps.push_back(c);
            out.starts.push_back(first);
            first = false;
        });
        i += d.length;
    }
    out.starts.push_back(true);  // the end is a boundary too
    return out;
}

struct PatternToken {
    enum class Kind { AnyRun, OneChar, Literal };
    Kind kind;
    char32_t cp = 0;
};

std::vector<PatternToken> Tokenize(std::string_view pattern) {
    std::vector<PatternToken> tokens;
    for (std::size_t i = 0; i < pattern.size();) {
        const Decoded d = DecodeAt(pattern, i);
        if (d.cp == U'%') {
            // A run of "%" means the same as one; folding them keeps backtracking short.
            if (tokens.empty() || tokens.back().kind != PatternToken::Kind::AnyRun) {
                tokens.push_back({PatternToken::Kind::AnyRun});
            }
        } else if (d.cp == U'_') {
            tokens.push_back({PatternToken::Kind::OneChar});
        } else {
            FoldCodePoint(d.cp, [&](char32_t c) {
                tokens.push_back({PatternToken::Kind::Literal, c});
            });
        }
        i += d.length;
    }
    return tokens;
}

}  // namespace

void AppendCaseFold(std::string& out, std::string_view utf8) {
    const std::size_t ascii = AsciiPrefixLength(utf8);
    const std::size_t start = out.size();
    out.append(utf8.data(), ascii);
    LowerAsciiInPlace(out.data() + start, ascii);
    for (std::size_t i = ascii; i < utf8.size();) {
        const Decoded d = DecodeAt(utf8, i);
        FoldCodePoint(d.cp, [&](char32_t c) { AppendUtf8(out, c); });
        i += d.length;
    }
}

std::string CaseFold(std::string_view utf8) {
    if (IsAscii(utf8)) {
        std::string out(utf8);
        LowerAsciiInPlace(out.data(), out.size());
        return out;
    }
    std::string out;
    out.reserve(utf8.size());
    AppendCaseFold(out, utf8);
    return out;
}

bool FoldedEqual(std::string_view a, std::string_view b) {
    // Some characters beyond ASCII fold into ASCII (the Kelvin sign into "k"),
    // so only texts that are ASCII throughout compare byte by byte.
    if (!IsAscii(a) || !IsAscii(b)) return CaseFold(a) == CaseFold(b);
    return EqualIgnoringAsciiCase(a, b);
}

bool LikeMatch(std::string_view text, std::string_view pattern) {
    const FoldedText t = FoldToCodePoints(text);
    const std::vector<PatternToken> p = Tokenize(pattern);
    const std::size_t n = t.cps.size();

    // Greedy matching that only ever returns to the last "%": every segment
    // between two "%" is matched at its earliest place, which is enough
    // because a later start never ends earlier. O(n * m), never exponential.
    std::size_t ti = 0, pi = 0;
    std::size_t starPattern = p.size();  // none yet
    std::size_t starText = 0;
    while (ti < n || pi < p.size()) {
        if (pi < p.size()) {
            const PatternToken& tok = p[pi];
            if (tok.kind == PatternToken::Kind::AnyRun) {
                starPattern = pi++;
                starText = ti;
                continue;
            }
            if (ti < n) {
                if (tok.kind == PatternToken::Kind::OneChar && t.starts[ti]) {
                    do {
                        ++ti;
                    } while (!t.starts[ti]);
                    ++pi;
                    continue;
                }
                if (tok.kind == PatternToken::Kind::Literal && t.cps[ti] == tok.cp) {
                    ++ti, ++pi;
                    continue;
                }
            }
        }
        if (starPattern < p.size() && starText < n) {
            ti = ++starText;
            pi = starPattern + 1;
            continue;
        }
        return false;
    }
    return true;
}

std::size_t CharCount(std::string_view utf8) noexcept {
    std::size_t i = AsciiPrefixLength(utf8);
    std::size_t count = i;
    for (; i < utf8.size(); i += DecodeAt(utf8, i).length) ++count;
    return count;
}

}  // namespace feldwerk::data
