/*
 * Checks the form of literals, reads the token at the lexer's position and turns a mismatch into a
 * DataError that names a character. ReadToken leaves pos_ where it is, so a caller has to Consume
 * the token's end to move on, and an error function can read the same token again for its message.
 * The messages all come together in Fail, which converts a byte offset into a character count.
 * Among the free functions, IsNumberLiteral has to accept a text before WithoutExponent may
 * rewrite it.
 */
#include "data/sql/Lexer.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "data/values/DataError.h"

namespace feldwerk::data::sql {
namespace {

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
    // "5." and ".5" pass; an empty text, a lone sign and a lone "." end here without a digit and
    // are refused.
    return digit;
}

// The position of the exponent mark of a number literal, npos when it has none.
std::size_t ExponentAt(std::string_view s) {
    return s.find_first_of("eE");
}

// Beyond this exponent no column type holds a number but zero or infinity.
constexpr int kMaxExponent = 400;

}  // namespace

bool HasDateLiteralForm(std::string_view s) {
    constexpr std::string_view pattern = "00/00/0000 00:00:00";
    if (s.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '0' in the pattern stands for any digit, other characters must match exactly. Only the
        // form is tested: "99/99/9999 99:99:99" passes, so the calendar check is left to the
        // conversion.
        if (pattern[i] == '0' ? !IsDigit(s[i]) : s[i] != pattern[i]) return false;
    }
    return true;
}

bool IsNumberLiteral(std::string_view s) {
    const std::size_t e = ExponentAt(s);
    if (e == std::string_view::npos) return IsPlainDecimal(s);
    if (!IsPlainDecimal(s.substr(0, e))) return false;
    std::string_view exponent = s.substr(e + 1);
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
        exponent.remove_prefix(1);
    // all_of is true for an empty range, so without the emptiness test "1E" and "1E+" would count
    // as numbers.
    return !exponent.empty() &&
           std::all_of(exponent.begin(), exponent.end(), [](char c) { return IsDigit(c); });
}

std::optional<std::string> WithoutExponent(std::string_view s) {
    const std::size_t e = ExponentAt(s);
    if (e == std::string_view::npos) return std::string(s);
    std::string_view exponentText = s.substr(e + 1);
    // from_chars reads a minus but refuses a plus. Calling front() relies on the precondition that
    // at least one digit follows the mark.
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    const auto [end, ec] =
        std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // An exponent too long for int sets ec and ends here too. The limit also bounds how many zeros
    // are appended below; 400 itself is still accepted.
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
    // Where the decimal point falls within digits once the exponent has moved it. "1.5E+2" has
    // digits "15" and its point at 1, which gives 3.
    const long pointAt =
        static_cast<long>(point == std::string_view::npos ? mantissa.size() : point) + exponent;
    if (pointAt <= 0) {
        // "-2E-3" gives 1 - 3 = -2: two zeros go between "0." and the digit, making "-0.002".
        out.append("0.").append(static_cast<std::size_t>(-pointAt), '0').append(digits);
    } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
        // For "1.5E+2" the point belongs at 3 but there are two digits, so one zero is added:
        // "150". When both are equal nothing is added.
        out.append(digits).append(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        // The point falls inside the digits: "12.345E1" has digits "12345" and the point at 3,
        // giving "123.45".
        out.append(digits, 0, static_cast<std::size_t>(pointAt))
            .append(".")
            .append(digits, static_cast<std::size_t>(pointAt));
    }
    // Leading zeros of the mantissa stay, as in "0.05E1" -> "00.5", so the result is a plain
    // decimal but not yet a canonical one.
    return out;
}

// The whole token at the current position, whatever it is. Throws for a
// token that is malformed in itself (unclosed, a bad date or number).
Token Lexer::ReadToken() const {
    const std::size_t size = text_.size();
    const std::size_t p = pos_;
    Token t;
    t.begin = p;
    if (p >= size) {
        // The end token is empty, with begin and end both at the size of the statement.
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
        // Only a text can contain its own closing character, written twice; a name or date ends at
        // the first one found. The token's text keeps doubled quotes as written.
        const std::size_t e = c == '\'' ? ClosingQuote(text_, p) : text_.find(close, p + 1);
        if (e == std::string_view::npos) FailUnclosed(p, c);
        t.text = text_.substr(p + 1, e - p - 1);
        t.end = e + 1;
        t.kind = c == '[' ? Token::Kind::Name : c == '\'' ? Token::Kind::Text : Token::Kind::Date;
        if (t.kind == Token::Kind::Date && !HasDateLiteralForm(t.text)) FailDateForm(t);
    } else if (StartsNumber(p)) {
        // Letters and further points are taken into the run on purpose: "12abc" or "1.2.3" becomes
        // one invalid number instead of a valid number followed by a stray token.
        auto runEnd = [&](std::size_t e) {
            while (e < size && (IsWordPart(text_[e]) || text_[e] == '.')) ++e;
            return e;
        };
        std::size_t e = runEnd(p + 1);
        // The sign of an exponent, as in "1E+50", belongs to the number.
        if ((text_[e - 1] == 'E' || text_[e - 1] == 'e') && e + 1 < size &&
            (text_[e] == '+' || text_[e] == '-') && IsDigit(text_[e + 1])) {
            // In "1E+50" the first run stops at the plus, offset 2; the second starts behind the
            // sign and ends at 5. Without it the token would be "1E" and fail the check below.
            e = runEnd(e + 1);
        }
        t.kind = Token::Kind::Number;
        t.text = text_.substr(p, e - p);
        t.end = e;
        if (!IsNumberLiteral(t.text)) FailNumber(t);
    } else {
        t.kind = Token::Kind::Symbol;
        const char next = p + 1 < size ? text_[p + 1] : '\0';
        // The two-byte symbols are <>, <=, >=, != and --. Anything else is a token of one byte,
        // also at the end of the statement, where next is '\0'.
        const bool pair = (c == '<' && (next == '>' || next == '=')) ||
                          ((c == '>' || c == '!') && next == '=') || (c == '-' && next == '-');
        t.end = p + (pair ? 2 : 1);
        t.text = text_.substr(p, t.end - p);
    }
    return t;
}

