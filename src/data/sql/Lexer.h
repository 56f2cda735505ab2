// The Access SQL lexer: the tokens of the statement forms the program
// writes, read in place at a position in the statement, with the checks of a
// literal's form and the syntax errors, which name the character they are at.
// The parser asks it for exactly the token it expects next.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace feldwerk::data::sql {

struct Token {
    enum class Kind { End, Word, Name, Text, Number, Date, Symbol };
    Kind kind = Kind::End;
    // The word or symbol as written; the content of a name, text or date. A
    // view into the statement, so that reading a token allocates nothing.
    std::string_view text;
    std::size_t begin = 0;  // byte offsets into the statement
    std::size_t end = 0;
};

enum CharClass : std::uint8_t { kBlank = 1, kDigit = 2, kWordStart = 4 };

inline constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
    std::array<std::uint8_t, 256> t{};
    for (const unsigned char c : {' ', '\t', '\r', '\n', '\f', '\v'}) t[c] = kBlank;
    for (int c = '0'; c <= '9'; ++c) t[c] = kDigit;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c - 'A' + 'a'] = kWordStart;
    t['_'] = kWordStart;
    // Bytes of a UTF-8 sequence count as letters so that an unbracketed
    // "Umsätze" is reported as one word.
    for (int c = 0x80; c <= 0xFF; ++c) t[c] = kWordStart;
    return t;
}();

