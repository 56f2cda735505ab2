// Writing the program's text files: Windows-1252 with CR LF, or the whole
// file in UTF-8 when a text holds a character Windows-1252 lacks, so no
// character is ever replaced.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace feldwerk::app {

// The bytes of a UTF-8 text for a file: Windows-1252 when every character has
// a Windows-1252 form, otherwise the UTF-8 text unchanged. Never throws.
std::string EncodeForFile(std::string_view text);

// Replaces the file with the lines, each ended by CR LF, encoded together by
// EncodeForFile. The file is written beside its place and renamed over it, so
// a failed write leaves the old file. Returns false when it cannot be written.
bool WriteTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace feldwerk::app
