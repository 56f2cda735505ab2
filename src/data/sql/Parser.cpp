/*
 * Parses one statement, a bracketed table name, a SELECT or an INSERT, into a Statement the caller
 * supplies. Parse picks the form by the first token and hands over to ParseSelect or ParseInsert,
 * which use ParseCondition and ParseLiteral; all of them consume from the one lexer in_, strictly
 * forward. List elements come from Refill, which recycles those of an earlier statement and trims
 * the rest only after the whole text was accepted. After an exception the Statement can thus hold
 * a mix of old and new content and must not be used.
 */
#include "data/sql/Parser.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "data/sql/Lexer.h"
#include "data/values/DataError.h"
#include "data/values/TextMatch.h"

namespace feldwerk::data::sql {
namespace {

// Room for the conditions of a compound key without growing.
constexpr std::size_t kUsualConditions = 4;

// Copies a token's text into the room a string holds already.
void Store(std::string& to, std::string_view from) {
    to.clear();
    to.append(from);
}

// Stores a literal's text with each doubled quote made one.
void StoreQuoted(std::string& to, std::string_view from) {
    to.clear();
    // For "it''s" the pair is found at 2: "it'" is appended, four bytes are dropped and "s"
    // remains for the last append. Working in pairs from the left turns four quotes into two.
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
    // The element may still hold an earlier statement's content, so the caller has to set all of
    // its members. The reference is good until the following Next, which can make the vector grow
    // and move its elements.
    T& Next() {
        if (used_ == v_.size()) v_.emplace_back();
        return v_[used_++];
    }
    std::size_t Count() const { return used_; }
    void Finish() {
        // With three elements left over and one used, the last two go. If Next was not called at
        // all, the vector becomes empty.
        if (used_ < v_.size()) v_.erase(v_.begin() + static_cast<std::ptrdiff_t>(used_), v_.end());
    }

  private:
    std::vector<T>& v_;
    std::size_t used_ = 0;
};

// The grammar of the statement forms, over the lexer.
class Parser {
  public:
    // The lexer keeps a view, so the text has to outlive the parser.
    explicit Parser(std::string_view text) : in_(text) {}

    // Sets every member of s; see ParseInto.
    void Parse(Statement& s) {
        // All three lists are wrapped whatever the form, so that the Finish calls empty those it
        // does not use: a SELECT leaves no columns or values of an earlier INSERT.
        Refill where(s.where);
        Refill columns(s.columns);
        Refill values(s.values);
        // Preset for the bare "[table]" form, which reads the whole table without conditions; the
        // other two forms set the kind themselves.
        s.kind = Statement::Kind::Select;
        s.countAlias.clear();
        if (in_.Peek() == '[') {
            Store(s.table, in_.TakeName("Tabellenname", "table name"));
        } else if (in_.AcceptWord(kSelect)) {
            ParseSelect(s, where);
        } else if (in_.AcceptWord(kInsert)) {
            ParseInsert(s, columns, values);
        } else {
            in_.Expected("SELECT, INSERT oder [Tabelle]", "SELECT, INSERT or [table]");
        }
        // Blanks may follow the semicolon, but a second statement or another semicolon may not.
        if (in_.AcceptSymbol(';') && !in_.AtEnd()) in_.FailAfterEnd();
        // Reached with text left over when no semicolon came, for example a surplus ')' behind a
        // condition.
        if (!in_.AtEnd()) in_.Unexpected();
        where.Finish();
        // Trimming waits until the end because Finish counts the elements that were handed out,
        // which is known only once parsing is complete.
        columns.Finish();
        values.Finish();
    }

  private:
    void ParseSelect(Statement& s, Refill<Condition>& where) {
        if (in_.AcceptSymbol('*')) {
            s.kind = Statement::Kind::Select;
        } else if (in_.AcceptWord(kCount)) {
            in_.ExpectSymbol('(');
            in_.ExpectSymbol('*');
            in_.ExpectSymbol(')');
            s.kind = Statement::Kind::Count;
            if (in_.AcceptWord(kAs)) {
                // An empty alias leaves the column unnamed rather than failing the count.
                Store(s.countAlias,
                      in_.TakeName("Spaltenname", "column name", /*mayBeEmpty=*/true));
            }
        } else {
            in_.Expected("* oder COUNT(*)", "* or COUNT(*)");
        }
        in_.ExpectWord(kFrom);
        Store(s.table, in_.TakeName("Tabellenname", "table name"));
        if (in_.AcceptWord(kWhere)) {
            // Has to come before the first Next, so that the usual number of conditions causes no
            // reallocation.
            if (s.where.capacity() < kUsualConditions) s.where.reserve(kUsualConditions);
            ParseCondition(where.Next());
            while (in_.AcceptWord(kAnd)) ParseCondition(where.Next());
        }
    }

