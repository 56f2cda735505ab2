#include "data/sql/AccessSql.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "data/values/AsciiText.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/EqualityKey.h"
#include "data/values/NumberText.h"
#include "data/values/TextMatch.h"
#include "data/values/ValueParse.h"
#include "data/values/ValueText.h"

namespace feldwerk::data::sql {

namespace {

// ---------------------------------------------------------------------------
// Tokens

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

constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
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

bool HasClass(char c, unsigned classes) {
    return (kCharClasses[static_cast<unsigned char>(c)] & classes) != 0;
}
bool IsBlank(char c) {
    return HasClass(c, kBlank);
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsWordStart(char c) {
    return HasClass(c, kWordStart);
}
bool IsWordPart(char c) {
    return HasClass(c, kWordStart | kDigit);
}

// keyword must be written in capitals.
bool IsKeyword(std::string_view word, std::string_view keyword) {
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

constexpr Keyword kSelect = MakeKeyword("SELECT");
constexpr Keyword kInsert = MakeKeyword("INSERT");
constexpr Keyword kCount = MakeKeyword("COUNT");
constexpr Keyword kAs = MakeKeyword("AS");
constexpr Keyword kFrom = MakeKeyword("FROM");
constexpr Keyword kWhere = MakeKeyword("WHERE");
constexpr Keyword kAnd = MakeKeyword("AND");
constexpr Keyword kLike = MakeKeyword("LIKE");
constexpr Keyword kInto = MakeKeyword("INTO");
constexpr Keyword kValues = MakeKeyword("VALUES");

// "MM/DD/YYYY HH:MM:SS" with exactly these digit counts.
bool HasDateLiteralForm(std::string_view s) {
    constexpr std::string_view pattern = "00/00/0000 00:00:00";
    if (s.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (pattern[i] == '0' ? !IsDigit(s[i]) : s[i] != pattern[i]) return false;
    }
    return true;
}

// An optional sign, digits and at most one decimal point with a digit
// somewhere: exactly the texts CanonicalDecimal accepts, without building one.
bool IsPlainDecimal(std::string_view s) {
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    bool point = false;
    bool digit = false;
    for (const char c : s) {
        if (IsDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// The position of the exponent mark of a number literal, npos when it has none.
std::size_t ExponentAt(std::string_view s) {
    return s.find_first_of("eE");
}

// A plain decimal, optionally followed by an exponent: E or e, an optional
// sign and digits ("1E+50", "5E-324", "2.5e3").
bool IsNumberLiteral(std::string_view s) {
    const std::size_t e = ExponentAt(s);
    if (e == std::string_view::npos) return IsPlainDecimal(s);
    if (!IsPlainDecimal(s.substr(0, e))) return false;
    std::string_view exponent = s.substr(e + 1);
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
        exponent.remove_prefix(1);
    return !exponent.empty() &&
           std::all_of(exponent.begin(), exponent.end(), [](char c) { return IsDigit(c); });
}

// Beyond this exponent no column type holds a number but zero or infinity.
constexpr int kMaxExponent = 400;

// The number literal with its exponent written out as a plain decimal:
// "1.5E+2" -> "150", "-2E-3" -> "-0.002". Requires IsNumberLiteral(s);
// nullopt for an exponent beyond kMaxExponent.
std::optional<std::string> WithoutExponent(std::string_view s) {
    const std::size_t e = ExponentAt(s);
    if (e == std::string_view::npos) return std::string(s);
    std::string_view exponentText = s.substr(e + 1);
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    const auto [end, ec] =
        std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    if (ec != std::errc() || end != exponentText.data() + exponentText.size() ||
        exponent > kMaxExponent || exponent < -kMaxExponent) {
        return std::nullopt;
    }
    std::string_view mantissa = s.substr(0, e);
    std::string out;
    if (mantissa.front() == '-' || mantissa.front() == '+') {
        if (mantissa.front() == '-') out += '-';
        mantissa.remove_prefix(1);
    }
    const std::size_t point = mantissa.find('.');
    std::string digits(mantissa.substr(0, point));
    if (point != std::string_view::npos) digits.append(mantissa.substr(point + 1));
    const long pointAt =
        static_cast<long>(point == std::string_view::npos ? mantissa.size() : point) + exponent;
    if (pointAt <= 0) {
        out.append("0.").append(static_cast<std::size_t>(-pointAt), '0').append(digits);
    } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
        out.append(digits).append(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(pointAt))
            .append(".")
            .append(digits, static_cast<std::size_t>(pointAt));
    }
    return out;
}

// Room for the conditions of a compound key without growing.
constexpr std::size_t kUsualConditions = 4;

// Copies a token's text into the room a string holds already.
void Store(std::string& to, std::string_view from) {
    to.clear();
    to.append(from);
}

// The position of the quote that closes the text literal opened at open; a
// quote inside the text is written twice. npos when the text runs to the end.
std::size_t ClosingQuote(std::string_view text, std::size_t open) {
    for (std::size_t at = text.find('\'', open + 1); at != std::string_view::npos;
         at = text.find('\'', at + 2)) {
        if (at + 1 >= text.size() || text[at + 1] != '\'') return at;
    }
    return std::string_view::npos;
}

// Stores a literal's text with each doubled quote made one.
void StoreQuoted(std::string& to, std::string_view from) {
    to.clear();
    for (std::size_t at; (at = from.find("''")) != std::string_view::npos;
         from.remove_prefix(at + 2)) {
        to.append(from.substr(0, at + 1));
    }
    to.append(from);
}

// Refills a vector element by element, reusing the elements (and the room
// their strings hold) that an earlier statement left; Finish drops the rest.
template <class T>
class Refill {
  public:
    explicit Refill(std::vector<T>& v) : v_(v) {}
    T& Next() {
        if (used_ == v_.size()) v_.emplace_back();
        return v_[used_++];
    }
    std::size_t Count() const { return used_; }
    void Finish() {
        if (used_ < v_.size()) v_.erase(v_.begin() + static_cast<std::ptrdiff_t>(used_), v_.end());
    }

  private:
    std::vector<T>& v_;
    std::size_t used_ = 0;
};

// ---------------------------------------------------------------------------
// Parser: reads the statement front to back, once. Where a keyword, a symbol
// or a name is expected it checks the bytes at hand for exactly that, and
// only a mismatch reads the whole token there (ReadToken) to tell what it is.
// That token is read before anything else is judged, so the first fault in
// reading order is the one reported, as when every token is read ahead.

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) { SkipBlanks(); }

    // Sets every member of s; see ParseInto.
    void Parse(Statement& s) {
        Refill where(s.where);
        Refill columns(s.columns);
        Refill values(s.values);
        s.kind = Statement::Kind::Select;
        s.countAlias.clear();
        if (Peek() == '[') {
            Store(s.table, TakeName("Tabellenname", "table name"));
        } else if (AcceptWord(kSelect)) {
            ParseSelect(s, where);
        } else if (AcceptWord(kInsert)) {
            ParseInsert(s, columns, values);
        } else {
            Expected("SELECT, INSERT oder [Tabelle]", "SELECT, INSERT or [table]");
        }
        if (AcceptSymbol(';') && !AtEnd()) FailAfterEnd();
        if (!AtEnd()) Unexpected();
        where.Finish();
        columns.Finish();
        values.Finish();
    }

  private:
    void ParseSelect(Statement& s, Refill<Condition>& where) {
        if (AcceptSymbol('*')) {
            s.kind = Statement::Kind::Select;
        } else if (AcceptWord(kCount)) {
            ExpectSymbol('(');
            ExpectSymbol('*');
            ExpectSymbol(')');
            s.kind = Statement::Kind::Count;
            if (AcceptWord(kAs)) {
                // An empty alias leaves the column unnamed rather than failing the count.
                Store(s.countAlias, TakeName("Spaltenname", "column name", /*mayBeEmpty=*/true));
            }
        } else {
            Expected("* oder COUNT(*)", "* or COUNT(*)");
        }
        ExpectWord(kFrom);
        Store(s.table, TakeName("Tabellenname", "table name"));
        if (AcceptWord(kWhere)) {
            if (s.where.capacity() < kUsualConditions) s.where.reserve(kUsualConditions);
            ParseCondition(where.Next());
            while (AcceptWord(kAnd)) ParseCondition(where.Next());
        }
    }

    void ParseInsert(Statement& s, Refill<std::string>& columns, Refill<Literal>& values) {
        s.kind = Statement::Kind::Insert;
        ExpectWord(kInto);
        Store(s.table, TakeName("Tabellenname", "table name"));
        ExpectSymbol('(');
        std::vector<std::string> folded;  // the names so far, as compared
        for (;;) {
            const std::size_t at = pos_;
            std::string& column = columns.Next();
            Store(column, TakeName("Feldname", "field name"));
            std::string key = CaseFold(column);
            if (std::find(folded.begin(), folded.end(), key) != folded.end()) FailTwice(at, column);
            folded.push_back(std::move(key));
            if (!AcceptSymbol(',')) break;
        }
        ExpectSymbol(')');
        ExpectWord(kValues);
        ExpectSymbol('(');
        for (;;) {
            ParseLiteral(values.Next(), /*inCondition=*/false);
            if (!AcceptSymbol(',')) break;
        }
        if (values.Count() != columns.Count()) FailValueCount(columns.Count(), values.Count());
        ExpectSymbol(')');
    }

    // [name] op literal, the whole and the name alone each in any number of
    // balanced parentheses.
    void ParseCondition(Condition& c) {
        std::size_t open = 0;
        while (AcceptSymbol('(')) ++open;
        Store(c.column, TakeName("Feldname", "field name"));
        std::size_t closed = 0;
        while (closed < open && AcceptSymbol(')')) ++closed;
        if (AcceptSymbol('=')) {
            c.op = Condition::Op::Equal;
        } else if (AcceptWord(kLike)) {
            c.op = Condition::Op::Like;
        } else {
            FailOperatorExpected();
        }
        const std::size_t at = pos_;
        ParseLiteral(c.value, /*inCondition=*/true);
        if (c.op == Condition::Op::Like && c.value.kind != Literal::Kind::Text) FailLikeText(at);
        for (; closed < open; ++closed) ExpectSymbol(')');
    }

    void ParseLiteral(Literal& l, bool inCondition) {
        if (Peek() == '\'') {
            const std::size_t close = ClosingQuote(text_, pos_);
            if (close == std::string_view::npos) FailUnclosed(pos_, '\'');
            l.kind = Literal::Kind::Text;
            StoreQuoted(l.text, text_.substr(pos_ + 1, close - pos_ - 1));
            Consume(close + 1);
            return;
        }
        const Token t = ReadToken();
        switch (t.kind) {
            case Token::Kind::Number:
                l.kind = Literal::Kind::Number;
                break;
            case Token::Kind::Date:
                if (!inCondition) Expected("Text in '...' oder Zahl", "text in '...' or number");
                l.kind = Literal::Kind::Date;
                break;
            default:
                if (inCondition)
                    Expected("Wert ('Text', Zahl oder #Datum#)",
                             "value ('text', number or #date#)");
                Expected("Text in '...' oder Zahl", "text in '...' or number");
        }
        Store(l.text, t.text);
        // "12,5": a German decimal comma inside a condition.
        if (inCondition && t.kind == Token::Kind::Number && t.end + 1 < text_.size() &&
            text_[t.end] == ',' && IsDigit(text_[t.end + 1]))
            FailDecimalComma(t);
        Consume(t.end);
    }

    // ----- reading at the current position

    void SkipBlanks() {
        const std::size_t size = text_.size();
        while (pos_ < size && IsBlank(text_[pos_])) ++pos_;
    }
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
    Token ReadToken() const {
        const std::size_t size = text_.size();
        const std::size_t p = pos_;
        Token t;
        t.begin = p;
        if (p >= size) {
            t.kind = Token::Kind::End;
            t.end = p;
        } else if (const char c = text_[p]; IsWordStart(c)) {
            std::size_t e = p + 1;
            while (e < size && IsWordPart(text_[e])) ++e;
            t.kind = Token::Kind::Word;
            t.text = text_.substr(p, e - p);
            t.end = e;
        } else if (c == '[' || c == '\'' || c == '#') {
            const char close = c == '[' ? ']' : c;
            const std::size_t e = c == '\'' ? ClosingQuote(text_, p) : text_.find(close, p + 1);
            if (e == std::string_view::npos) FailUnclosed(p, c);
            t.text = text_.substr(p + 1, e - p - 1);
            t.end = e + 1;
            t.kind = c == '['    ? Token::Kind::Name
                     : c == '\'' ? Token::Kind::Text
                                 : Token::Kind::Date;
            if (t.kind == Token::Kind::Date && !HasDateLiteralForm(t.text)) FailDateForm(t);
        } else if (StartsNumber(p)) {
            auto runEnd = [&](std::size_t e) {
                while (e < size && (IsWordPart(text_[e]) || text_[e] == '.')) ++e;
                return e;
            };
            std::size_t e = runEnd(p + 1);
            // The sign of an exponent, as in "1E+50", belongs to the number.
            if ((text_[e - 1] == 'E' || text_[e - 1] == 'e') && e + 1 < size &&
                (text_[e] == '+' || text_[e] == '-') && IsDigit(text_[e + 1])) {
                e = runEnd(e + 1);
            }
            t.kind = Token::Kind::Number;
            t.text = text_.substr(p, e - p);
            t.end = e;
            if (!IsNumberLiteral(t.text)) FailNumber(t);
        } else {
            t.kind = Token::Kind::Symbol;
            const char next = p + 1 < size ? text_[p + 1] : '\0';
            const bool pair = (c == '<' && (next == '>' || next == '=')) ||
                              ((c == '>' || c == '!') && next == '=') || (c == '-' && next == '-');
            t.end = p + (pair ? 2 : 1);
            t.text = text_.substr(p, t.end - p);
        }
        return t;
    }

    bool StartsNumber(std::size_t p) const {
        auto digitAt = [&](std::size_t i) { return i < text_.size() && IsDigit(text_[i]); };
        if (text_[p] == '-' || text_[p] == '+') ++p;
        return digitAt(p) || (p < text_.size() && text_[p] == '.' && digitAt(p + 1));
    }

    // ----- errors, kept out of the way of the reading code. Each reads the
    // token at the current position first, as that token's own fault comes
    // first in reading order.

    [[noreturn, gnu::cold, gnu::noinline]] void Fail(std::size_t at, const std::string& de,
                                                     const std::string& en) const {
        std::size_t chars = 1;
        for (std::size_t i = 0; i < at && i < text_.size(); ++i)
            if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++chars;
        const std::string n = std::to_string(chars);
        throw DataError(errc::kSyntax, "Syntaxfehler bei Zeichen " + n + ": " + de +
                                           " / syntax error at character " + n + ": " + en);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void Unexpected() const {
        const Token t = ReadToken();
        Fail(t.begin, "'" + Shown(t) + "' nicht erwartet", "'" + Shown(t) + "' not expected");
    }
    [[noreturn, gnu::cold, gnu::noinline]] void FailAfterEnd() const {
        const Token t = ReadToken();
        Fail(t.begin, "'" + Shown(t) + "' nach dem Ende der Anweisung nicht erwartet",
             "'" + Shown(t) + "' not expected after the end of the statement");
    }
    [[noreturn, gnu::cold, gnu::noinline]] void Expected(const std::string& de,
                                                         const std::string& en) const {
        const Token t = ReadToken();
        if (t.kind == Token::Kind::End)
            Fail(t.begin, de + " erwartet, die Anweisung endet hier",
                 en + " expected, the statement ends here");
        Fail(t.begin, de + " erwartet statt '" + Shown(t) + "'",
             en + " expected instead of '" + Shown(t) + "'");
    }
    [[noreturn, gnu::cold, gnu::noinline]] void ExpectedSymbol(char symbol) const {
        const std::string s = {'\'', symbol, '\''};
        Expected(s, s);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void ExpectedName(const char* whatDe,
                                                             const char* whatEn) const {
        Expected(std::string(whatDe) + " in [ ]", std::string(whatEn) + " in [ ]");
    }
    [[noreturn, gnu::cold, gnu::noinline]] void FailEmpty(const char* whatDe,
                                                          const char* whatEn) const {
        Fail(pos_, std::string(whatDe) + " ist leer", std::string(whatEn) + " is empty");
    }
    // Neither "=" nor LIKE after a field name.
    [[noreturn, gnu::cold, gnu::noinline]] void FailOperatorExpected() const {
        const Token t = ReadToken();
        const std::string_view op = t.text;
        const bool comparison =
            t.kind == Token::Kind::Symbol &&
            (op == "<" || op == ">" || op == "<>" || op == "<=" || op == ">=" || op == "!=");
        if (!comparison) Expected("= oder LIKE", "= or LIKE");
        Fail(t.begin, "Operator '" + std::string(op) + "' nicht unterstützt, nur = und LIKE",
             "operator '" + std::string(op) + "' not supported, only = and LIKE");
    }
    [[noreturn, gnu::cold, gnu::noinline]] void FailLikeText(std::size_t at) const {
        (void)ReadToken();
        Fail(at, "LIKE verlangt einen Text in '...'", "LIKE needs a text in '...'");
    }
    [[noreturn, gnu::cold, gnu::noinline]] void FailTwice(std::size_t at,
                                                          const std::string& column) const {
        (void)ReadToken();
        Fail(at, "Feld [" + column + "] doppelt genannt", "field [" + column + "] named twice");
    }
    [[noreturn, gnu::cold, gnu::noinline]] void FailValueCount(std::size_t columns,
                                                               std::size_t values) const {
        const Token t = ReadToken();
        const std::string c = std::to_string(columns);
        const std::string v = std::to_string(values);
        Fail(t.begin, c + " Felder, aber " + v + " Werte", c + " fields but " + v + " values");
    }
    // number is followed by a comma and digits.
    [[noreturn, gnu::cold, gnu::noinline]] void FailDecimalComma(const Token& number) const {
        std::size_t e = number.end + 1;
        while (e < text_.size() && IsDigit(text_[e])) ++e;
        const std::string shown(text_.substr(number.begin, e - number.begin));
        Fail(number.begin, "Zahl '" + shown + "' mit Dezimalkomma; SQL verlangt einen Dezimalpunkt",
             "number '" + shown + "' with a decimal comma; SQL needs a decimal point");
    }
    // The token opened at begin by open runs to the end of the statement.
    [[noreturn, gnu::cold, gnu::noinline]] void FailUnclosed(std::size_t begin, char open) const {
        if (open == '[') Fail(begin, "Name ohne schließende ']'", "name without closing ']'");
        if (open == '\'')
            Fail(begin, "Text ohne schließendes Hochkomma", "text without closing quote");
        Fail(begin, "Datum ohne schließendes '#'", "date without closing '#'");
    }
    [[noreturn, gnu::cold, gnu::noinline]] void FailDateForm(const Token& t) const {
        Fail(t.begin, "Datum '" + Shown(t) + "' nicht in der Form #MM/DD/YYYY HH:MM:SS#",
             "date '" + Shown(t) + "' not in the form #MM/DD/YYYY HH:MM:SS#");
    }
    [[noreturn, gnu::cold, gnu::noinline]] void FailNumber(const Token& t) const {
        Fail(t.begin, "ungültige Zahl '" + Shown(t) + "'", "invalid number '" + Shown(t) + "'");
    }
    // The token as written, shortened to a readable excerpt.
    std::string Shown(const Token& t) const {
        constexpr std::size_t kMaxChars = 30;
        std::string_view s = text_.substr(t.begin, t.end - t.begin);
        std::size_t chars = 0, i = 0;
        for (; i < s.size(); ++i) {
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == kMaxChars) break;
        }
        return i < s.size() ? std::string(s.substr(0, i)) + "..." : std::string(s);
    }

    std::string_view text_;
    std::size_t pos_ = 0;  // where the next token starts, past any blanks
};

// ---------------------------------------------------------------------------
// Literal conversion

enum class ColumnClass { Text, Boolean, Number, Date, Guid, Binary, Other };

ColumnClass Classify(int adoType) {
    if (IsTextType(adoType)) return ColumnClass::Text;
    if (IsNumberType(adoType) || adoType == adtype::kNumeric) return ColumnClass::Number;
    switch (adoType) {
        case adtype::kBoolean:
            return ColumnClass::Boolean;
        case adtype::kDBTimeStamp:
            return ColumnClass::Date;
        case adtype::kGuid:
            return ColumnClass::Guid;
        case adtype::kVarBinary:
        case adtype::kLongVarBinary:
            return ColumnClass::Binary;
        default:
            return ColumnClass::Other;
    }
}

[[noreturn]] void Unconvertible(const Literal& literal, const FieldInfo& column) {
    const std::string shown = literal.kind == Literal::Kind::Text   ? "'" + literal.text + "'"
                              : literal.kind == Literal::Kind::Date ? "#" + literal.text + "#"
                                                                    : literal.text;
    const std::string type = std::to_string(column.type);
    throw DataError(errc::kConversion, "Der Wert " + shown + " passt nicht zum Typ " + type +
                                           " des Feldes [" + column.name + "] / the value " +
                                           shown + " does not fit type " + type +
                                           " of the field [" + column.name + "]");
}

std::optional<Date> DateLiteral(std::string_view mmddyyyy) {
    auto field = [&](std::size_t at, std::size_t n) {
        int v = 0;
        std::from_chars(mmddyyyy.data() + at, mmddyyyy.data() + at + n, v);
        return v;
    };
    CivilTime t;
    t.month = field(0, 2);
    t.day = field(3, 2);
    t.year = field(6, 4);
    t.hour = field(11, 2);
    t.minute = field(14, 2);
    t.second = field(17, 2);
    return DateFromCivil(t);
}

bool IsIntegerType(int adoType) {
    switch (adoType) {
        case adtype::kSmallInt:
        case adtype::kInteger:
        case adtype::kTinyInt:
        case adtype::kUnsignedTinyInt:
        case adtype::kBigInt:
            return true;
        default:
            return false;
    }
}

// A whole number for an integer column: as Int64 when it fits, so that the
// conversion keeps it beyond 32 bits where the column's type allows that (a
// SQLite INTEGER holds what it was given); otherwise the exact decimal, which
// the conversion refuses or rounds as for any other column.
Value NumberLiteralValue(const std::string& canonical, int adoType) {
    if (IsIntegerType(adoType) && canonical.find('.') == std::string::npos) {
        std::int64_t i = 0;
        const auto [end, ec] =
            std::from_chars(canonical.data(), canonical.data() + canonical.size(), i);
        if (ec == std::errc() && end == canonical.data() + canonical.size()) return Value::Int64(i);
    }
    return Value::Dec(Decimal{canonical});
}

// The nearest value of type F to a number literal, read at once so that it
// is rounded only once; nullopt beyond F's range.
template <class F>
std::optional<F> FloatingLiteral(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    F value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// An infinity or NaN in the text the value-to-text conversion shows it as
// ("INF", "-INF", "NAN"), letters in any case: the form a key query gives
// such a number, which no SQL number literal can be. nullopt for other texts.
std::optional<double> NonFiniteText(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    double value = 0;
    if (EqualIgnoringAsciiCase(text, "INF")) {
        value = std::numeric_limits<double>::infinity();
    } else if (EqualIgnoringAsciiCase(text, "NAN")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        return std::nullopt;
    }
    return negative ? -value : value;
}

Value ConvertLiteral(const Literal& literal, const FieldInfo& column) {
    const ColumnClass cls = Classify(column.type);
    switch (literal.kind) {
        case Literal::Kind::Number: {
            if (column.type == adtype::kDouble) {
                const auto d = FloatingLiteral<double>(literal.text);
                if (!d) Unconvertible(literal, column);
                return Value::Double(*d);
            }
            if (column.type == adtype::kSingle) {
                const auto f = FloatingLiteral<float>(literal.text);
                if (!f) Unconvertible(literal, column);
                return Value::Single(*f);
            }
            std::optional<std::string> canonical;
            if (ExponentAt(literal.text) == std::string_view::npos) {
                canonical = numtext::CanonicalDecimal(literal.text);
            } else if (const std::optional<std::string> plain = WithoutExponent(literal.text)) {
                canonical = numtext::CanonicalDecimal(*plain);
            }
            if (!canonical) Unconvertible(literal, column);
            switch (cls) {
                case ColumnClass::Text:
                    return Value::Text(literal.text);
                case ColumnClass::Boolean:
                    return Value::Boolean(*canonical != "0");
                case ColumnClass::Number:
                case ColumnClass::Other:
                    return ConvertTo(NumberLiteralValue(*canonical, column.type), column.type);
                default:
                    Unconvertible(literal, column);
            }
        }
        case Literal::Kind::Text:
            switch (cls) {
                case ColumnClass::Text:
                    return Value::Text(literal.text);
                case ColumnClass::Guid: {
                    std::optional<Guid> g = MakeGuid(literal.text);
                    if (!g) Unconvertible(literal, column);
                    return Value::Id(std::move(*g));
                }
                case ColumnClass::Date:
                    if (const std::optional<Date> iso = ParseIsoDate(literal.text))
                        return Value::When(*iso);
                    return FromText(literal.text, column.type);
                case ColumnClass::Number:
                    // Kept as read wherever a file holds one (SQLite keeps a
                    // real in any column), and compared by value.
                    if (const auto d = NonFiniteText(literal.text)) {
                        if (column.type == adtype::kSingle)
                            return Value::Single(static_cast<float>(*d));
                        return Value::Double(*d);
                    }
                    [[fallthrough]];
                default:
                    // The insertion writes an auto number as a text; beyond 32
                    // bits it is kept as for a number.
                    if (column.type == adtype::kInteger)
                        return ConvertTo(FromText(literal.text, adtype::kBigInt), column.type);
                    return FromText(literal.text, column.type);
            }
        case Literal::Kind::Date: {
            const std::optional<Date> d =
                HasDateLiteralForm(literal.text) ? DateLiteral(literal.text) : std::nullopt;
            if (!d) Unconvertible(literal, column);
            if (cls == ColumnClass::Date) return Value::When(*d);
            if (cls == ColumnClass::Text) return Value::Text(ToText(Value::When(*d)));
            Unconvertible(literal, column);
        }
    }
    Unconvertible(literal, column);
}

}  // namespace

Statement Parse(std::string_view text) {
    Statement s;
    Parser(text).Parse(s);
    return s;
}

void ParseInto(std::string_view text, Statement& out) {
    Parser(text).Parse(out);
}

Value LiteralValue(const Literal& literal, const FieldInfo& column) {
    try {
        return ConvertLiteral(literal, column);
    } catch (const DataError& e) {
        if (e.Number() != errc::kConversion) throw;
        Unconvertible(literal, column);
    }
}

Value ConditionValue(const Condition& condition, const FieldInfo& column) {
    if (condition.op == Condition::Op::Like) return Value::Text(condition.value.text);
    return LiteralValue(condition.value, column);
}

bool Meets(const Value& columnValue, Condition::Op op, const Value& literalValue) {
    if (columnValue.IsNull() || literalValue.IsNull()) return false;
    if (op == Condition::Op::Equal) return KeysEqual(columnValue, literalValue);
    std::string shown;
    if (columnValue.kind() != Value::Kind::Text) shown = ToText(columnValue);
    const std::string_view text =
        columnValue.kind() == Value::Kind::Text ? std::string_view(columnValue.AsText()) : shown;
    if (literalValue.kind() == Value::Kind::Text) return LikeMatch(text, literalValue.AsText());
    return LikeMatch(text, ToText(literalValue));
}

}  // namespace feldwerk::data::sql
