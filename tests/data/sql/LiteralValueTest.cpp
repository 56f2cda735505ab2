/*
 * Checks two steps of evaluating a condition: turning a parsed literal into a value of the
 * column's type, and deciding whether a stored value meets the converted one. Conversion cases run
 * through one of two parameterised tests, one expecting an exact kind and value, the other
 * expecting an error that names the field. Equality is then checked by three routes that have to
 * agree, namely building a key for both sides, comparing in place, and evaluating the equal
 * operator. The date test near the end joins both halves by writing a stored date as a literal,
 * converting it and matching it against the original. Pattern matching comes last and works on the
 * column's text form.
 */
#include "data/sql/LiteralValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "StatementCases.h"
#include "TestNames.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/EqualityKey.h"
#include "data/values/ValueText.h"

namespace feldwerk::data::sql {
namespace {

using namespace cases;
using testnames::Plain;

// 01.02.2004 as an OLE date.
constexpr double kFeb1st2004 = 38018.0;

// One literal, the column type it is converted to, and the value that must come out. The same
// characters can appear under different literal kinds and column types, so a case is only defined
// by all three parts together.
struct LiteralCase {
    // A constructor, not an aggregate: GCC 12 warns falsely about the
    // aggregate's members when it optimises these lists.
    LiteralCase(Literal l, int type, Value v)
        : literal(std::move(l)), columnType(type), expected(std::move(v)) {}
    Literal literal;
    int columnType;
    // Both kind and content count here. With an integer column 2147483647 has to give an Int32,
    // while 2147483648, one more, has to give an Int64.
    Value expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as the type it prints.
void PrintTo(const LiteralCase& c, std::ostream* os) {
    *os << Plain(c.literal.text) << " as " << c.columnType;
}

// Adds nothing to the base; it exists as the name that ties the test body to the value lists
// instantiated for it below. A new list only has to name this class to run through the same body.
class LiteralConverts : public testing::TestWithParam<LiteralCase> {};

// Compares kinds before contents, and does so with an ASSERT so that the test ends there on a
// mismatch. The date branch looks only at the kind of the result, and reading the expected value
// as a date is justified by that earlier check.
TEST_P(LiteralConverts, ToTheColumnsType) {
    const LiteralCase& c = GetParam();
    const Value got = LiteralValue(c.literal, FieldInfo{"f", c.columnType});
    ASSERT_EQ(got.kind(), c.expected.kind()) << c.literal.text;
    if (got.kind() == Value::Kind::Date) {
        // A date is a floating count of days, so a time of day is a fraction that may not be
        // exact. The tolerance of 1e-9 days is about 86 microseconds, far below the second that
        // the literals can express.
        EXPECT_NEAR(got.AsDate().days, c.expected.AsDate().days, 1e-9) << c.literal.text;
    } else {
        EXPECT_EQ(got, c.expected) << c.literal.text;
    }
}

// Money is given as a whole number of ten-thousandths, so 0.1 becomes 1000. An exact decimal loses
// its trailing zeros, 3.0 becoming "3". For a boolean column zero is false, and both -1 and 5 are
// true. A text column takes the digits as they were written.
INSTANTIATE_TEST_SUITE_P(
    Numbers, LiteralConverts,
    testing::Values(LiteralCase{{LK::Number, "4711"}, adtype::kInteger, Value::Int32(4711)},
                    LiteralCase{{LK::Number, "-12.5"}, adtype::kDouble, Value::Double(-12.5)},
                    LiteralCase{{LK::Number, "0.1"}, adtype::kCurrency, Value::Money({1000})},
                    LiteralCase{{LK::Number, "3.0"}, adtype::kNumeric, Value::Dec({"3"})},
                    LiteralCase{{LK::Number, "-1"}, adtype::kBoolean, Value::Boolean(true)},
                    LiteralCase{{LK::Number, "0"}, adtype::kBoolean, Value::Boolean(false)},
                    LiteralCase{{LK::Number, "5"}, adtype::kBoolean, Value::Boolean(true)},
                    LiteralCase{{LK::Number, "4711"}, adtype::kVarWChar, Value::Text("4711")}));

// An INTEGER column of SQLite keeps whole numbers beyond 32 bits as it was
// given them; a literal meeting such a column keeps them too. The text form
// is the one the insertion writes an auto number in.
INSTANTIATE_TEST_SUITE_P(
    WideIntegers, LiteralConverts,
    testing::Values(
        LiteralCase{{LK::Number, "2147483647"}, adtype::kInteger, Value::Int32(2147483647)},
        LiteralCase{{LK::Number, "2147483648"}, adtype::kInteger, Value::Int64(2147483648)},
        LiteralCase{{LK::Number, "-2147483649"}, adtype::kInteger, Value::Int64(-2147483649)},
        LiteralCase{{LK::Number, "4294967296"}, adtype::kInteger, Value::Int64(4294967296)},
        LiteralCase{{LK::Number, "1700000000000"}, adtype::kInteger, Value::Int64(1700000000000)},
        LiteralCase{{LK::Number, "9223372036854775807"},
                    adtype::kInteger,
                    Value::Int64(std::numeric_limits<std::int64_t>::max())},
        LiteralCase{{LK::Number, "-9223372036854775808"},
                    adtype::kInteger,
                    Value::Int64(std::numeric_limits<std::int64_t>::min())},
        LiteralCase{{LK::Number, "-9223372036854775808"},
                    adtype::kBigInt,
                    Value::Int64(std::numeric_limits<std::int64_t>::min())},
        LiteralCase{{LK::Text, "1700000000000"}, adtype::kInteger, Value::Int64(1700000000000)},
        LiteralCase{{LK::Text, "-2147483649"}, adtype::kInteger, Value::Int64(-2147483649)},
        LiteralCase{{LK::Text, "2147483648"}, adtype::kBigInt, Value::Int64(2147483648)}));

// A number literal reads as the nearest value of the column's type, its
// exponent written out exactly for the exact types.
INSTANTIATE_TEST_SUITE_P(
    Exponents, LiteralConverts,
    testing::Values(
        LiteralCase{{LK::Number, "1E+50"}, adtype::kDouble, Value::Double(1e50)},
        LiteralCase{{LK::Number, "-1E-50"}, adtype::kDouble, Value::Double(-1e-50)},
        LiteralCase{{LK::Number, "1E+200"}, adtype::kDouble, Value::Double(1e200)},
        LiteralCase{{LK::Number, "5E-324"}, adtype::kDouble, Value::Double(5e-324)},
        LiteralCase{{LK::Number, "1.7976931348623157E+308"},
                    adtype::kDouble,
                    Value::Double(std::numeric_limits<double>::max())},
        LiteralCase{{LK::Number, "+2.5e3"}, adtype::kDouble, Value::Double(2500)},
        LiteralCase{{LK::Number, "3.4028235E+38"},
                    adtype::kSingle,
                    Value::Single(std::numeric_limits<float>::max())},
        LiteralCase{{LK::Number, "1E-45"},
                    adtype::kSingle,
                    Value::Single(std::numeric_limits<float>::denorm_min())},
        LiteralCase{{LK::Number, "1E+3"}, adtype::kInteger, Value::Int32(1000)},
        LiteralCase{{LK::Number, "1.7E+12"}, adtype::kInteger, Value::Int64(1700000000000)},
        LiteralCase{{LK::Number, "1.5E+2"}, adtype::kNumeric, Value::Dec({"150"})},
        LiteralCase{{LK::Number, "-1.25E-5"}, adtype::kNumeric, Value::Dec({"-0.0000125"})},
        LiteralCase{{LK::Number, "2.5E-3"}, adtype::kCurrency, Value::Money({25})},
        LiteralCase{{LK::Number, "0E+9"}, adtype::kBoolean, Value::Boolean(false)},
        LiteralCase{{LK::Number, "1E+50"}, adtype::kVarChar, Value::Text("1E+50")}));

// Infinities, which no SQL number can write, come as the text they show as.
INSTANTIATE_TEST_SUITE_P(
    Infinities, LiteralConverts,
    testing::Values(LiteralCase{{LK::Text, "INF"},
                                adtype::kDouble,
                                Value::Double(std::numeric_limits<double>::infinity())},
                    LiteralCase{{LK::Text, "-INF"},
                                adtype::kDouble,
                                Value::Double(-std::numeric_limits<double>::infinity())},
                    LiteralCase{{LK::Text, "inf"},
                                adtype::kSingle,
                                Value::Single(std::numeric_limits<float>::infinity())},
                    LiteralCase{{LK::Text, "-INF"},
                                adtype::kNumeric,
                                Value::Double(-std::numeric_limits<double>::infinity())},
                    LiteralCase{{LK::Text, "INF"}, adtype::kVarChar, Value::Text("INF")}));

// Text is read by German conventions: the comma in "12,5" is the decimal separator, "Wahr" and
// "falsch" are the truth words whatever their case, and "01.02.2004" puts the day first. The ISO
// form with a time is accepted too, noon adding 0.5 to the day. An identifier comes out in upper
// case. For a character column an empty text and a percent sign are ordinary content and stay
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, LiteralConverts,
    testing::Values(LiteralCase{{LK::Text, "O%Neil"}, adtype::kVarChar, Value::Text("O%Neil")},
                    LiteralCase{{LK::Text, ""}, adtype::kChar, Value::Text("")},
                    LiteralCase{{LK::Text, "4711"}, adtype::kInteger, Value::Int32(4711)},
                    LiteralCase{{LK::Text, "12,5"}, adtype::kDouble, Value::Double(12.5)},
                    LiteralCase{{LK::Text, "Wahr"}, adtype::kBoolean, Value::Boolean(true)},
                    LiteralCase{{LK::Text, "falsch"}, adtype::kBoolean, Value::Boolean(false)},
                    LiteralCase{
                        {LK::Text, "01.02.2004"}, adtype::kDBTimeStamp, Value::When({kFeb1st2004})},
                    LiteralCase{{LK::Text, "2004-02-01 12:00:00"},
                                adtype::kDBTimeStamp,
                                Value::When({kFeb1st2004 + 0.5})},
                    LiteralCase{{LK::Text, "{0a1b2c3d-0000-1111-2222-33334444aaaa}"},
                                adtype::kGuid,
                                Value::Id({"{0A1B2C3D-0000-1111-2222-33334444AAAA}"})}));

// A date literal puts the month first, so "02/01/2004" is 1 February, the same day that the text
// "01.02.2004" means above. 18:00 adds 18/24 = 0.75 to the day. Converted for a text column, the
// date turns into the day-first form with dots, and a time of midnight is left out.
INSTANTIATE_TEST_SUITE_P(Dates, LiteralConverts,
                         testing::Values(LiteralCase{{LK::Date, "02/01/2004 00:00:00"},
                                                     adtype::kDBTimeStamp,
                                                     Value::When({kFeb1st2004})},
                                         LiteralCase{{LK::Date, "02/01/2004 18:00:00"},
                                                     adtype::kDBTimeStamp,
                                                     Value::When({kFeb1st2004 + 0.75})},
                                         LiteralCase{{LK::Date, "02/01/2004 00:00:00"},
                                                     adtype::kVarChar,
                                                     Value::Text("01.02.2004")}));

// Needs no expected value, because each of these cases must end in the same error number.
struct UnconvertibleCase {
    Literal literal;
    int columnType;
};

void PrintTo(const UnconvertibleCase& c, std::ostream* os) {
    *os << Plain(c.literal.text) << " as " << c.columnType;
}

class LiteralRefuses : public testing::TestWithParam<UnconvertibleCase> {};

// The field name contains a space on purpose of the check: the description must carry it whole and
// in square brackets, which a bare word would test less strictly.
TEST_P(LiteralRefuses, With3421NamingTheField) {
    const UnconvertibleCase& c = GetParam();
    try {
        (void)LiteralValue(c.literal, FieldInfo{"Feld X", c.columnType});
        // Reached only when the conversion returned instead of throwing. FAIL records the failure
        // and returns from the test body, so the handler below is not involved. An exception of
        // another type is not caught here and is reported by GoogleTest as a failure of its own.
        FAIL() << "converted: " << c.literal.text;
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kConversion) << c.literal.text;
        EXPECT_NE(e.Description().find("[Feld X]"), std::string::npos) << e.Description();
    }
}

// Many cases sit just outside a range: 32768 is one above the 16-bit maximum, 9223372036854775808
// one above the 64-bit one, and 1E+39 lies above the largest float of about 3.4E+38. An integer
// column may widen to 64 bits, but a small one may not, hence the refusal of 2147483648 there. A
// fraction is refused rather than rounded, also when written with an exponent as in 1.5E+0. Dates
// have to exist in the calendar, so 30 and 31 February, month 13 and hour 24 fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralRefuses,
    testing::Values(UnconvertibleCase{{LK::Number, "12.5"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Number, "300"}, adtype::kUnsignedTinyInt},
                    UnconvertibleCase{{LK::Number, "32768"}, adtype::kSmallInt},
                    UnconvertibleCase{{LK::Number, "1E+400"}, adtype::kDouble},
                    UnconvertibleCase{{LK::Number, "1E+39"}, adtype::kSingle},
                    UnconvertibleCase{{LK::Number, "1E+99999"}, adtype::kNumeric},
                    UnconvertibleCase{{LK::Number, "1E+19"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Number, "1.5E+0"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Text, "unendlich"}, adtype::kDouble},
                    UnconvertibleCase{{LK::Text, "INF"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Number, "9223372036854775808"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Number, "-9223372036854775809"}, adtype::kBigInt},
                    UnconvertibleCase{{LK::Text, "9223372036854775808"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Text, "2147483648"}, adtype::kSmallInt},
                    UnconvertibleCase{{LK::Number, "5"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Number, "5"}, adtype::kGuid},
                    UnconvertibleCase{{LK::Text, "abc"}, adtype::kInteger},
                    UnconvertibleCase{{LK::Text, ""}, adtype::kDouble},
                    UnconvertibleCase{{LK::Text, "Vielleicht"}, adtype::kBoolean},
                    UnconvertibleCase{{LK::Text, "31.02.2004"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Text, "kein Schlüssel"}, adtype::kGuid},
                    UnconvertibleCase{{LK::Date, "02/30/2004 00:00:00"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Date, "13/01/2004 00:00:00"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Date, "02/01/2004 24:00:00"}, adtype::kDBTimeStamp},
                    UnconvertibleCase{{LK::Date, "02/01/2004 00:00:00"}, adtype::kInteger}));

