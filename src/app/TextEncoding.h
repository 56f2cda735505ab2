// Writing the program's text files: Windows-1252 with CR LF, so that files
// stay readable by the older tools, or the whole file in UTF-8 when a
// character has no Windows-1252 byte. Never a replacement character.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace feldwerk::app {

// The bytes to write for a UTF-8 text: every LF not preceded by CR becomes
// CR LF; then the text in Windows-1252 when every character has a byte
// there, otherwise in UTF-8. Bytes that are not valid UTF-8 are kept as given.
std::string EncodeForFile(std::string_view utf8Text);

// Replaces the file with EncodeForFile(utf8Text). The new content is written
// beside the file and renamed over it, so a failed write leaves the old file
// as it was. Throws std::filesystem::filesystem_error naming the path.
void WriteTextFile(const std::filesystem::path& file, std::string_view utf8Text);

// The same for lines, each ended by CR LF; false instead of an exception when
// the file cannot be written.
bool WriteTextFile(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace feldwerk::app
