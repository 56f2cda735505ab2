#include "compare/CellWidth.h"

#include <algorithm>

namespace feldwerk::compare {

int ValueCellWidth(std::string_view text, int maxWidth) {
    long characters = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    const long width = characters * (characters > 2 ? 140 : 280);
    return static_cast<int>(std::min<long>(width, maxWidth));
}

}  // namespace feldwerk::compare
