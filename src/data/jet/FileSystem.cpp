/*
 * Wraps the POSIX file calls in overridable methods and builds on them a File that owns one
 * descriptor and turns failures into exceptions. FileSystem hands back raw results and leaves
 * errno set; ReadAt and WriteAt carry on after interrupted or partial transfers, and the failures
 * that File reports go through IoError, which picks the error code and the text. WriteAt alone
 * does not make data durable: Sync does that for the content and SyncDirectoryOf for the name.
 */
#include "data/jet/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace feldwerk::data::jet {

int FileSystem::Open(const std::string& path, int flags, mode_t mode) {
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor, and with
    // it the open file description that holds the lock.
    return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}
int FileSystem::Close(int fd) {
    return ::close(fd);
}
ssize_t FileSystem::PRead(int fd, void* buf, std::size_t n, off_t at) {
    return ::pread(fd, buf, n, at);
}
ssize_t FileSystem::PWrite(int fd, const void* buf, std::size_t n, off_t at) {
    return ::pwrite(fd, buf, n, at);
}
int FileSystem::FSync(int fd) {
    return ::fsync(fd);
}
int FileSystem::FTruncate(int fd, off_t size) {
    return ::ftruncate(fd, size);
}
int FileSystem::Unlink(const std::string& path) {
    return ::unlink(path.c_str());
}
int FileSystem::Stat(const std::string& path, struct stat& out) {
    return ::stat(path.c_str(), &out);
}
int FileSystem::FStat(int fd, struct stat& out) {
    return ::fstat(fd, &out);
}
int FileSystem::LockWhole(int fd, bool exclusive) {
    // Zeroed as a whole because F_OFD_SETLK requires l_pid to be 0. The call does not wait: a
    // conflicting lock makes it return -1 at once, and FileLock does the retrying.
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however far the file grows
    // Open-file-description locks: held by this descriptor, not dropped when
    // another descriptor of the process on the same file closes.
    return ::fcntl(fd, F_OFD_SETLK, &lock);
}

FileSystem& FileSystem::Posix() {
    static FileSystem posix;
    return posix;
}

DataError IoError(const std::string& what, const std::string& path, int err) {
    // EFBIG, a file grown past its size limit, is reported like a full disk.
    const bool full = err == ENOSPC || err == EDQUOT || err == EFBIG;
    const std::string reason = std::strerror(err);
    if (full) {
        return DataError(errc::kDiskFull, "Nicht genügend Speicherplatz für '" + path +
                                              "' / Not enough disk space for '" + path + "' (" +
                                              what + ": " + reason + ")");
    }
    return DataError(errc::kCannotOpen, "Die Datei '" + path + "': " + what +
                                            " gescheitert / The file '" + path + "': " + what +
                                            " failed (" + reason + ")");
}

File::File(FileSystem& fs, std::string path, int flags, mode_t mode)
    : fs_(&fs), path_(std::move(path)) {
    fd_ = fs_->Open(path_, flags, mode);
    if (fd_ < 0) throw IoError("open", path_, errno);
}

File File::TryOpen(FileSystem& fs, std::string path, int flags, int* err, mode_t mode) {
    File f;
    f.fs_ = &fs;
    f.path_ = std::move(path);
    f.fd_ = fs.Open(f.path_, flags, mode);
    // err is written only on failure and keeps its old value after a successful open.
    if (f.fd_ < 0 && err != nullptr) *err = errno;
    return f;
}

File::File(File&& other) noexcept : fs_(other.fs_), path_(std::move(other.path_)), fd_(other.fd_) {
    // Otherwise both destructors would close the same descriptor number, which may by then belong
    // to another file.
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    // Self-assignment would otherwise close the descriptor that the object is to keep.
    if (this != &other) {
        Close();
        fs_ = other.fs_;
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

File::~File() {
    Close();
}

void File::Close() {
    if (fd_ >= 0) fs_->Close(fd_);
    // Makes a second Close, or the destructor after it, do nothing.
    fd_ = -1;
}

// pread may deliver less than asked, so the loop goes on from done until out is full or a read
// returns 0. In a file of 5096 bytes, a 4096-byte read at offset 4096 returns 1000.
std::size_t File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = fs_->PRead(fd_, out.data() + done, out.size() - done,
                                     static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError("read", path_, errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) const {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = fs_->PWrite(fd_, data.data() + done, data.size() - done,
                                      static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError("write", path_, errno);
        }
        // A write of 0 bytes sets no errno and could repeat forever, so it is reported as EIO.
        if (n == 0) throw IoError("write", path_, EIO);
        done += static_cast<std::size_t>(n);
    }
}

void File::Sync() const {
    if (fs_->FSync(fd_) != 0) throw IoError("flush", path_, errno);
}

void File::Truncate(std::uint64_t size) const {
    if (fs_->FTruncate(fd_, static_cast<off_t>(size)) != 0) throw IoError("truncate", path_, errno);
}

struct stat File::Status() const {
    struct stat st {};
    if (fs_->FStat(fd_, st) != 0) throw IoError("stat", path_, errno);
    return st;
}

std::uint64_t File::Size() const {
    return static_cast<std::uint64_t>(Status().st_size);
}

void SyncDirectoryOf(FileSystem& fs, const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare name such as a.mdb has no parent path; its directory is the current one.
    if (dir.empty()) dir = ".";
    File d(fs, dir, O_RDONLY | O_DIRECTORY);
    d.Sync();
}

}  // namespace feldwerk::data::jet