    void ParseInsert(Statement& s, Refill<std::string>& columns, Refill<Literal>& values) {
        s.kind = Statement::Kind::Insert;
        in_.ExpectWord(kInto);
        Store(s.table, in_.TakeName("Tabellenname", "table name"));
        in_.ExpectSymbol('(');
        // Column names are compared case-folded, so [Name] and [NAME] count as the same field. The
        // search is linear over the names read so far.
        std::vector<std::string> folded;  // the names so far, as compared
        for (;;) {
            // Noted before TakeName moves on, so that an error about a repeated name points at its
            // second mention.
            const std::size_t at = in_.Pos();
            std::string& column = columns.Next();
            Store(column, in_.TakeName("Feldname", "field name"));
            std::string key = CaseFold(column);
            if (std::find(folded.begin(), folded.end(), key) != folded.end()) FailTwice(at, column);
            folded.push_back(std::move(key));
            // After a comma the loop demands another name, so an empty list and a trailing comma
            // both fail in TakeName.
            if (!in_.AcceptSymbol(',')) break;
        }
        in_.ExpectSymbol(')');
        in_.ExpectWord(kValues);
        in_.ExpectSymbol('(');
        for (;;) {
            ParseLiteral(values.Next(), /*inCondition=*/false);
            if (!in_.AcceptSymbol(',')) break;
        }
        // Compared before the closing parenthesis is read, so the message points at the token
        // after the last value. A decimal comma shows up here too: 12,5 is read as two values, one
        // more than intended.
        if (values.Count() != columns.Count()) FailValueCount(columns.Count(), values.Count());
        in_.ExpectSymbol(')');
    }

    // [name] op literal, the whole and the name alone each in any number of
    // balanced parentheses.
    void ParseCondition(Condition& c) {
        // In "(([A])=1)" two parentheses are opened, one is closed after the name and the other is
        // due after the literal. No more are taken after the name than were opened.
        std::size_t open = 0;
        while (in_.AcceptSymbol('(')) ++open;
        Store(c.column, in_.TakeName("Feldname", "field name"));
        std::size_t closed = 0;
        while (closed < open && in_.AcceptSymbol(')')) ++closed;
        if (in_.AcceptSymbol('=')) {
            c.op = Condition::Op::Equal;
        } else if (in_.AcceptWord(kLike)) {
            c.op = Condition::Op::Like;
        } else {
            FailOperatorExpected();
        }
        // ParseLiteral moves past the literal, so its start is kept for the LIKE error.
        const std::size_t at = in_.Pos();
        ParseLiteral(c.value, /*inCondition=*/true);
        if (c.op == Condition::Op::Like && c.value.kind != Literal::Kind::Text) FailLikeText(at);
        // Parentheses still open are required here, unlike the optional ones after the name.
        for (; closed < open; ++closed) in_.ExpectSymbol(')');
    }

