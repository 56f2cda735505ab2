// A database value as the data layer hands it out: Null or one typed value.
// Dates are days since 30.12.1899 with the time as the fraction (OLE dates),
// currency is exact in ten-thousandths, decimals are exact decimal texts.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace feldwerk::data {

struct Currency {
    static constexpr int kScale = 4;  // decimals
    std::int64_t scaled = 0;          // value * 10000
    auto operator<=>(const Currency&) const = default;
};

struct Decimal {
    // Canonical text: optional "-", digits without leading zeros, optional "."
    // with digits without trailing zeros; "0" for zero. Built by MakeDecimal.
    std::string text = "0";
    auto operator<=>(const Decimal&) const = default;
};

struct Date {
    double days = 0.0;  // OLE date
    auto operator<=>(const Date&) const = default;
};

struct Guid {
    std::string text;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case
    auto operator<=>(const Guid&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

class Value {
  public:
    enum class Kind {
        Null,
        Boolean,
        Byte,
        Int16,
        Int32,
        Int64,
        Single,
        Double,
        Currency,
        Decimal,
        Date,
        Guid,
        Text,
        Bytes
    };

    Value() = default;  // Null
    static Value Null() { return Value(); }
    static Value Boolean(bool v) { return Value(v); }
    static Value Byte(std::uint8_t v) { return Value(v); }
    static Value Int16(std::int16_t v) { return Value(v); }
    static Value Int32(std::int32_t v) { return Value(v); }
    static Value Int64(std::int64_t v) { return Value(v); }
    static Value Single(float v) { return Value(v); }
    static Value Double(double v) { return Value(v); }
    static Value Money(data::Currency v) { return Value(v); }
    static Value Dec(data::Decimal v) { return Value(std::move(v)); }
    static Value When(data::Date v) { return Value(v); }
    static Value Id(data::Guid v) { return Value(std::move(v)); }
    static Value Text(std::string v) { return Value(std::move(v)); }
    static Value Blob(data::Bytes v) { return Value(std::move(v)); }

    Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
    bool IsNull() const noexcept { return kind() == Kind::Null; }

    // Typed access; each requires the matching kind (std::bad_variant_access otherwise).
    bool AsBool() const { return std::get<bool>(v_); }
    std::uint8_t AsByte() const { return std::get<std::uint8_t>(v_); }
    std::int16_t AsInt16() const { return std::get<std::int16_t>(v_); }
    std::int32_t AsInt32() const { return std::get<std::int32_t>(v_); }
    std::int64_t AsInt64() const { return std::get<std::int64_t>(v_); }
    float AsSingle() const { return std::get<float>(v_); }
    double AsDouble() const { return std::get<double>(v_); }
    const data::Currency& AsCurrency() const { return std::get<data::Currency>(v_); }
    const data::Decimal& AsDecimal() const { return std::get<data::Decimal>(v_); }
    const data::Date& AsDate() const { return std::get<data::Date>(v_); }
    const data::Guid& AsGuid() const { return std::get<data::Guid>(v_); }
    const std::string& AsText() const { return std::get<std::string>(v_); }
    const data::Bytes& AsBytes() const { return std::get<data::Bytes>(v_); }

    bool IsInteger() const noexcept {
        auto k = kind();
        return k == Kind::Byte || k == Kind::Int16 || k == Kind::Int32 || k == Kind::Int64;
    }
    // Any kind of number: the integer widths, Single, Double, Currency, Decimal.
    bool IsNumber() const noexcept {
        auto k = kind();
        return IsInteger() || k == Kind::Single || k == Kind::Double || k == Kind::Currency ||
               k == Kind::Decimal;
    }
    // Any integer kind widened; requires IsInteger() or Boolean (true reads -1).
    std::int64_t IntegerValue() const;

    // Makes this the Text t, reusing the storage of a text held before, so
    // that a row read again and again keeps its buffers.
    void AssignText(std::string_view t) {
        if (auto* held = std::get_if<std::string>(&v_)) {
            held->assign(t);
        } else {
            v_.emplace<std::string>(t);
        }
    }

    // Structural equality: same kind and same value (Null equals Null here).
    bool operator==(const Value&) const = default;

  private:
    using Storage = std::variant<std::monostate, bool, std::uint8_t, std::int16_t, std::int32_t,
                                 std::int64_t, float, double, data::Currency, data::Decimal,
                                 data::Date, data::Guid, std::string, data::Bytes>;
    template <class T>
    explicit Value(T v) : v_(std::move(v)) {}
    Storage v_;
};

}  // namespace feldwerk::data
