// The writer's exclusive lock on a whole Access file while it writes: an
// open-file-description fcntl lock (F_OFD_SETLK), which other processes'
// locks exclude and which no other descriptor of this process can drop by
// closing. A second writer waits as the SQLite engine's busy wait does, then
// gives up with 3218. Access's own lock file beside the database
// (<name>.ldb or <name>.laccdb) means another program has the file open.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "data/jet/FileSystem.h"

namespace feldwerk::data::jet {

// How long a writer waits for another one (the SQLite engine's busy timeout).
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};

// The lock file of Access that lies beside database, if any.
std::optional<std::string> AccessLockFile(FileSystem& fs, const std::string& database);

class FileLock {
  public:
    // Locks file (which must stay open while locked), waiting up to
    // timeout. Throws DataError 3218 when another process holds it then,
    // 3051 when locking fails otherwise.
    FileLock(const File& file, std::chrono::milliseconds timeout);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

  private:
    const File& file_;
};

}  // namespace feldwerk::data::jet
