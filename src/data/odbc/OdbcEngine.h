// The odbc engine: any data source of the ODBC driver manager (unixODBC),
// read and write. The Access SQL tree runs as prepared statements in the
// driver's dialect with bound parameters.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/engine/Engine.h"

namespace feldwerk::data {

// Opens the connection request.database names ("odbc:" + an ODBC connection
// string). A non-empty request.password is passed as PWD, replacing any PWD
// of the text; an empty one adds none. Throws DataError -2147467259 when the
// server refuses the login, 3051 when the data source cannot be reached, and
// never names the password in a message.
std::unique_ptr<EngineConnection> OpenOdbcDatabase(const OpenRequest& request);

// The data sources the driver manager knows (the user's and the system's), in
// its order, without the program's own "KEMO-Access" entries, which no other
// engine than the built-in one could use. Empty when unixODBC has none.
std::vector<std::string> OdbcDataSourceNames();

// The ODBC connection string OpenOdbcDatabase hands to the driver manager.
std::string OdbcConnectText(std::string_view databaseText, std::string_view password);

}  // namespace feldwerk::data