// A pattern such as "47%" is no number, so converting it to the integer column's type would be
// refused. ConditionValue therefore has to look at the operator first: for Like the text is passed
// on as it is, while for an equality the 47 becomes an Int32. The last line shows that the kept
// pattern then matches the number 4711 through its text.
TEST(ConditionValueTest, LikeKeepsThePatternWhateverTheColumn) {
    const FieldInfo number{"n", adtype::kInteger};
    EXPECT_EQ(ConditionValue(Like("n", "47%"), number), Value::Text("47%"));
    EXPECT_EQ(ConditionValue(Eq("n", LK::Number, "47"), number), Value::Int32(47));
    EXPECT_TRUE(Meets(Value::Int32(4711), Op::Like, ConditionValue(Like("n", "47%"), number)));
}

// ---------------------------------------------------------------------------
struct EqualityCase {
    Value a, b;
    // Holds for both directions and for all three ways of comparing, so one entry pins down keys,
    // in-place comparison and operator at once.
    bool equal;
};

// The kinds are printed beside the keys because equal values of different kinds share a key: Int32
// 3 and Double 3.0 could not be told apart by the key alone.
void PrintTo(const EqualityCase& c, std::ostream* os) {
    *os << "kind " << static_cast<int>(c.a.kind()) << " " << Plain(EqualityKey(c.a)) << " vs kind "
        << static_cast<int>(c.b.kind()) << " " << Plain(EqualityKey(c.b));
}

