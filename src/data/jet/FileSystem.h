// The system calls the Access writer's durability rests on, behind one
// interface, so that tests can fail or interrupt any of them (a full disk, an
// I/O error, a process killed between two calls). PosixFileSystem makes the
// real calls; File owns one descriptor.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "data/values/DataError.h"

namespace feldwerk::data::jet {

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Each returns what the POSIX call returns (-1 with errno set on failure).
    virtual int Open(const std::string& path, int flags, mode_t mode);
    virtual int Close(int fd);
    virtual ssize_t PRead(int fd, void* buf, std::size_t n, off_t at);
    virtual ssize_t PWrite(int fd, const void* buf, std::size_t n, off_t at);
    virtual int FSync(int fd);
    virtual int FTruncate(int fd, off_t size);
    virtual int Unlink(const std::string& path);
    virtual int Stat(const std::string& path, struct stat& out);
    virtual int FStat(int fd, struct stat& out);
    // fcntl(F_OFD_SETLK) of the whole file: an exclusive write lock, or unlock.
    virtual int LockWhole(int fd, bool exclusive);

    // The process's file system; lives as long as the program.
    static FileSystem& Posix();
};

// The DataError for a failed call on path (errno err): 3026 for a full disk
// or quota, 3051 otherwise, naming the file, what was done and the reason.
DataError IoError(const std::string& what, const std::string& path, int err);

// An open descriptor, closed with the object.
class File {
  public:
    File() = default;
    // Opens path with flags (O_RDWR, O_CREAT, ...). Throws IoError on failure.
    File(FileSystem& fs, std::string path, int flags, mode_t mode = 0644);
    // The same, returning an invalid File (errno in *err) instead of throwing.
    static File TryOpen(FileSystem& fs, std::string path, int flags, int* err, mode_t mode = 0644);
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool IsOpen() const noexcept { return fd_ >= 0; }
    int Descriptor() const noexcept { return fd_; }
    const std::string& Path() const noexcept { return path_; }
    FileSystem& Fs() const noexcept { return *fs_; }

    // Reads exactly out.size() bytes at offset; returns the bytes read, fewer
    // only at the end of the file. Throws IoError.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
    // Writes all of data at offset. Throws IoError.
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) const;
    void Sync() const;
    void Truncate(std::uint64_t size) const;
    std::uint64_t Size() const;
    struct stat Status() const;
    void Close();

  private:
    FileSystem* fs_ = nullptr;
    std::string path_;
    int fd_ = -1;
};

// Flushes the directory that holds path, so that a created or removed file
// name is durable. Throws IoError.
void SyncDirectoryOf(FileSystem& fs, const std::string& path);

}  // namespace feldwerk::data::jet
