/*
 * Separates the ADO type codes for character data from other codes; a code not listed counts as
 * not text.
 */
#include "data/FieldInfo.h"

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

}  // namespace feldwerk::data