// Two parameterised tests use this class, so each list instantiated for it runs through both: the
// one on built keys and the equal operator, and the one further down on comparing in place.
class Equality : public testing::TestWithParam<EqualityCase> {};

TEST_P(Equality, KeysAgreeWithEquals) {
    const EqualityCase& c = GetParam();
    EXPECT_EQ(EqualityKey(c.a) == EqualityKey(c.b), c.equal)
        << EqualityKey(c.a) << " vs " << EqualityKey(c.b);
    // The operator has to give the same answer as the keys; otherwise rows found by looking up a
    // key would differ from rows found by evaluating the condition.
    EXPECT_EQ(Meets(c.a, Op::Equal, c.b), c.equal);
}

// Dates count in days, so one second is 1/86400 of a unit.
constexpr double kSecond = 1.0 / 86400.0;

// Letter case is ignored, also for umlauts, but a trailing space counts. A text never equals a
// number here even if it spells one: "3" and the integer 3 differ.
INSTANTIATE_TEST_SUITE_P(
    Texts, Equality,
    testing::Values(EqualityCase{Value::Text("ÄRGER"), Value::Text("ärger"), true},
                    EqualityCase{Value::Text("Meier"), Value::Text("MEIER"), true},
                    EqualityCase{Value::Text("Meier"), Value::Text("Meier "), false},
                    EqualityCase{Value::Text("3"), Value::Int32(3), false},
                    EqualityCase{Value::Text(""), Value::Text(""), true}));

