// The connection string of a database: built from a path, its folder and a
// password in the one fixed form the program uses, and parsed back.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace feldwerk::data {

struct ConnectionStringParts {
    std::string dsn;
    std::string dbq;
    std::string defaultDir;
    std::string pwd;
    std::string mode;                                       // "" when absent
    std::vector<std::pair<std::string, std::string>> rest;  // every other key, in order
};

// "Provider=MSDASQL.1;...;DBQ=" path ";DefaultDir=" folder ";...;pwd=" password ";".
// A value holding ";", "{", "}" or a leading or trailing blank is written in
// braces with every "}" doubled.
std::string BuildConnectionString(std::string_view databasePath, std::string_view folder,
                                  std::string_view password);

// Splits a connection string into its keys (matched without regard to case).
// Braced values lose their braces and their doubled "}". Never throws.
ConnectionStringParts ParseConnectionString(std::string_view text);

// The path up to, not including, its last "/" ("" when it has none).
std::string FolderOf(std::string_view path);

// A database text "odbc:" + ODBC connection string without any PWD or
// PASSWORD part, so that it can be shown or written to a file. Other texts
// come back unchanged.
std::string OdbcTextWithoutPassword(std::string_view databaseText);

// Writes one value as a connection string value, braced when needed.
std::string QuoteConnectionValue(std::string_view value);

}  // namespace feldwerk::data
