#include "compare/FieldDifference.h"

#include "data/AccessSql.h"
#include "data/FieldInfo.h"
#include "data/ValueText.h"

namespace feldwerk::compare {
namespace {

using data::Value;

bool IsNumeric(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Boolean:
        case Value::Kind::Byte:
        case Value::Kind::Int16:
        case Value::Kind::Int32:
        case Value::Kind::Int64:
        case Value::Kind::Single:
        case Value::Kind::Double:
        case Value::Kind::Currency:
        case Value::Kind::Decimal:
            return true;
        default:
            return false;
    }
}

// Yes/No as the number it stands for, so that true equals -1.
Value AsNumber(const Value& v) {
    if (v.kind() == Value::Kind::Boolean) return Value::Int16(v.AsBool() ? -1 : 0);
    return v;
}

}  // namespace

bool ValuesUnequal(const Value& target, const Value& import) {
    if (target.IsNull() || import.IsNull()) return false;
    if (IsNumeric(target) && IsNumeric(import)) {
        // The exact decimal value, so 3, 3.0 and currency 3 are equal.
        return data::sql::EqualityKey(AsNumber(target)) != data::sql::EqualityKey(AsNumber(import));
    }
    if (target.kind() == Value::Kind::Date && import.kind() == Value::Kind::Date) {
        return target.AsDate().days != import.AsDate().days;
    }
    if (target.kind() == Value::Kind::Bytes && import.kind() == Value::Kind::Bytes) {
        return target.AsBytes() != import.AsBytes();
    }
    return data::ToText(target) != data::ToText(import);
}

bool FieldDiffers(int adoType, const Value& target, long targetSize, const Value& import,
                  long importSize) {
    if (targetSize != importSize) return true;
    if (adoType == data::adtype::kLongVarBinary) return false;
    return ValuesUnequal(target, import);
}

}  // namespace feldwerk::compare
