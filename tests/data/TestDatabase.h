// Test fixtures: SQLite files made from a script, opened through the data layer.
#pragma once

#include <sqlite3.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "TempFolder.h"
#include "data/Connection.h"
#include "data/ConnectionString.h"

namespace feldwerk::testing {

// Runs an SQL script on a SQLite file (created when missing), outside the data layer.
inline void RunSql(const std::string& file, const std::string& script) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + file);
    }
    char* err = nullptr;
    int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err);
    std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("script failed: " + message);
}

// A connection string of the program's form for a file.
inline std::string ConnectionFor(const std::string& file, const std::string& password = "") {
    return data::BuildConnectionString(file, data::FolderOf(file), password);
}

inline void OpenFile(data::Connection& c, const std::string& file) {
    c.SetConnectionString(ConnectionFor(file));
    c.Open();
}

}  // namespace feldwerk::testing
