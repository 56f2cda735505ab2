/*
 * Measures a cell by its counted characters, not bytes, and cuts the width to maxWidth before
 * narrowing it to int.
 */
#include "compare/CellWidth.h"

#include <algorithm>

#include "compare/TextLength.h"

namespace feldwerk::compare {

int ValueCellWidth(std::string_view text, int maxWidth) {
    const long characters = static_cast<long>(CharacterCount(text));
    const long width = characters * (characters > 2 ? 140 : 280);
    return static_cast<int>(std::min<long>(width, maxWidth));
}

}  // namespace feldwerk::compare
