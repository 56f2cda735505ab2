// Reading the program's text files: a file that is valid UTF-8 is taken as
// UTF-8, any other as Windows-1252; lines may end with CR LF, CR or LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace feldwerk::app {

// The character a Windows-1252 byte stands for (the five unassigned bytes
// stand for the C1 controls, as the Windows conversion has it).
char32_t Windows1252Char(unsigned char byte) noexcept;

bool IsValidUtf8(std::string_view bytes);

// The text as UTF-8: bytes that are valid UTF-8 unchanged (without a leading
// byte order mark), any other bytes decoded as Windows-1252.
std::string DecodeFileText(std::string_view bytes);

// The lines of a text, without their line ends; a final line end does not
// start another line.
std::vector<std::string> SplitLines(std::string_view text);

// The text with every byte below 0x20 and 0x7F written as \xNN: outside
// text made safe to show on a terminal, one line staying one line.
std::string EscapeControls(std::string_view text);

}  // namespace feldwerk::app
