#include "compare/FieldDifference.h"

#include "data/AccessSql.h"
#include "data/FieldInfo.h"
#include "data/ValueText.h"

namespace feldwerk::compare {
namespace {

using data::Value;

bool IsNumeric(const Value& v) {
    return v.IsNumber() || v.kind() == Value::Kind::Boolean;
}

// Equal by their exact decimal values, so 3, 3.0 and currency 3 are; Yes/No
// stands for its number, so that true equals -1.
bool NumbersEqual(const Value& a, const Value& b) {
    if (a.kind() == Value::Kind::Boolean) return NumbersEqual(Value::Int16(a.AsBool() ? -1 : 0), b);
    if (b.kind() == Value::Kind::Boolean) return NumbersEqual(a, Value::Int16(b.AsBool() ? -1 : 0));
    return data::sql::KeysEqual(a, b);
}

}  // namespace

bool ValuesUnequal(const Value& target, const Value& import) {
    if (target.IsNull() || import.IsNull()) return false;
    if (IsNumeric(target) && IsNumeric(import)) return !NumbersEqual(target, import);
    if (target.kind() == Value::Kind::Date && import.kind() == Value::Kind::Date) {
        return target.AsDate().days != import.AsDate().days;
    }
    if (target.kind() == Value::Kind::Bytes && import.kind() == Value::Kind::Bytes) {
        return target.AsBytes() != import.AsBytes();
    }
    if (target.kind() == Value::Kind::Text && import.kind() == Value::Kind::Text) {
        return target.AsText() != import.AsText();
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
