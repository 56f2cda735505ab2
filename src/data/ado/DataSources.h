// The server databases a user can choose from: the data sources the ODBC
// driver manager knows, offered here so that the windows need no engine.
#pragma once

#include <string>
#include <vector>

namespace feldwerk::data {

// The data sources of the driver manager (the user's and the system's), in
// its order, without the program's own "KEMO-Access" entries. Empty when
// there are none or the driver manager cannot be asked. Never throws.
std::vector<std::string> DataSourceNames();

}  // namespace feldwerk::data
