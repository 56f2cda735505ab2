#include "data/jet/MappedPages.h"

#include <sys/mman.h>

#include <array>
#include <cerrno>

#include "data/jet/FormatError.h"
#include "data/jet/JetRc4.h"

namespace feldwerk::data::jet {

namespace {

// Enough that pages read again soon are still mapped in, little beside the
// tables held in memory.
constexpr std::size_t kResidentBytes = std::size_t{16} << 20;

}  // namespace

MappedPages::MappedPages(const File& file, std::size_t pageSize, std::uint32_t key)
    : pageSize_(pageSize), key_(key) {
    size_ = static_cast<std::size_t>(file.Size());
    // Rounds down: a partial page at the end is not counted and cannot be read.
    pages_ = static_cast<std::uint32_t>(size_ / pageSize_);
    // mmap rejects a length of 0, so an empty file stays unmapped, with no pages.
    if (size_ == 0) return;
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, file.Descriptor(), 0);
    if (p == MAP_FAILED) throw IoError("map", file.Path(), errno);
    data_ = static_cast<const std::uint8_t*>(p);
}

MappedPages::~MappedPages() {
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

std::span<const std::uint8_t> MappedPages::PageBytes(std::uint32_t n) const {
    if (n >= pages_) {
        throw FormatError(n, "page " + std::to_string(n) + " is beyond the end of the file (" +
                                 std::to_string(pages_) + " pages)");
    }
    handedOut_ += pageSize_;
    if (handedOut_ > kResidentBytes) {
        // Spans handed out stay valid: the file is unchanged, so a page let go
        // reads the same when it is touched again.
        ::madvise(const_cast<std::uint8_t*>(data_), size_, MADV_DONTNEED);
        handedOut_ = 0;
    }
    const std::span<const std::uint8_t> stored(data_ + static_cast<std::size_t>(n) * pageSize_,
                                               pageSize_);
    if (key_ == 0 || n == 0) return stored;
    auto it = decoded_.find(n);
    if (it == decoded_.end()) {
        std::vector<std::uint8_t> page(stored.begin(), stored.end());
        const std::uint32_t k = key_ ^ n;
        const std::array<std::uint8_t, 4> pageKey = {
            static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
            static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 24)};
        ApplyRc4(pageKey, page);
        it = decoded_.emplace(n, std::move(page)).first;
    }
    return it->second;
}

}  // namespace feldwerk::data::jet
