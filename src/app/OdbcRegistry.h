// The registry view on unixODBC: the key ODBCINST.INI is the driver list and
// ODBC.INI the data sources, read through the driver manager's configuration
// functions (user and system files) and written into the user's file only, so
// no root rights are needed. Every other key reads as not found.
//
// Key mapping below HKEY_LOCAL_MACHINE (letter case of the path ignored):
//   SOFTWARE\ODBC\ODBCINST.INI\<driver>  -> driver section <driver>
//   SOFTWARE\ODBC\ODBC.INI\<name>        -> section <name> of the data sources
//     (so "ODBC Data Sources" is the list, and "<dsn>\Engines\Jet" a section
//     of its own beside the data source)
// A value is looked for in the user's file first, then in the system's.
// The files hold only text: numbers are written as decimal text and every
// value reads back as a string.
#pragma once

#include "app/RegistryView.h"

namespace feldwerk::app {

class OdbcRegistry : public RegistryView {
  public:
    std::optional<RegValue> ReadValue(Hive hive, std::string_view key,
                                      std::string_view name) override;
    // A key of the data sources counts as created when its first value could
    // be written into the user's file: on these files a section comes into
    // being with its first value. The driver list is never written.
    bool WriteKey(Hive hive, std::string_view key, const std::vector<RegEntry>& values) override;
};

}  // namespace feldwerk::app