// Numbers compare by value across kinds, so the Money count 30000 equals 3. The comparison must
// not go through double for all of them: 9007199254740993 is 2^53 + 1, which a double cannot hold,
// and it would collapse onto 9007199254740992. The sum 0.1 + 0.2 is 0.30000000000000004 as a
// double and thus stays different from 0.3.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Equality,
    testing::Values(
        EqualityCase{Value::Int32(3), Value::Double(3.0), true},
        EqualityCase{Value::Double(3.0), Value::Money({30000}), true},
        EqualityCase{Value::Money({30000}), Value::Dec({"3"}), true},
        EqualityCase{Value::Byte(3), Value::Int64(3), true},
        EqualityCase{Value::Int16(3), Value::Single(3.0f), true},
        EqualityCase{Value::Double(0.1), Value::Money({1000}), true},
        EqualityCase{Value::Single(0.1f), Value::Dec({"0.1"}), true},
        EqualityCase{Value::Double(0.1 + 0.2), Value::Double(0.3), false},
        EqualityCase{Value::Money({-15000}), Value::Double(-1.5), true},
        EqualityCase{Value::Double(-0.0), Value::Int32(0), true},
        EqualityCase{Value::Double(1e20), Value::Dec({"100000000000000000000"}), true},
        EqualityCase{Value::Int64(9007199254740993), Value::Double(9007199254740992.0), false},
        EqualityCase{Value::Money({INT64_MIN}), Value::Dec({"-922337203685477.5808"}), true},
        EqualityCase{Value::Int32(3), Value::Int32(4), false}));

