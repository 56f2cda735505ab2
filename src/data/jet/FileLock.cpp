/*
 * Finds the lock file that Access keeps beside a database, and holds the exclusive whole-file
 * lock, taken by polling, for the lifetime of a FileLock object.
 */
#include "data/jet/FileLock.h"

#include <cerrno>
#include <filesystem>
#include <thread>

namespace feldwerk::data::jet {

std::optional<std::string> AccessLockFile(FileSystem& fs, const std::string& database) {
    const std::filesystem::path path(database);
    // Both spellings are tried because file names can be case-sensitive. For a.mdb the first
    // candidate is a.ldb; a candidate whose Stat fails counts as absent.
    for (const char* ext : {".ldb", ".laccdb", ".LDB", ".LACCDB"}) {
        std::filesystem::path lock = path;
        lock.replace_extension(ext);
        struct stat st {};
        if (fs.Stat(lock.string(), st) == 0) return lock.string();
    }
    return std::nullopt;
}

FileLock::FileLock(const File& file, std::chrono::milliseconds timeout) : file_(file) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (file.Fs().LockWhole(file.Descriptor(), true) == 0) return;
        const int err = errno;
        if (err != EAGAIN && err != EACCES && err != EINTR) throw IoError("lock", file.Path(), err);
        // Checked only after an attempt, so a zero timeout still tries once.
        if (std::chrono::steady_clock::now() >= deadline) {
            throw DataError(errc::kLocked,
                            "Die Datenbank '" + file.Path() +
                                "' wird von einem anderen Programm beschrieben / The database '" +
                                file.Path() + "' is being written by another program");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

FileLock::~FileLock() {
    // file_ is a reference, so the File must outlive this object.
    file_.Fs().LockWhole(file_.Descriptor(), false);
}

}  // namespace feldwerk::data::jet