inline bool HasClass(char c, unsigned classes) {
    return (kCharClasses[static_cast<unsigned char>(c)] & classes) != 0;
}
inline bool IsBlank(char c) {
    return HasClass(c, kBlank);
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsWordStart(char c) {
    return HasClass(c, kWordStart);
}
inline bool IsWordPart(char c) {
    return HasClass(c, kWordStart | kDigit);
}

// keyword must be written in capitals.
inline bool IsKeyword(std::string_view word, std::string_view keyword) {
    if (word.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Clearing bit 5 maps only a-z onto the capitals.
        if ((word[i] & ~0x20) != keyword[i]) return false;
    }
    return true;
}

// A keyword with its capitals packed into one machine word, so that eight
// bytes of the statement are checked against it in one comparison.
struct Keyword {
    std::string_view capitals;
    std::uint64_t packed = 0;  // byte i at bits 8i, zero beyond the keyword
    std::uint64_t mask = 0;    // ~0x20 on the keyword's bytes, zero beyond
};

consteval Keyword MakeKeyword(std::string_view capitals) {
    if (capitals.size() > 8) throw "a keyword must fit into eight bytes";
    Keyword k{capitals};
    for (std::size_t i = 0; i < capitals.size(); ++i) {
        if (capitals[i] < 'A' || capitals[i] > 'Z') throw "a keyword is written in capitals";
        k.packed |= std::uint64_t{static_cast<unsigned char>(capitals[i])} << (8 * i);
        k.mask |= std::uint64_t{0xDF} << (8 * i);
    }
    return k;
}

inline constexpr Keyword kSelect = MakeKeyword("SELECT");
inline constexpr Keyword kInsert = MakeKeyword("INSERT");
inline constexpr Keyword kCount = MakeKeyword("COUNT");
inline constexpr Keyword kAs = MakeKeyword("AS");
inline constexpr Keyword kFrom = MakeKeyword("FROM");
inline constexpr Keyword kWhere = MakeKeyword("WHERE");
inline constexpr Keyword kAnd = MakeKeyword("AND");
inline constexpr Keyword kLike = MakeKeyword("LIKE");
inline constexpr Keyword kInto = MakeKeyword("INTO");
inline constexpr Keyword kValues = MakeKeyword("VALUES");

// The position of the quote that closes the text literal opened at open; a
// quote inside the text is written twice. npos when the text runs to the end.
inline std::size_t ClosingQuote(std::string_view text, std::size_t open) {
    for (std::size_t at = text.find('\'', open + 1); at != std::string_view::npos;
         at = text.find('\'', at + 2)) {
        if (at + 1 >= text.size() || text[at + 1] != '\'') return at;
    }
    return std::string_view::npos;
}

// True when a date literal's text is "MM/DD/YYYY HH:MM:SS" with exactly
// these digit counts.
bool HasDateLiteralForm(std::string_view s);

// True when the text is a number literal: an optional sign, digits and at
// most one decimal point with a digit somewhere, optionally followed by an
// exponent (E or e, an optional sign and digits: "1E+50", "2.5e3").
bool IsNumberLiteral(std::string_view s);

// The number literal with its exponent written out as a plain decimal:
// "1.5E+2" -> "150", "-2E-3" -> "-0.002". Requires IsNumberLiteral(s);
// nullopt for an exponent beyond any column type's range.
std::optional<std::string> WithoutExponent(std::string_view s);

// Reads one statement front to back, once: where the parser expects a
// keyword, a symbol or a name, the bytes at hand are checked for exactly
// that, and only a mismatch reads the whole token there (ReadToken) to tell
// what it is. Every error throws DataError -2147217900.
class Lexer {
  public:
    explicit Lexer(std::string_view text) : text_(text) { SkipBlanks(); }

    std::string_view Text() const { return text_; }
    // Where the next token starts, past any blanks.
    std::size_t Pos() const { return pos_; }

    // Moves to the token after the one that ends at end.
    void Consume(std::size_t end) {
        pos_ = end;
        SkipBlanks();
    }
    // The byte the next token starts with, '\0' at the end.
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool AtEnd() const { return pos_ == text_.size(); }
    // Consumes the next token when it is the word keyword in any letter case
    // (and not merely begins with it).
    bool AcceptWord(const Keyword& keyword) {
        const std::size_t n = keyword.capitals.size();
        const std::size_t left = text_.size() - pos_;
        if (left < n) return false;
        if (std::endian::native == std::endian::little && left >= 8) {
            std::uint64_t bytes = 0;
            std::memcpy(&bytes, text_.data() + pos_, sizeof bytes);
            if ((bytes & keyword.mask) != keyword.packed) return false;
        } else if (!IsKeyword(text_.substr(pos_, n), keyword.capitals)) {
            return false;
        }
        if (n < left && IsWordPart(text_[pos_ + n])) return false;
        Consume(pos_ + n);
        return true;
    }
    // Consumes the next token when it is symbol, one of the symbols no longer
    // token starts with: ( ) * , ; =
    bool AcceptSymbol(char symbol) {
        if (Peek() != symbol) return false;
        Consume(pos_ + 1);
        return true;
    }
    void ExpectWord(const Keyword& keyword) {
        if (!AcceptWord(keyword))
            Expected(std::string(keyword.capitals), std::string(keyword.capitals));
    }
    void ExpectSymbol(char symbol) {
        if (!AcceptSymbol(symbol)) ExpectedSymbol(symbol);
    }
    // Consumes the name at hand; its content, a view into the statement.
    std::string_view TakeName(const char* whatDe, const char* whatEn, bool mayBeEmpty = false) {
        if (Peek() != '[') ExpectedName(whatDe, whatEn);
        const std::size_t close = text_.find(']', pos_ + 1);
        if (close == std::string_view::npos) FailUnclosed(pos_, '[');
        if (close == pos_ + 1 && !mayBeEmpty) FailEmpty(whatDe, whatEn);
        const std::string_view name = text_.substr(pos_ + 1, close - pos_ - 1);
        Consume(close + 1);
        return name;
    }

    // The whole token at the current position, whatever it is. Throws for a
    // token that is malformed in itself (unclosed, a bad date or number).
    Token ReadToken() const;

    // ----- errors. Each reads the token at the current position first, as
    // that token's own fault comes first in reading order.

    [[noreturn, gnu::cold, gnu::noinline]] void Fail(std::size_t at, const std::string& de,
                                                     const std::string& en) const;
    [[noreturn, gnu::cold, gnu::noinline]] void Unexpected() const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailAfterEnd() const;
    [[noreturn, gnu::cold, gnu::noinline]] void Expected(const std::string& de,
                                                         const std::string& en) const;
    [[noreturn, gnu::cold, gnu::noinline]] void ExpectedSymbol(char symbol) const;
    [[noreturn, gnu::cold, gnu::noinline]] void ExpectedName(const char* whatDe,
                                                             const char* whatEn) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailEmpty(const char* whatDe,
                                                          const char* whatEn) const;
    // The token opened at begin by open runs to the end of the statement.
    [[noreturn, gnu::cold, gnu::noinline]] void FailUnclosed(std::size_t begin, char open) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailDateForm(const Token& t) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailNumber(const Token& t) const;
    // The token as written, shortened to a readable excerpt.
    std::string Shown(const Token& t) const;

  private:
    void SkipBlanks() {
        const std::size_t size = text_.size();
        while (pos_ < size && IsBlank(text_[pos_])) ++pos_;
    }
    bool StartsNumber(std::size_t p) const;

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace feldwerk::data::sql