    // Sets both the kind and the text of l, which may be a recycled element. A date is accepted in
    // a condition but refused among the values of an INSERT.
    void ParseLiteral(Literal& l, bool inCondition) {
        if (in_.Peek() == '\'') {
            // The opening quote already tells the kind, so the literal is scanned directly without
            // building a token. Its text still has doubled quotes, which StoreQuoted reduces.
            const std::size_t close = ClosingQuote(in_.Text(), in_.Pos());
            if (close == std::string_view::npos) in_.FailUnclosed(in_.Pos(), '\'');
            l.kind = Literal::Kind::Text;
            StoreQuoted(l.text, in_.Text().substr(in_.Pos() + 1, close - in_.Pos() - 1));
            in_.Consume(close + 1);
            return;
        }
        // Reading does not move the lexer, so the Expected calls below describe this same token;
        // Consume at the end steps over it.
        const Token t = in_.ReadToken();
        switch (t.kind) {
            case Token::Kind::Number:
                l.kind = Literal::Kind::Number;
                break;
            case Token::Kind::Date:
                if (!inCondition)
                    in_.Expected("Text in '...' oder Zahl", "text in '...' or number");
                l.kind = Literal::Kind::Date;
                break;
            // Words, names, symbols and the end of the statement arrive here; texts were handled
            // above.
            default:
                if (inCondition)
                    in_.Expected("Wert ('Text', Zahl oder #Datum#)",
                                 "value ('text', number or #date#)");
                in_.Expected("Text in '...' oder Zahl", "text in '...' or number");
        }
        Store(l.text, t.text);
        // "12,5": a German decimal comma inside a condition.
        if (inCondition && t.kind == Token::Kind::Number && t.end + 1 < in_.Text().size() &&
            in_.Text()[t.end] == ',' && IsDigit(in_.Text()[t.end + 1]))
            FailDecimalComma(t);
        in_.Consume(t.end);
    }

    // ----- errors of the grammar; see Lexer's.

    // Neither "=" nor LIKE after a field name.
    [[noreturn, gnu::cold, gnu::noinline]] void FailOperatorExpected() const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailLikeText(std::size_t at) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailTwice(std::size_t at,
                                                          const std::string& column) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailValueCount(std::size_t columns,
                                                               std::size_t values) const;
    // number is followed by a comma and digits.
    [[noreturn, gnu::cold, gnu::noinline]] void FailDecimalComma(const Token& number) const;

    Lexer in_;
};

// Neither "=" nor LIKE after a field name.
void Parser::FailOperatorExpected() const {
    const Token t = in_.ReadToken();
    const std::string_view op = t.text;
    // A known but unsupported comparison gets a message of its own. Anything else, such as the 5
    // in "[A] 5", is reported as a missing operator.
    const bool comparison =
        t.kind == Token::Kind::Symbol &&
        (op == "<" || op == ">" || op == "<>" || op == "<=" || op == ">=" || op == "!=");
    if (!comparison) in_.Expected("= oder LIKE", "= or LIKE");
    in_.Fail(t.begin, "Operator '" + std::string(op) + "' nicht unterstützt, nur = und LIKE",
             "operator '" + std::string(op) + "' not supported, only = and LIKE");
}

// The literal is already consumed, so the token read here is the one after it. It is read only for
// the error it throws if it is malformed, which then takes the place of this one.
void Parser::FailLikeText(std::size_t at) const {
    (void)in_.ReadToken();
    in_.Fail(at, "LIKE verlangt einen Text in '...'", "LIKE needs a text in '...'");
}

void Parser::FailTwice(std::size_t at, const std::string& column) const {
    (void)in_.ReadToken();
    in_.Fail(at, "Feld [" + column + "] doppelt genannt", "field [" + column + "] named twice");
}

void Parser::FailValueCount(std::size_t columns, std::size_t values) const {
    // Supplies the position, and throws its own error first if the token is malformed.
    const Token t = in_.ReadToken();
    const std::string c = std::to_string(columns);
    const std::string v = std::to_string(values);
    in_.Fail(t.begin, c + " Felder, aber " + v + " Werte", c + " fields but " + v + " values");
}

// number is followed by a comma and digits.
void Parser::FailDecimalComma(const Token& number) const {
    // Starts behind the comma: in "12,5" the number ends at 2, the digits run from 3 to 4, and the
    // message shows all of "12,5".
    std::size_t e = number.end + 1;
    while (e < in_.Text().size() && IsDigit(in_.Text()[e])) ++e;
    const std::string shown(in_.Text().substr(number.begin, e - number.begin));
    in_.Fail(number.begin, "Zahl '" + shown + "' mit Dezimalkomma; SQL verlangt einen Dezimalpunkt",
             "number '" + shown + "' with a decimal comma; SQL needs a decimal point");
}

}  // namespace

// The parser lives for this one call. What it stores in out are copies, so the text may go away
// afterwards, and passing the same out again reuses its memory.
void ParseInto(std::string_view text, Statement& out) {
    Parser(text).Parse(out);
}

}  // namespace feldwerk::data::sql
