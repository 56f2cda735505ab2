/*
 * Converts the literals of a statement to the type of the column they meet and tests column values
 * against them. LiteralValue wraps ConvertLiteral, which chooses a path by the literal's kind and
 * the column's class, and gives conversion failures one message naming value, type and field. For
 * a condition, ConditionValue prepares the right-hand side, and Meets then compares a column value
 * with that result. Nothing is kept between calls, so a prepared value can be tested against many
 * column values.
 */
#include "data/sql/LiteralValue.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "data/sql/Lexer.h"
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

// Groups of column types that accept the same kinds of literal. Other does not mean refused: its
// numbers and texts still go to the general conversion.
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

// The delimiters are put back around a text or date so that the message tells '5' from 5. Doubled
// quotes were already reduced by the parser and are shown single.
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

// Requires HasDateLiteralForm: the offsets are fixed and the from_chars results go unchecked. For
// "12/31/2024 08:05:00" the month is read at 0, the day at 3, the year at 6 and the hour at 11.
// Whether such a date exists is decided by DateFromCivil.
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
        // 9223372036854775807 is the largest value to return here; one more sets ec and goes on as
        // a decimal.
        if (ec == std::errc() && end == canonical.data() + canonical.size()) return Value::Int64(i);
    }
    return Value::Dec(Decimal{canonical});
}

// The nearest value of type F to a number literal, read at once so that it
// is rounded only once; nullopt beyond F's range.
template <class F>
std::optional<F> FloatingLiteral(std::string_view text) {
    // from_chars does not accept a leading plus, which a number literal may have.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    F value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The range is that of F: "1E+50" is a value for double and nullopt for float.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// An infinity or NaN in the text the value-to-text conversion shows it as
// ("INF", "-INF", "NAN"), letters in any case: the form a key query gives
// such a number, which no SQL number literal can be. nullopt for other texts.
std::optional<double> NonFiniteText(std::string_view text) {
    // Only a minus is taken off, so "+INF" is not recognised, while "-nan" is.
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

// The outer switch goes by the literal's kind, the inner ones by the column's class. Unconvertible
// does not return, so a branch ending in it needs no break.
Value ConvertLiteral(const Literal& literal, const FieldInfo& column) {
    const ColumnClass cls = Classify(column.type);
    switch (literal.kind) {
        case Literal::Kind::Number: {
            // The two floating types leave before the decimal path, so their text is parsed as
            // written and the exponent limit of WithoutExponent does not apply to them.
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
            // Stays empty when the exponent is too large or the text is no decimal, so the one
            // test below covers both.
            std::optional<std::string> canonical;
            if (literal.text.find_first_of("eE") == std::string::npos) {  // no exponent
                canonical = numtext::CanonicalDecimal(literal.text);
            } else if (const std::optional<std::string> plain = WithoutExponent(literal.text)) {
                canonical = numtext::CanonicalDecimal(*plain);
            }
            if (!canonical) Unconvertible(literal, column);
            switch (cls) {
                case ColumnClass::Text:
                    // The text is kept as written: 1.50 stays "1.50". The canonical form served
                    // only as a check, which means that 1E+500 is refused for a text column as
                    // well.
                    return Value::Text(literal.text);
                case ColumnClass::Boolean:
                    // Any number but zero is true, -1 and 0.5 included. The comparison relies on
                    // the canonical form having "0" as its one spelling of zero.
                    return Value::Boolean(*canonical != "0");
                case ColumnClass::Number:
                case ColumnClass::Other:
                    return ConvertTo(NumberLiteralValue(*canonical, column.type), column.type);
                // Date, GUID and binary columns take no number.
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
                    // The ISO form is tried first; other spellings are left to the general text
                    // conversion.
                    if (const std::optional<Date> iso = ParseIsoDate(literal.text))
                        return Value::When(*iso);
                    return FromText(literal.text, column.type);
                case ColumnClass::Number:
                    // Kept as read wherever a file holds one (SQLite keeps a
                    // real in any column), and compared by value.
                    if (const auto d = NonFiniteText(literal.text)) {
                        // The value stays floating even for an integer or decimal column, so the
                        // result's kind can differ from the column's type.
                        if (column.type == adtype::kSingle)
                            return Value::Single(static_cast<float>(*d));
                        return Value::Double(*d);
                    }
                    // Ordinary number texts such as '12' share the conversion of the remaining
                    // classes.
                    [[fallthrough]];
                default:
                    // The insertion writes an auto number as a text; beyond 32
                    // bits it is kept as for a number.
                    if (column.type == adtype::kInteger)
                        return ConvertTo(FromText(literal.text, adtype::kBigInt), column.type);
                    return FromText(literal.text, column.type);
            }
        case Literal::Kind::Date: {
            // The form has to be checked before DateLiteral reads at its fixed offsets. A wrong
            // form and an impossible date both end as nullopt.
            const std::optional<Date> d =
                HasDateLiteralForm(literal.text) ? DateLiteral(literal.text) : std::nullopt;
            if (!d) Unconvertible(literal, column);
            if (cls == ColumnClass::Date) return Value::When(*d);
            // A text column receives the date as ToText writes it, not in the month-first notation
            // of the literal.
            if (cls == ColumnClass::Text) return Value::Text(ToText(Value::When(*d)));
            Unconvertible(literal, column);
        }
    }
    Unconvertible(literal, column);
}

}  // namespace

// Conversion errors raised deeper down know neither the literal nor the field, so they are
// replaced by the message of Unconvertible. One that ConvertLiteral raised that way itself is
// simply built again with the same words.
Value LiteralValue(const Literal& literal, const FieldInfo& column) {
    try {
        return ConvertLiteral(literal, column);
    } catch (const DataError& e) {
        // Errors with any other number pass through unchanged.
        if (e.Number() != errc::kConversion) throw;
        Unconvertible(literal, column);
    }
}

Value ConditionValue(const Condition& condition, const FieldInfo& column) {
    // The column's type is left out of account, so a pattern that is no valid number can still be
    // used on a number column.
    if (condition.op == Condition::Op::Like) return Value::Text(condition.value.text);
    return LiteralValue(condition.value, column);
}

bool Meets(const Value& columnValue, Condition::Op op, const Value& literalValue) {
    // Comes before both operators, so Null does not even equal Null.
    if (columnValue.IsNull() || literalValue.IsNull()) return false;
    if (op == Condition::Op::Equal) return KeysEqual(columnValue, literalValue);
    // Owns the converted text that the view below may point into, so it has to be declared first
    // and outlive the match. A text value is viewed in place without a copy.
    std::string shown;
    if (columnValue.kind() != Value::Kind::Text) shown = ToText(columnValue);
    const std::string_view text =
        columnValue.kind() == Value::Kind::Text ? std::string_view(columnValue.AsText()) : shown;
    if (literalValue.kind() == Value::Kind::Text) return LikeMatch(text, literalValue.AsText());
    // A right-hand side that is not a text is matched by its text form.
    return LikeMatch(text, ToText(literalValue));
}

}  // namespace feldwerk::data::sql