// Dates are equal when they show as the same second: 0.4 seconds after noon still rounds to noon,
// a full second does not. Identifiers ignore the case of their hex digits. For binary values the
// length counts, so an extra zero byte makes a difference.
INSTANTIATE_TEST_SUITE_P(
    Others, Equality,
    testing::Values(EqualityCase{Value::Boolean(true), Value::Boolean(true), true},
                    EqualityCase{Value::Boolean(true), Value::Boolean(false), false},
                    EqualityCase{Value::When({kFeb1st2004 + 0.5}),
                                 Value::When({kFeb1st2004 + 0.5 + 0.4 * kSecond}), true},
                    EqualityCase{Value::When({kFeb1st2004 + 0.5}),
                                 Value::When({kFeb1st2004 + 0.5 + kSecond}), false},
                    // Before 30.12.1899 the time still counts forward: -0.5 and 0.5 are both noon
                    // of that day, -1.25 is 29.12.1899 06:00, not 18:00.
                    EqualityCase{Value::When({-0.5}), Value::When({0.5}), true},
                    EqualityCase{Value::When({-1.25}), Value::When({-0.75}), false},
                    EqualityCase{Value::Id({"{0A1B2C3D-0000-1111-2222-33334444AAAA}"}),
                                 Value::Id({"{0a1b2c3d-0000-1111-2222-33334444aaaa}"}), true},
                    EqualityCase{Value::Blob({1, 2}), Value::Blob({1, 2}), true},
                    EqualityCase{Value::Blob({1, 2}), Value::Blob({1, 2, 0}), false}));

