/*
 * Reads a bounded front part of a regular file and returns it as raw bytes or as decoded lines.
 * Both public readers rest on ReadPrefix, which checks the opened file, reads it and reports
 * whether it was cut at the limit. They differ in what a cut means: ReadRegularFile refuses the
 * file, ReadFirstLines drops the unfinished last line.
 */
#include "app/TextFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "app/TextDecoding.h"

namespace feldwerk::app {
namespace {

// Closes the descriptor on every way out of ReadPrefix. Copying is deleted because two owners
// would close the same number twice.
class FileHandle {
  public:
    explicit FileHandle(int fd) noexcept : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const noexcept { return fd_; }

  private:
    int fd_;
};

struct Prefix {
    std::string bytes;  // at most maxBytes
    bool cut = false;   // the file holds more than that
};

// Up to maxBytes of a regular file, and whether it goes on beyond them.
std::optional<Prefix> ReadPrefix(const std::filesystem::path& file, std::size_t maxBytes,
                                 FileReadFailure* failure) {
    // O_NONBLOCK: opening a pipe must not wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *failure = errno == ENOENT || errno == ENOTDIR ? FileReadFailure::Missing
                                                       : FileReadFailure::Unreadable;
        return std::nullopt;
    }
    FileHandle handle(fd);
    struct stat st {};
    // Asks the open descriptor and not the path, so the kind that is checked belongs to the very
    // file that is read.
    if (::fstat(fd, &st) != 0) {
        *failure = FileReadFailure::Unreadable;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        *failure = FileReadFailure::NotARegularFile;
        return std::nullopt;
    }
    // One byte beyond the limit tells a file that goes on, even one that
    // grew since fstat.
    const std::size_t wanted = maxBytes == kNoLimit ? kNoLimit : maxBytes + 1;
    Prefix prefix;
    // The extra byte leaves room for the read that returns 0: a 10-byte file gets 11 bytes and
    // needs no growth. With kNoLimit, wanted is not raised by one, since that would wrap to 0.
    prefix.bytes.resize(
        std::min(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1, wanted));
    std::size_t got = 0;
    for (;;) {
        if (got == prefix.bytes.size()) {
            if (got == wanted) break;
            // Reached when the file is longer than fstat said. The added 4096 makes small buffers
            // grow quickly: 11 bytes become 4118, unless wanted is less.
            prefix.bytes.resize(std::min(wanted, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd, prefix.bytes.data() + got, prefix.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *failure = FileReadFailure::Unreadable;
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // With a limit of 100, wanted is 101: a file of exactly 100 bytes is not cut, while one of 101
    // or more is, and is trimmed to 100.
    prefix.cut = got > maxBytes;
    prefix.bytes.resize(std::min(got, maxBytes));
    *failure = FileReadFailure::None;
    return prefix;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                           FileReadFailure* failure) {
    FileReadFailure ignored = FileReadFailure::None;
    FileReadFailure& reason = failure != nullptr ? *failure : ignored;
    auto prefix = ReadPrefix(file, maxBytes, &reason);
    if (!prefix) return std::nullopt;
    if (prefix->cut) {
        // ReadPrefix counts a cut as success and has set None, so the reason must be replaced
        // here.
        reason = FileReadFailure::TooLarge;
        return std::nullopt;
    }
    return std::move(prefix->bytes);
}

std::optional<std::vector<std::string>> ReadFirstLines(const std::filesystem::path& file,
                                                       std::size_t count, std::size_t maxBytes) {
    FileReadFailure failure = FileReadFailure::None;
    auto prefix = ReadPrefix(file, maxBytes, &failure);
    if (!prefix) return std::nullopt;
    std::string_view bytes = prefix->bytes;
    if (prefix->cut) {
        // Only lines that end within the limit are whole.
        const auto lastEnd = bytes.find_last_of("\r\n");
        bytes =
            lastEnd == std::string_view::npos ? std::string_view() : bytes.substr(0, lastEnd + 1);
    }
    auto lines = SplitLines(DecodeFileText(bytes));
    // Only ever shortens; a file with fewer lines gives fewer.
    if (lines.size() > count) lines.resize(count);
    return lines;
}

std::string FileReadFailureText(FileReadFailure failure, std::size_t maxBytes) {
    switch (failure) {
        case FileReadFailure::None:
            return "";
        case FileReadFailure::Missing:
            return "nicht vorhanden / missing";
        case FileReadFailure::NotARegularFile:
            return "keine gewöhnliche Datei / not a regular file";
        case FileReadFailure::TooLarge: {
            const std::string limit = maxBytes >= 1024 * 1024
                                          ? std::to_string(maxBytes / (1024 * 1024)) + " MiB"
                                          : std::to_string(maxBytes / 1024) + " KiB";
            return "größer als " + limit + " / larger than " + limit;
        }
        case FileReadFailure::Unreadable:
            return "nicht lesbar / cannot be read";
    }
    return "";
}

}  // namespace feldwerk::app
