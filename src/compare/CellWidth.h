// The width of a value cell in the comparison window's field rows, which
// follows the length of the text it shows.
#pragma once

#include <string_view>

namespace feldwerk::compare {

// Width in twips of a cell showing text (UTF-8): 140 per character for a text
// longer than 2 characters, otherwise 280 per character, cut to maxWidth.
// So a 3-character text (420) is narrower than a 2-character one (560), and
// "" gives 0.
int ValueCellWidth(std::string_view text, int maxWidth);

}  // namespace feldwerk::compare