// Both argument orders are tried because the two sides can be of different kinds, and a comparison
// that handles the pair in one order only would otherwise pass.
TEST_P(Equality, KeysEqualAgreesWithTheKeys) {
    const EqualityCase& c = GetParam();
    EXPECT_EQ(KeysEqual(c.a, c.b), c.equal);
    EXPECT_EQ(KeysEqual(c.b, c.a), c.equal);
}

const double kInf = std::numeric_limits<double>::infinity();
// Under the language's own comparison NaN is unequal to itself. Keys treat it as one value, so NaN
// cases below expect equality, across Double and Single as well.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Where comparing in place meets building the keys.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, Equality,
    testing::Values(
        EqualityCase{Value::Text("Straße"), Value::Text("STRASSE"), true},
        EqualityCase{Value::Text("\xE2\x84\xAA"), Value::Text("k"), true},  // Kelvin sign
        EqualityCase{Value::Text("ART-10000000"), Value::Text("art-10000000"), true},
        EqualityCase{Value::Text("ART-10000000"), Value::Text("art-10000001"), false},
        EqualityCase{Value::Int64(922337203685477), Value::Money({9223372036854770000}), true},
        EqualityCase{Value::Int64(INT64_MAX), Value::Money({INT64_MAX}), false},
        EqualityCase{Value::Int64(INT64_MIN), Value::Money({INT64_MIN}), false},
        EqualityCase{Value::Int64(INT64_MIN), Value::Int16(0), false},
        EqualityCase{Value::Money({30001}), Value::Int32(3), false},
        EqualityCase{Value::Money({-30000}), Value::Byte(253), false},
        EqualityCase{Value::Boolean(true), Value::Int16(-1), false},
        EqualityCase{Value::Double(-0.0), Value::Double(0.0), true},
        EqualityCase{Value::Single(-0.0f), Value::Single(0.0f), true},
        EqualityCase{Value::Single(0.1f), Value::Double(0.1), true},  // by their shortest texts
        EqualityCase{Value::Double(kNaN), Value::Double(kNaN), true},
        EqualityCase{Value::Double(kNaN), Value::Single(std::numeric_limits<float>::quiet_NaN()),
                     true},
        EqualityCase{Value::Double(kInf), Value::Double(kInf), true},
        EqualityCase{Value::Double(kInf), Value::Double(-kInf), false},
        EqualityCase{Value::When({1e9}), Value::When({1e9}), true},
        EqualityCase{Value::When({1e9}), Value::When({1e9 + 0.5}), false},
        EqualityCase{Value::When({1e8 - 0.5}), Value::When({1e8 - 0.5 + 0.4 * kSecond}), true},
        // Beyond 1e8 days a date is keyed by its number, not its second.
        EqualityCase{Value::When({1e8}), Value::When({std::nextafter(1e8, 2e8)}), false},
        EqualityCase{Value::When({kNaN}), Value::When({kNaN}), true}));

