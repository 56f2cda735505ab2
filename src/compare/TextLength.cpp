#include "compare/TextLength.h"

namespace feldwerk::compare {

std::size_t CharacterCount(std::string_view utf8) noexcept {
    std::size_t characters = 0;
    for (const char c : utf8) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    return characters;
}

}  // namespace feldwerk::compare
