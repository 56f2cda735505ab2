/*
 * Widens a Boolean or integer value to 64 bits, true becoming -1, and throws
 * std::bad_variant_access for Null and all other kinds.
 */
#include "data/values/Value.h"

namespace feldwerk::data {

std::int64_t Value::IntegerValue() const {
    switch (kind()) {
        case Kind::Boolean:
            return AsBool() ? -1 : 0;
        case Kind::Byte:
            return AsByte();
        case Kind::Int16:
            return AsInt16();
        case Kind::Int32:
            return AsInt32();
        case Kind::Int64:
            return AsInt64();
        default:
            throw std::bad_variant_access();
    }
}

}  // namespace feldwerk::data
