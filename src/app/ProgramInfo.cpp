/*
 * Formats the version numbers and puts the product name before them, as in "KEMO-Feldwerk Version:
 * 1.2.3".
 */
#include "app/ProgramInfo.h"

namespace feldwerk::app {

std::string ProgramInfo::VersionText() const {
    return "Version: " + std::to_string(major) + "." + std::to_string(minor) + "." +
           std::to_string(revision);
}

std::string ProgramInfo::Title() const {
    return productName + " " + VersionText();
}

}  // namespace feldwerk::app
