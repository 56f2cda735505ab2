// The key match query the comparison writes, read back by the parser: every
// key value comes back as itself once converted to its column's type.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "compare/KeyQuery.h"
#include "data/sql/LiteralValue.h"
#include "data/sql/Parser.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueText.h"

namespace feldwerk::compare {
namespace {

using data::Value;

struct KeyEntry {
    std::string name;
    int type = 0;
    Value value;
};

// The query as the comparison window builds it: from views of its key fields.
std::string KeyMatchQuery(std::string_view table, const std::vector<KeyEntry>& keys) {
    std::vector<KeyView> views;
    for (const auto& k : keys) views.push_back({k.name, k.type, &k.value});
    std::string query;
    WriteKeyMatchQuery(query, table, views);
    return query;
}

// The same kind and value; floating values bit for bit (the sign of zero
// too), NaN as NaN.
bool SameValue(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    if (a.kind() == Value::Kind::Double) {
        return std::isnan(a.AsDouble()) ? std::isnan(b.AsDouble())
                                        : std::bit_cast<std::uint64_t>(a.AsDouble()) ==
                                              std::bit_cast<std::uint64_t>(b.AsDouble());
    }
    if (a.kind() == Value::Kind::Single) {
        return std::isnan(a.AsSingle()) ? std::isnan(b.AsSingle())
                                        : std::bit_cast<std::uint32_t>(a.AsSingle()) ==
                                              std::bit_cast<std::uint32_t>(b.AsSingle());
    }
    return a == b;
}

struct RoundTripCase {
    int type;
    Value value;
};

// A key value written into the query, read by the data layer's parser and
// converted to the key column's type, is the value itself again.
void ExpectRoundTrips(const std::vector<RoundTripCase>& cases) {
    for (const auto& c : cases) {
        const std::string query = KeyMatchQuery("T", {{"f", c.type, c.value}});
        data::sql::Statement statement;
        ASSERT_NO_THROW(data::sql::ParseInto(query, statement)) << query;
        ASSERT_EQ(statement.where.size(), 1u) << query;
        Value got;
        ASSERT_NO_THROW(
            got = data::sql::ConditionValue(statement.where[0], data::FieldInfo{"f", c.type}))
            << query;
        EXPECT_TRUE(SameValue(got, c.value)) << query << " read back as " << data::ToText(got);
    }
}

TEST(KeyMatchQueryTest, WholeNumbersReadBackAsThemselvesUpToSixtyFourBits) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    ExpectRoundTrips({
        {3, Value::Int64(2147483648)},
        {3, Value::Int64(-2147483649)},
        {3, Value::Int64(4294967296)},
        {3, Value::Int64(1700000000000)},
        {3, Value::Int64(kMax)},
        {3, Value::Int64(kMin)},
        {3, Value::Int32(std::numeric_limits<std::int32_t>::max())},
        {3, Value::Int32(std::numeric_limits<std::int32_t>::min())},
        {20, Value::Int64(kMax)},
        {20, Value::Int64(kMin)},
        {20, Value::Int64(0)},
        {2, Value::Int16(-32768)},
    });
}

TEST(KeyMatchQueryTest, FloatingAndExactNumbersReadBackAsThemselves) {
    using D = std::numeric_limits<double>;
    using F = std::numeric_limits<float>;
    ExpectRoundTrips({
        {5, Value::Double(1e50)},
        {5, Value::Double(-1e-50)},
        {5, Value::Double(1e200)},
        {5, Value::Double(D::denorm_min())},
        {5, Value::Double(-D::denorm_min())},
        {5, Value::Double(D::min())},
        {5, Value::Double(D::max())},
        {5, Value::Double(-D::max())},
        {5, Value::Double(-0.0)},
        {5, Value::Double(0.0)},
        {5, Value::Double(0.1)},
        {5, Value::Double(0.1 + 0.2)},
        {5, Value::Double(1.0 / 3.0)},
        {5, Value::Double(123456789012345678.0)},
        {5, Value::Double(D::infinity())},
        {5, Value::Double(-D::infinity())},
        {5, Value::Double(D::quiet_NaN())},
        {4, Value::Single(F::max())},
        {4, Value::Single(F::denorm_min())},
        {4, Value::Single(0.1f)},
        {4, Value::Single(-0.0f)},
        {4, Value::Single(-F::infinity())},
        {6, Value::Money({std::numeric_limits<std::int64_t>::max()})},
        {6, Value::Money({std::numeric_limits<std::int64_t>::min()})},
        {131, Value::Dec({"0.000001"})},
        {131, Value::Dec({"-12345678901234567890.123456789"})},
        {131, Value::Dec({"102030405060.654321"})},
    });
}

}  // namespace
}  // namespace feldwerk::compare
