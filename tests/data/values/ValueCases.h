// What the tests of the value texts share: short makers of values and the
// check of a refused conversion.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>

#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/Value.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {

// Readable failures: the kind and the text of a value. Internal linkage, so
// that other test files may print values their own way.
[[maybe_unused]] static void PrintTo(const Value& v, std::ostream* os) {
    *os << "kind " << static_cast<int>(v.kind()) << " \"" << ToText(v) << "\"";
}

}  // namespace feldwerk::data

namespace feldwerk::data::testcases {

inline constexpr double kSecond = 1.0 / 86400.0;
inline constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

inline Value Cur(std::int64_t scaled) {
    return Value::Money(Currency{scaled});
}
inline Value Dec(const char* text) {
    return Value::Dec(Decimal{text});
}
inline Value When(double days) {
    return Value::When(Date{days});
}
inline Value At(CivilTime t) {
    return Value::When(*DateFromCivil(t));
}
inline Value Id(const char* text) {
    return Value::Id(Guid{text});
}
inline Value Blob(std::initializer_list<std::uint8_t> bytes) {
    return Value::Blob(Bytes(bytes));
}

inline const char* const kGuidText = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";

// Expects fn to throw DataError 3421 whose description names `mentioned`.
template <class Fn>
void ExpectConversionError(Fn&& fn, const std::string& mentioned) {
    try {
        fn();
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kConversion);
        EXPECT_NE(e.Description().find(mentioned), std::string::npos) << e.Description();
    }
}

}  // namespace feldwerk::data::testcases
