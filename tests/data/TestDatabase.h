// Test fixtures: a temporary folder removed at the end of the test, and
// SQLite files made from a script, opened through the data layer.
#pragma once

#include <sqlite3.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "data/Connection.h"
#include "data/ConnectionString.h"

namespace feldwerk::testing {

class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "feldwerk-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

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
