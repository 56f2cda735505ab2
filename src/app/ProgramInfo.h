// The program's version information: product name, version numbers and the
// comments text. The title built from it heads the main window and most
// messages.
#pragma once

#include <string>

namespace feldwerk::app {

inline constexpr const char* kProductName = "KEMO-Feldwerk";

struct ProgramInfo {
    std::string productName = kProductName;
    int major = 0;
    int minor = 0;
    int revision = 0;
    std::string comments =
        "Abgleich einer Tabelle zwischen Ziel- und Importdatenbank / "
        "Reconciles one table between a target and an import database";

    // "Version: " + major.minor.revision, each a plain decimal number.
    std::string VersionText() const;
    // Product name + " Version: " + major.minor.revision.
    std::string Title() const;
};

}  // namespace feldwerk::app
