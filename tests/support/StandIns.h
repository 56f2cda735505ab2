// Things that are not regular files, put where the program expects one of
// its text files: a folder, a named pipe, a link to an endless device. A pipe
// comes with a writer that feeds any reader who waits on it, so that a
// reader who waits gets an answer instead of hanging the test.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace feldwerk::testing {

enum class StandIn { Folder, Pipe, EndlessDevice };

inline const char* StandInName(StandIn kind) {
    switch (kind) {
        case StandIn::Folder:
            return "folder";
        case StandIn::Pipe:
            return "named pipe";
        case StandIn::EndlessDevice:
            return "link to /dev/zero";
    }
    return "?";
}

// Creates the stand-in at path; for a pipe, feeds `feed` to every reader
// that opens it while this object lives.
class StandInFile {
  public:
    StandInFile(StandIn kind, const std::filesystem::path& path, std::string feed = "ein\r\n")
        : path_(path), feed_(std::move(feed)) {
        std::filesystem::create_directories(path.parent_path());
        switch (kind) {
            case StandIn::Folder:
                std::filesystem::create_directory(path);
                break;
            case StandIn::Pipe:
                if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
                writer_ = std::thread([this] { Feed(); });
                break;
            case StandIn::EndlessDevice:
                std::filesystem::create_symlink("/dev/zero", path);
                break;
        }
    }
    ~StandInFile() {
        done_ = true;
        if (writer_.joinable()) writer_.join();
    }
    StandInFile(const StandInFile&) = delete;
    StandInFile& operator=(const StandInFile&) = delete;

  private:
    void Feed() {
        // A reader may close between our open and write; the write must then
        // fail with EPIPE instead of ending the test process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!done_) {
            // Opening for writing without waiting succeeds only while a reader has it open.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                [[maybe_unused]] const auto n = ::write(fd, feed_.data(), feed_.size());
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::filesystem::path path_;
    std::string feed_;
    std::atomic<bool> done_{false};
    std::thread writer_;
};

}  // namespace feldwerk::testing
