// Letter-case-insensitive text comparison as the Access engine does it:
// Unicode case folding for "=" and for LIKE with "%" and "_".
#pragma once

#include <string>
#include <string_view>

namespace feldwerk::data {

// The case-folded form of a UTF-8 text (full Unicode case folding; invalid
// bytes are kept as they are). Equal texts under "=" have equal folds.
std::string CaseFold(std::string_view utf8);

// Appends CaseFold(utf8) to out, so that a key can be built in one buffer.
// utf8 must not lie within out.
void AppendCaseFold(std::string& out, std::string_view utf8);

// True exactly when CaseFold(a) == CaseFold(b); plain ASCII texts are compared
// in place, without building the folds.
bool FoldedEqual(std::string_view a, std::string_view b);

// True when text matches an Access LIKE pattern ("%" any run, "_" one
// character), compared without regard to letter case.
bool LikeMatch(std::string_view text, std::string_view pattern);

// Number of characters (code points) of a UTF-8 text.
std::size_t CharCount(std::string_view utf8) noexcept;

}  // namespace feldwerk::data
