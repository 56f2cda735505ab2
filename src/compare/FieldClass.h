// The classes of fields the comparison treats apart, told by the ADO codes
// a field reports (its Type and its Attributes bits).
#pragma once

#include "data/values/FieldInfo.h"

namespace feldwerk::compare {

// Attributes of a fixed-length field that may not be empty (a Yes/No
// field: 20) and of one that may (a number or a date: 116).
inline constexpr long kNotNullableFixed = data::adattr::kUpdatable | data::adattr::kFixed;
inline constexpr long kNullableFixed =
    kNotNullableFixed | data::adattr::kIsNullable | data::adattr::kMayBeNull;

// An auto-number field: its Attributes are exactly the fixed-length bit (16).
constexpr bool IsAutoNumberField(long attributes) noexcept {
    return attributes == data::adattr::kFixed;
}

// A GUID field (Type 72).
constexpr bool IsGuidField(int type) noexcept {
    return type == data::adtype::kGuid;
}

// An auto-value field: an auto-number or a GUID field. Its value belongs to
// the record: it is never copied over a target's, and an appended record
// takes it from the import only through the INSERT.
constexpr bool IsAutoValueField(int type, long attributes) noexcept {
    return IsGuidField(type) || IsAutoNumberField(attributes);
}

// The same for a field that reports its codes itself (a record set's field).
template <typename Field>
requires requires(const Field& f) {
    f.Type();
    f.Attributes();
}
bool IsAutoValueField(const Field& field) {
    return IsAutoValueField(field.Type(), field.Attributes());
}

// A long binary field (Type 205, such as an OLE object): compared by size,
// never shown as text nor edited.
constexpr bool IsLongBinaryField(int type) noexcept {
    return type == data::adtype::kLongVarBinary;
}

}  // namespace feldwerk::compare
