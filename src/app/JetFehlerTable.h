// The delivered table of error meanings, JetFehler.txt: one "number;meaning"
// per line. The file is only read; a missing or unreadable file and lines
// that do not have that form count as no match.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace feldwerk::app {

inline constexpr const char* kJetFehlerFile = "JetFehler.txt";

// The number before the first ";" of a line: an optional sign and decimal
// digits, blanks around them allowed; nullopt for anything else.
std::optional<long> ParseErrorNumber(std::string_view text);

// The meaning of the first line whose number equals number (the text after
// the first ";", as UTF-8), or nullopt.
std::optional<std::string> LookUpJetFehler(const std::filesystem::path& file, long number);

}  // namespace feldwerk::app
