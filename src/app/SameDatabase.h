// Whether two database texts name one database: the check behind the
// identical-paths warning and question, which must also see through a second
// spelling of the same file ("./", "//", a symbolic or a hard link).
#pragma once

#include <string_view>

namespace feldwerk::app {

// True when the texts are equal, or when both are file paths that lead to
// one file (same device and inode, links followed). An "odbc:" text, a text
// holding a NUL and a path that names nothing are compared as texts only.
// Relative paths are taken from the current folder. Never throws.
bool SameDatabase(std::string_view first, std::string_view second);

}  // namespace feldwerk::app
