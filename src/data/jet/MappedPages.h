// The pages of a file as the file holds them, mapped into memory read-only
// (the kernel keeps what it can and drops what it needs): for reading a
// whole file once, as the consistency check does, without holding it in the
// process's own memory. Pages read count in the process's resident memory
// while they stay mapped in, so every few megabytes read the mapping lets
// go of them (a page read again comes back from the kernel's cache). Pages
// encoded with the file's key are decoded as they are first read, and those
// copies kept.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/jet/FileSystem.h"
#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

class MappedPages final : public PageSource {
  public:
    // Maps file (which must stay open and unchanged while the object lives).
    // Throws IoError when mapping fails.
    MappedPages(const File& file, std::size_t pageSize, std::uint32_t key);
    MappedPages(const MappedPages&) = delete;
    MappedPages& operator=(const MappedPages&) = delete;
    ~MappedPages() override;

    std::uint32_t PageCount() const override { return pages_; }
    std::size_t PageSize() const override { return pageSize_; }
    std::span<const std::uint8_t> PageBytes(std::uint32_t n) const override;
    // Bytes after the last whole page.
    std::size_t Trailing() const noexcept { return size_ % pageSize_; }

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pageSize_;
    std::uint32_t key_;
    std::uint32_t pages_ = 0;
    mutable std::size_t handedOut_ = 0;  // bytes since the mapping last let go
    mutable std::map<std::uint32_t, std::vector<std::uint8_t>> decoded_;
};

}  // namespace feldwerk::data::jet
