// A fresh folder below the system's temporary folder, removed with its
// contents when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "FileBytes.h"

namespace feldwerk::testing {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "feldwerk-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const noexcept { return path_; }
    // The path of a file below the folder, as text.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

    // Writes bytes into a file below the folder, creating its folders.
    std::filesystem::path Write(const std::filesystem::path& name, const std::string& bytes) const {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // The file's bytes; "" when it does not exist.
    std::string Read(const std::filesystem::path& name) const { return FileBytes(path_ / name); }

  private:
    std::filesystem::path path_;
};

}  // namespace feldwerk::testing
