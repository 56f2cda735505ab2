// The length of a text as the window rules count it: in characters, not in
// the bytes of its UTF-8 form.
#pragma once

#include <cstddef>
#include <string_view>

namespace feldwerk::compare {

// Number of characters (code points) of a UTF-8 text; a byte that is not
// valid UTF-8 counts as one character. Never fails.
std::size_t CharacterCount(std::string_view utf8) noexcept;

}  // namespace feldwerk::compare