// Every pair of a mixed set of values, compared in place and by their keys.
TEST(KeysEqualTest, AgreesWithTheKeysForEveryPair) {
    // The values are picked to collide if a kind or range check is missing. 922337203685477 times
    // 10000 still fits 64 bits and equals the Money value 9223372036854770000, whereas
    // 922337203685478 times 10000 would overflow. The text "3", the number 3 and the single byte
    // '3' look alike but are of different sorts. The bytes ending in \xFF are not valid UTF-8, so
    // case folding has to cope with them in the same way on both routes.
    const std::vector<Value> values = {
        Value::Text(""),
        Value::Text("3"),
        Value::Text("abcdefghij"),
        Value::Text("ABCDEFGHIJ"),
        Value::Text("ABCDEFGHIj "),
        Value::Text("größe"),
        Value::Text("GRÖSSE"),
        Value::Text("A\xFF"),
        Value::Text("a\xFF"),
        Value::Boolean(true),
        Value::Boolean(false),
        Value::Byte(0),
        Value::Byte(3),
        Value::Int16(-1),
        Value::Int16(3),
        Value::Int32(3),
        Value::Int32(-3),
        Value::Int64(922337203685477),
        Value::Int64(922337203685478),
        Value::Int64(INT64_MAX),
        Value::Int64(INT64_MIN),
        Value::Money({0}),
        Value::Money({30000}),
        Value::Money({-30000}),
        Value::Money({1000}),
        Value::Money({9223372036854770000}),
        Value::Money({INT64_MAX}),
        Value::Money({INT64_MIN}),
        Value::Double(0.0),
        Value::Double(-0.0),
        Value::Double(3.0),
        Value::Double(0.1),
        Value::Double(0.1 + 0.2),
        Value::Double(1e20),
        Value::Double(kNaN),
        Value::Double(kInf),
        Value::Double(-kInf),
        Value::Single(3.0f),
        Value::Single(0.1f),
        Value::Single(-0.0f),
        Value::Single(std::numeric_limits<float>::infinity()),
        Value::Dec({"3"}),
        Value::Dec({"0.1"}),
        Value::Dec({"100000000000000000000"}),
        Value::When({kFeb1st2004 + 0.5}),
        Value::When({kFeb1st2004 + 0.5 + 0.4 * kSecond}),
        Value::When({kFeb1st2004 + 0.5 + 0.6 * kSecond}),
        Value::When({-0.5}),
        Value::When({0.5}),
        Value::When({1e8}),
        Value::When({1e8 + kSecond}),
        Value::When({1e9}),
        Value::When({kNaN}),
        Value::Id({"{0A1B2C3D-0000-1111-2222-33334444AAAA}"}),
        Value::Id({"{0a1b2c3d-0000-1111-2222-33334444aaaa}"}),
        Value::Blob({}),
        Value::Blob({'3'}),
    };
    // Runs over ordered pairs, so both argument orders occur and each value also meets itself, NaN
    // included. The expected result is taken from the keys instead of a written table, which means
    // a new value can be added to the list without stating how it relates to the others.
    for (const Value& a : values) {
        for (const Value& b : values) {
            EXPECT_EQ(KeysEqual(a, b), EqualityKey(a) == EqualityKey(b))
                << Plain(EqualityKey(a)) << " vs " << Plain(EqualityKey(b));
        }
    }
}

