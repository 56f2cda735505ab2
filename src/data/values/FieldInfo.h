// The description of one column as ADO reported it: name, type code,
// attribute bits and defined size. Engines fill it; the comparison reads it.
#pragma once

#include <string>

namespace feldwerk::data {

// ADO DataTypeEnum codes the program meets.
namespace adtype {
inline constexpr int kSmallInt = 2;
inline constexpr int kInteger = 3;
inline constexpr int kSingle = 4;
inline constexpr int kDouble = 5;
inline constexpr int kCurrency = 6;
inline constexpr int kBoolean = 11;
inline constexpr int kTinyInt = 16;
inline constexpr int kUnsignedTinyInt = 17;
inline constexpr int kBigInt = 20;
inline constexpr int kGuid = 72;
inline constexpr int kChar = 129;
inline constexpr int kWChar = 130;
inline constexpr int kNumeric = 131;
inline constexpr int kDBTimeStamp = 135;
inline constexpr int kVarChar = 200;
inline constexpr int kLongVarChar = 201;
inline constexpr int kVarWChar = 202;
inline constexpr int kLongVarWChar = 203;
inline constexpr int kVarBinary = 204;
inline constexpr int kLongVarBinary = 205;
}  // namespace adtype

// ADO FieldAttributeEnum bits.
namespace adattr {
inline constexpr long kUpdatable = 4;
inline constexpr long kFixed = 16;
inline constexpr long kIsNullable = 32;
inline constexpr long kMayBeNull = 64;
inline constexpr long kLong = 128;
}  // namespace adattr

struct FieldInfo {
    std::string name;
    int type = adtype::kVarChar;
    long attributes = 0;
    long definedSize = 0;     // characters for texts; 0 when no size is declared
    bool autoNumber = false;  // the engine fills the value of a new record itself
    bool operator==(const FieldInfo&) const = default;
};

// True for the type codes whose values are texts compared without regard to case.
bool IsTextType(int adoType) noexcept;

// True for the integer, floating point and currency types (not Decimal).
bool IsNumberType(int adoType) noexcept;

// The ADO size of a value of a fixed-size type (11 → 2, 3 → 4, 135 → 16, ...);
// 0 for texts, binaries and unknown codes.
long AdoFixedSize(int adoType) noexcept;

}  // namespace feldwerk::data
