// The 3421 errors of the value conversions: a refused text or value, named
// in the message together with the field type it did not fit.
#pragma once

#include <string_view>

#include "data/values/Value.h"

namespace feldwerk::data {

// Throws DataError 3421 naming the text (shortened when long) and the type.
[[noreturn]] void ThrowTextRefused(std::string_view text, int adoType);

// Throws DataError 3421 naming the value's text and kind and the type.
[[noreturn]] void ThrowValueRefused(const Value& v, int adoType);

}  // namespace feldwerk::data
