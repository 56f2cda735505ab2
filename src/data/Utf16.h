// UTF-8 and UTF-16 conversions for the wide-character calls of ODBC drivers.
#pragma once

#include <string>
#include <string_view>

namespace feldwerk::data {

// UTF-16 code units from UTF-8; an invalid byte becomes U+FFFD. Never throws
// beyond allocation.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-8 from UTF-16 code units; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace feldwerk::data
