// Start-up's driver look-up and data source registration: the English driver
// name first, then the German one; "KEMO-Access" is written only when the
// list of data sources does not name it. Without either driver the built-in
// engines serve and nothing is registered.
#pragma once

#include <string_view>

#include "app/Dialogs.h"
#include "app/RegistryView.h"

namespace feldwerk::app {

// Returns the driver path used ("" when the built-in driver serves). When the
// data source must be written and the driver path is empty or the writing
// fails, shows the message (style 17, title defaultTitle) and throws
// ProgramExit(kExitFatal).
std::string SetUpDataSource(Dialogs& dialogs, RegistryView& registry,
                            std::string_view defaultTitle);

}  // namespace feldwerk::app
