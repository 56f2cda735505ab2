// Whether a field of the current record pair differs: the values compared as
// the comparison window compares them, together with their sizes.
#pragma once

#include "data/values/Value.h"

namespace feldwerk::compare {

// The inequality of two values: texts exactly and case-sensitively, numbers
// (and Yes/No, true as -1) by value whatever their kinds, dates by value,
// bytes byte by byte. A Null operand is never unequal. Values of unrelated
// kinds compare by their texts.
bool ValuesUnequal(const data::Value& target, const data::Value& import);

// The difference decision for a field of ADO type adoType: a long binary
// field (205) differs only by size; any other field when the sizes differ or
// the values are unequal.
bool FieldDiffers(int adoType, const data::Value& target, long targetSize,
                  const data::Value& import, long importSize);

// FieldDiffers for a target value of type targetType and an import value of
// type importType, with the sizes data::ActualSize gives them. The sizes are
// measured only where they can change the decision. Never throws beyond
// what ActualSize and ValuesUnequal throw.
bool FieldPairDiffers(int targetType, const data::Value& target, int importType,
                      const data::Value& import);

}  // namespace feldwerk::compare