// p must lie inside the text, since its byte is read unchecked. "-5", ".5" and "-.5" start a
// number; "-" and "." alone are symbols.
bool Lexer::StartsNumber(std::size_t p) const {
    auto digitAt = [&](std::size_t i) { return i < text_.size() && IsDigit(text_[i]); };
    if (text_[p] == '-' || text_[p] == '+') ++p;
    return digitAt(p) || (p < text_.size() && text_[p] == '.' && digitAt(p + 1));
}

// Characters are counted from 1, and UTF-8 continuation bytes (10xxxxxx) are skipped. In "Ä=" the
// equals sign is at byte offset 2 but is reported as character 2, not 3.
void Lexer::Fail(std::size_t at, const std::string& de, const std::string& en) const {
    std::size_t chars = 1;
    for (std::size_t i = 0; i < at && i < text_.size(); ++i)
        if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++chars;
    const std::string n = std::to_string(chars);
    throw DataError(errc::kSyntax, "Syntaxfehler bei Zeichen " + n + ": " + de +
                                       " / syntax error at character " + n + ": " + en);
}

void Lexer::Unexpected() const {
    const Token t = ReadToken();
    Fail(t.begin, "'" + Shown(t) + "' nicht erwartet", "'" + Shown(t) + "' not expected");
}

void Lexer::FailAfterEnd() const {
    const Token t = ReadToken();
    Fail(t.begin, "'" + Shown(t) + "' nach dem Ende der Anweisung nicht erwartet",
         "'" + Shown(t) + "' not expected after the end of the statement");
}

void Lexer::Expected(const std::string& de, const std::string& en) const {
    const Token t = ReadToken();
    if (t.kind == Token::Kind::End)
        Fail(t.begin, de + " erwartet, die Anweisung endet hier",
             en + " expected, the statement ends here");
    Fail(t.begin, de + " erwartet statt '" + Shown(t) + "'",
         en + " expected instead of '" + Shown(t) + "'");
}

void Lexer::ExpectedSymbol(char symbol) const {
    // The braces list three characters, so '(' becomes the text '(' with its quotes.
    const std::string s = {'\'', symbol, '\''};
    Expected(s, s);
}

void Lexer::ExpectedName(const char* whatDe, const char* whatEn) const {
    Expected(std::string(whatDe) + " in [ ]", std::string(whatEn) + " in [ ]");
}

void Lexer::FailEmpty(const char* whatDe, const char* whatEn) const {
    // TakeName calls this before consuming, so pos_ is still at the opening bracket.
    Fail(pos_, std::string(whatDe) + " ist leer", std::string(whatEn) + " is empty");
}

// The token opened at begin by open runs to the end of the statement.
void Lexer::FailUnclosed(std::size_t begin, char open) const {
    if (open == '[') Fail(begin, "Name ohne schließende ']'", "name without closing ']'");
    if (open == '\'') Fail(begin, "Text ohne schließendes Hochkomma", "text without closing quote");
    Fail(begin, "Datum ohne schließendes '#'", "date without closing '#'");
}

void Lexer::FailDateForm(const Token& t) const {
    Fail(t.begin, "Datum '" + Shown(t) + "' nicht in der Form #MM/DD/YYYY HH:MM:SS#",
         "date '" + Shown(t) + "' not in the form #MM/DD/YYYY HH:MM:SS#");
}

void Lexer::FailNumber(const Token& t) const {
    Fail(t.begin, "ungültige Zahl '" + Shown(t) + "'", "invalid number '" + Shown(t) + "'");
}

// The token as written, shortened to a readable excerpt.
std::string Lexer::Shown(const Token& t) const {
    constexpr std::size_t kMaxChars = 30;
    // Cut from the statement by offsets instead of taken from t.text, so that brackets, quotes and
    // # signs appear in the message.
    std::string_view s = text_.substr(t.begin, t.end - t.begin);
    std::size_t chars = 0, i = 0;
    for (; i < s.size(); ++i) {
        // Only the first byte of a character is counted, and the loop stops in front of the 31st
        // character. The cut therefore does not split a UTF-8 sequence, and a token of exactly 30
        // characters is shown whole.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == kMaxChars) break;
    }
    return i < s.size() ? std::string(s.substr(0, i)) + "..." : std::string(s);
}

}  // namespace feldwerk::data::sql
