// UTF-8 and UTF-16 conversions for the wide-character calls of ODBC drivers,
// and the one UTF-8 encoder of the program.
#pragma once

#include <string>
#include <string_view>

namespace feldwerk::data {

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t c);

// UTF-16 code units from UTF-8; an invalid byte becomes U+FFFD. Never throws
// beyond allocation.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-8 from UTF-16 code units; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace feldwerk::data
