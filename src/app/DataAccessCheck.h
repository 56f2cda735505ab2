// The data-access version check of start-up: the version text of the data
// layer, warned about when its leading number is below 2.8. It never ends the
// program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/Dialogs.h"

namespace feldwerk::app {

// The leading number of a version text: digits with at most one decimal
// point, read from the start up to the first other character; 0 when there
// are none.
double LeadingVersionNumber(std::string_view text);

struct DataAccessCheckResult {
    std::string version;  // "" when no data layer answered
    std::string label2;   // the start-up window's text for it
};

// versionSource gives the data layer's version text, or nullopt when it
// cannot be reached. Shows the missing-components message or, below 2.8, the
// old-version warning (style 16, title productName).
DataAccessCheckResult CheckDataAccess(
    Dialogs& dialogs, std::string_view productName,
    const std::function<std::optional<std::string>()>& versionSource);

}  // namespace feldwerk::app
