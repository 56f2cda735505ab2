#include "compare/FieldDifference.h"

#include "data/values/EqualityKey.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueText.h"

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
    return data::KeysEqual(a, b);
}

// ValuesUnequal of two non-Null values of one kind, read directly where the
// kind allows it.
bool SameKindUnequal(const Value& a, const Value& b) {
    switch (a.kind()) {
        case Value::Kind::Boolean:
            return a.AsBool() != b.AsBool();
        case Value::Kind::Byte:
            return a.AsByte() != b.AsByte();
        case Value::Kind::Int16:
            return a.AsInt16() != b.AsInt16();
        case Value::Kind::Int32:
            return a.AsInt32() != b.AsInt32();
        case Value::Kind::Int64:
            return a.AsInt64() != b.AsInt64();
        case Value::Kind::Currency:
            return a.AsCurrency().scaled != b.AsCurrency().scaled;
        case Value::Kind::Date:
            return a.AsDate().days != b.AsDate().days;
        case Value::Kind::Text:
            return a.AsText() != b.AsText();
        case Value::Kind::Bytes:
            return a.AsBytes() != b.AsBytes();
        default:
            return ValuesUnequal(a, b);
    }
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

bool FieldPairDiffers(int targetType, const Value& target, int importType, const Value& import) {
    // One type and two values of one kind: equal values have equal sizes, and
    // unequal ones differ whatever their sizes. That holds for texts and bytes
    // (their sizes are their own lengths) and for a fixed-size type (one size
    // for both); not for long binaries, which compare by size alone. Other
    // kinds in other fields are measured by their texts, so they are measured.
    const Value::Kind kind = target.kind();
    if (targetType == importType && kind == import.kind() &&
        targetType != data::adtype::kLongVarBinary) {
        if (kind == Value::Kind::Text) return target.AsText() != import.AsText();
        if (kind != Value::Kind::Null &&
            (kind == Value::Kind::Bytes || data::AdoFixedSize(targetType) != 0)) {
            return SameKindUnequal(target, import);
        }
    }
    return FieldDiffers(targetType, target, data::ActualSize(targetType, target), import,
                        data::ActualSize(importType, import));
}

}  // namespace feldwerk::compare
