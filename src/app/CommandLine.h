// The command line: the text after the program name and what it asks for.
// Only the exact text "/batch" starts a batch run; "/?" asks for the usage.
#pragma once

#include <string>
#include <string_view>

namespace feldwerk::app {

enum class CommandKind { Interactive, Batch, Usage, Invalid };

// The arguments after the program name, joined by one blank.
std::string JoinArguments(int argc, const char* const* argv);

// Empty: the windows; exactly "/batch" (case-sensitive): the batch run;
// exactly "/?": the usage; anything else is invalid.
CommandKind ClassifyCommandLine(std::string_view befehlszeile);

// The usage message (four lines, an empty one between German and English).
std::string UsageText();
// The message for an argument that is not allowed, quoting it.
std::string InvalidArgumentText(std::string_view befehlszeile);

}  // namespace feldwerk::app
