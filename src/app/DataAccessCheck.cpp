/*
 * Asks a supplied function for the version text of the data layer, warns the user when it is
 * missing or too old, and returns the texts to show. The warnings do not change the control flow:
 * a result is returned in each case.
 */
#include "app/DataAccessCheck.h"

#include <cctype>
#include <charconv>

#include "app/MessageStyle.h"

namespace feldwerk::app {

double LeadingVersionNumber(std::string_view text) {
    std::size_t end = 0;
    bool point = false;
    while (end < text.size()) {
        const char c = text[end];
        // Only the first point belongs to the number; a second one ends it, so "2.81.1117" gives
        // 2.81.
        if (c == '.' && !point) {
            point = true;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            break;
        }
        ++end;
    }
    double number = 0;
    const auto digits = text.substr(0, end);
    // Empty text or a lone "." cannot be converted and counts as 0, which CheckDataAccess treats
    // as too old.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec != std::errc{}) {
        return 0;
    }
    return number;
}

DataAccessCheckResult CheckDataAccess(
    Dialogs& dialogs, std::string_view productName,
    const std::function<std::optional<std::string>()>& versionSource) {
    // An empty function is handled like one that finds no version.
    const auto version = versionSource ? versionSource() : std::nullopt;
    if (!version) {
        dialogs.MsgBox(
            "Es konnte keine MDAC Installation gefunden werden!\rDas Programm wird vermutlich "
            "nicht laufen!",
            kCritical, productName);
        return {{}, "MDAC-Treiber fehlen!"};
    }
    // The comparison is numeric, so "2.8" and "10.0" pass while "2.70" warns. An old version is
    // still returned and labelled.
    if (LeadingVersionNumber(*version) < 2.8) {
        dialogs.MsgBox("Die MDAC Version ist < 2.80!\rBitte installieren Sie eine neuere Version!",
                       kCritical, productName);
    }
    return {*version, "MDAC-Version: " + *version};
}

}  // namespace feldwerk::app
