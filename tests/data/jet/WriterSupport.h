// Support for the tests that write Access files: copies of the files made by
// Access in a temporary folder, their bytes, and a file system that fails or
// stops at a chosen call (a full disk, an I/O error, a process killed between
// two system calls).
#pragma once

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AccessFiles.h"
#include "ExportedRows.h"
#include "TempFolder.h"
#include "data/jet/AccessWriter.h"
#include "data/jet/FileSystem.h"
#include "data/jet/JetRc4.h"

namespace feldwerk::data::jet::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a Jet 4 file encoded as Access encodes a database: the key in
// the masked header, every page after the header RC4'd with key ^ page.
inline Bytes Encoded(Bytes b, std::uint32_t key, std::size_t pageSize = 4096) {
    for (int i = 0; i < 4; ++i) b[0x3e + i] ^= static_cast<std::uint8_t>(key >> (8 * i));
    for (std::uint32_t n = 1; n < b.size() / pageSize; ++n) {
        const std::uint32_t k = key ^ n;
        const std::uint8_t pageKey[] = {
            static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
            static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 24)};
        ApplyRc4(pageKey, std::span(b).subspan(n * pageSize, pageSize));
    }
    return b;
}

// A writable copy of a file made by Access in folder (named as the file); ""
// when the shared files are absent.
inline std::string CopyOf(const std::string& name, const feldwerk::testing::TempFolder& folder) {
    const std::string source = AccessFile(name);
    if (source.empty()) return "";
    const std::string target = folder.File(std::filesystem::path(name).filename().string());
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    return target;
}

// Counts the calls that change files (write, flush, truncate, remove) and
// makes every one from call failAt on fail with error, as a process that
// stopped there would leave the files. failAt 0 fails nothing.
class FaultyFileSystem : public FileSystem {
  public:
    explicit FaultyFileSystem(std::size_t failAt = 0, int error = EIO)
        : failAt_(failAt), error_(error) {}

    std::size_t Calls() const noexcept { return calls_; }
    bool Failed() const noexcept { return failAt_ != 0 && calls_ >= failAt_; }

    ssize_t PWrite(int fd, const void* buf, std::size_t n, off_t at) override {
        if (Stop()) return -1;
        return FileSystem::PWrite(fd, buf, n, at);
    }
    int FSync(int fd) override { return Stop() ? -1 : FileSystem::FSync(fd); }
    int FTruncate(int fd, off_t size) override {
        return Stop() ? -1 : FileSystem::FTruncate(fd, size);
    }
    int Unlink(const std::string& path) override { return Stop() ? -1 : FileSystem::Unlink(path); }
    int Open(const std::string& path, int flags, mode_t mode) override {
        if ((flags & (O_CREAT | O_TRUNC)) != 0 && Stop()) return -1;
        return FileSystem::Open(path, flags, mode);
    }

  private:
    bool Stop() {
        ++calls_;
        if (failAt_ != 0 && calls_ >= failAt_) {
            errno = error_;
            return true;
        }
        return false;
    }
    std::size_t failAt_;
    int error_;
    std::size_t calls_ = 0;
};

// How mdb-export's reading of table differs from ours: "" when it reads
// what our reader reads, row for row (only the rows at the places of only,
// when given, and as many rows), or when mdbtools is not installed.
// (Debian's mdb-export garbles some ACE 14 files made by Access.)
inline std::string ExportDisagreement(AccessWriter& w, const std::string& table,
                                      const std::vector<RowPointer>* only = nullptr) {
    if (!HaveMdbExport()) return "";
    std::vector<std::uint8_t> types;
    for (const auto* c : w.Columns(table)) types.push_back(c->type);
    std::string error;
    const auto theirs = MdbExportRows(w.Path(), table, types, error);
    if (!theirs) return "mdb-export fails: " + error;
    std::size_t r = 0;
    for (const auto id : w.Rows(table)) {
        if (r >= theirs->size()) return "mdb-export reads fewer rows than ours";
        if (only != nullptr && std::find(only->begin(), only->end(), id) == only->end()) {
            ++r;
            continue;
        }
        std::vector<std::string> row;
        for (const auto& v : w.Read(table, id)) row.push_back(ExportFormat(v));
        const auto& other = (*theirs)[r];
        if (other.size() != row.size()) return "row " + std::to_string(r) + ": other columns";
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (other[c] == row[c]) continue;
            auto cut = [](const std::string& t) {
                return t.size() > 60 ? "..." + t.substr(t.size() - 60) : t;
            };
            return "row " + std::to_string(r) + ", column " + std::to_string(c) + ": ours '" +
                   cut(row[c]) + "', mdb-export's '" + cut(other[c]) + "'";
        }
        ++r;
    }
    if (r != theirs->size()) return "mdb-export reads more rows than ours";
    return "";
}

inline void ExpectExportAgrees(AccessWriter& w, const std::string& table, const std::string& when) {
    EXPECT_EQ(ExportDisagreement(w, table), "") << when;
}

}  // namespace feldwerk::data::jet::testing
