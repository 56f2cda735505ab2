/*
 * Sorts ADO type codes with plain switches that keep no state, so the functions can be called in
 * any order and a code they do not list falls to the default answer, false or 0.
 */
#include "data/values/FieldInfo.h"

namespace feldwerk::data {

bool IsTextType(int adoType) noexcept {
    switch (adoType) {
        case adtype::kChar:
        case adtype::kWChar:
        case adtype::kVarChar:
        case adtype::kLongVarChar:
        case adtype::kVarWChar:
        case adtype::kLongVarWChar:
            return true;
        default:
            return false;
    }
}

// Not the opposite of IsTextType: Boolean, GUID, timestamp and Numeric codes fail both tests, so
// false here does not mean text.
bool IsNumberType(int adoType) noexcept {
    switch (adoType) {
        case adtype::kSmallInt:
        case adtype::kInteger:
        case adtype::kSingle:
        case adtype::kDouble:
        case adtype::kCurrency:
        case adtype::kTinyInt:
        case adtype::kUnsignedTinyInt:
        case adtype::kBigInt:
            return true;
        default:
            return false;
    }
}

long AdoFixedSize(int adoType) noexcept {
    switch (adoType) {
        case adtype::kUnsignedTinyInt:
        case adtype::kTinyInt:
            return 1;
        // A Boolean takes two bytes, the width of a COM VARIANT_BOOL.
        case adtype::kBoolean:
        case adtype::kSmallInt:
            return 2;
        case adtype::kInteger:
        case adtype::kSingle:
            return 4;
        case adtype::kDouble:
        case adtype::kCurrency:
        case adtype::kBigInt:
            return 8;
        case adtype::kGuid:
        case adtype::kDBTimeStamp:
            return 16;
        case adtype::kNumeric:
            return 19;
        default:
            return 0;
    }
}

}  // namespace feldwerk::data