// A stored date with milliseconds meets the key of the second it is shown
// as, and only that one: the key query writes that second.
TEST(MeetsTest, ADateWithMillisecondsMeetsTheSecondItShowsAs) {
    const FieldInfo column{"d", adtype::kDBTimeStamp};
    // The years lie on both sides of day zero, 30.12.1899. The date in 1899 is the day just before
    // it, where the day number is negative while the time still counts forward, so the rounding to
    // seconds is tested there too.
    for (const int year : {1850, 1899, 2020, 9999}) {
        for (int ms = 0; ms < 1000; ++ms) {
            // Second 58 leaves room for rounding: even with 999 milliseconds the shown time is at
            // most 23:59:59, so the day does not change.
            const auto stored = DateFromCivil({year, 12, 29, 23, 59, 58, ms});
            ASSERT_TRUE(stored.has_value());
            // The literal is built from the time as shown, not from the numbers put in. The test
            // thus demands that showing and matching agree, whichever second the milliseconds lead
            // to.
            const CivilTime shown = CivilFromDate(*stored);
            char text[32];
            // Month first, as a date literal is read. The zero padding gives each part a fixed
            // position, which the replacement of the seconds below depends on.
            std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", shown.month,
                          shown.day, shown.year, shown.hour, shown.minute, shown.second);
            const Value literal = LiteralValue({LK::Date, text}, column);
            // ASSERT ends the test at the first mismatch; with four years of a thousand
            // milliseconds each, a systematic error would otherwise be reported thousands of
            // times.
            ASSERT_TRUE(Meets(Value::When(*stored), Op::Equal, literal)) << year << " " << ms;
            ASSERT_EQ(EqualityKey(Value::When(*stored)), EqualityKey(literal)) << year << " " << ms;
            // In "12/29/2020 23:59:58" the seconds are the two characters from index 17. They are
            // swapped for the neighbouring second, 58 for 59 and the other way round, so the
            // literal is always valid and always one second off.
            const Value otherSecond = LiteralValue(
                {LK::Date, std::string(text).replace(17, 2, shown.second == 59 ? "58" : "59")},
                column);
            ASSERT_FALSE(Meets(Value::When(*stored), Op::Equal, otherSecond)) << year << " " << ms;
        }
    }
}

// Null does not even equal null, and it is distinct from an empty text in both positions. The
// pattern "%" matches an empty text run, but a null column has no text to match.
TEST(MeetsTest, NullNeverMeets) {
    EXPECT_FALSE(Meets(Value::Null(), Op::Equal, Value::Null()));
    EXPECT_FALSE(Meets(Value::Null(), Op::Equal, Value::Text("")));
    EXPECT_FALSE(Meets(Value::Text(""), Op::Equal, Value::Null()));
    EXPECT_FALSE(Meets(Value::Null(), Op::Like, Value::Text("%")));
}

struct LikeCase {
    // Not necessarily a text: the last case below stores a number and still expects a match.
    Value column;
    const char* pattern;
    bool meets;
};

void PrintTo(const LikeCase& c, std::ostream* os) {
    *os << Plain(ToText(c.column)) << " like " << Plain(c.pattern);
}

class MeetsLike : public testing::TestWithParam<LikeCase> {};

// The pattern is handed over as a text value, the same form in which ConditionValue delivers it
// for a Like condition.
TEST_P(MeetsLike, MatchesTheColumnsText) {
    EXPECT_EQ(Meets(GetParam().column, Op::Like, Value::Text(GetParam().pattern)), GetParam().meets)
        << GetParam().pattern;
}

// The percent sign stands for a run of characters that may be empty, so "O%Neil" matches "ONeil"
// as well as "O'Neil". The underscore takes exactly one, the "e" in "Meier". The pattern has to
// cover the whole text, which is why the second "l" of "O'Neill" prevents a match, and letter case
// is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, MeetsLike,
                         testing::Values(LikeCase{Value::Text("O'Neil"), "O%Neil", true},
                                         LikeCase{Value::Text("o'neil"), "O%Neil", true},
                                         LikeCase{Value::Text("ONeil"), "O%Neil", true},
                                         LikeCase{Value::Text("O'Neill"), "O%Neil", false},
                                         LikeCase{Value::Text("Meier"), "M_ier", true},
                                         LikeCase{Value::Text("Meier"), "Mai%", false},
                                         LikeCase{Value::Int32(4711), "47%", true}));

}  // namespace
}  // namespace feldwerk::data::sql
