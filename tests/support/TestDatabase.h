// Test fixtures: SQLite files made from a script, opened through the data layer.
#pragma once

#include <sqlite3.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "TempFolder.h"
#include "data/ado/Connection.h"
#include "data/values/ConnectionString.h"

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

// A second connection on a file, as another program would hold one: the
// script leaves a transaction open (BEGIN EXCLUSIVE keeps every other
// connection out; BEGIN and a read keep writers from committing). The
// transaction ends with the object.
class OtherProgram {
  public:
    OtherProgram(const std::string& file, const std::string& script) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK ||
            sqlite3_exec(db_, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::string message = sqlite3_errmsg(db_);
            sqlite3_close(db_);
            throw std::runtime_error("the other program cannot start: " + message);
        }
    }
    ~OtherProgram() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

  private:
    sqlite3* db_ = nullptr;
};

// A connection string of the program's form for a file.
inline std::string ConnectionFor(const std::string& file, const std::string& password = "") {
    return data::BuildConnectionString(file, data::FolderOf(file), password);
}

inline void OpenFile(data::Connection& c, const std::string& file) {
    c.SetConnectionString(ConnectionFor(file));
    c.Open();
}

}  // namespace feldwerk::testing
