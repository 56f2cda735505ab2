// The writer's pages of one Access file: read on demand through a bounded
// cache (a 2 GB file is never held whole), changed in memory within a commit
// group, undone to a savepoint, and committed through the rollback journal:
// originals journaled and flushed, pages written (encoded with the file's key
// where the file has one), the file flushed, the journal removed.
//
// Spans from PageBytes and Modify stay valid until the next Trim, Discard or
// Invalidate, which the writer calls only between its operations, and
// through the current operation (StartOperation): a cache grown to twice its
// budget evicts only clean pages no part of the operation has touched.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/jet/FileSystem.h"
#include "data/jet/PageFile.h"

namespace feldwerk::data::jet {

class Pager final : public PageSource {
  public:
    // Pages of file (kept open by the pager; writable when opened so), of
    // pageSize bytes, pages 1 and up RC4-encoded with key ^ page when key is
    // not 0. cachePages bounds the clean pages kept.
    Pager(File file, std::size_t pageSize, std::uint32_t key, std::size_t cachePages = 4096);

    std::uint32_t PageCount() const override { return pageCount_; }
    std::size_t PageSize() const override { return pageSize_; }
    // Decoded page n as the group sees it. Throws FormatError for a page
    // beyond the end, IoError when reading fails.
    std::span<const std::uint8_t> PageBytes(std::uint32_t n) const override;

    // Page n made part of the group and writable; its bytes before are kept
    // for the open savepoints. Throws as PageBytes.
    std::span<std::uint8_t> Modify(std::uint32_t n);
    // A new zero-filled page at the end of the file, part of the group.
    std::uint32_t Append();
    // Changes whenever page n's bytes may have changed (cached parses of a
    // page compare it).
    std::uint64_t Version(std::uint32_t n) const;

    // Savepoints nest: Begin opens one, Release folds it into the one below
    // (or the group), Rollback restores every page it saw change and drops
    // pages appended since. Release and Rollback without one are no-ops.
    void Begin();
    void Release();
    void Rollback();
    std::size_t Depth() const noexcept { return savepoints_.size(); }

    bool HasChanges() const noexcept { return !dirty_.empty(); }
    // Writes the group (every savepoint released first). Throws IoError;
    // when the file could not be restored after a failed write the journal
    // stays beside it for the next open and Broken() turns true. After a
    // failure the group is discarded either way.
    void Commit();
    // Forgets the group's changes.
    void Discard();
    // Forgets every cached page (the file changed under us); requires no
    // changes.
    void Invalidate();
    // Evicts clean pages beyond the budget.
    void Trim();
    // Starts an operation: the pages it touches stay cached until the next.
    void StartOperation() noexcept { operationStart_ = tick_ + 1; }

    bool Broken() const noexcept { return broken_; }
    const File& Db() const noexcept { return file_; }
    // Pages in the cache, for tests and the benchmark's memory figures.
    std::size_t CachedPages() const noexcept { return cache_.size(); }

  private:
    struct Entry {
        std::unique_ptr<std::uint8_t[]> bytes;
        bool dirty = false;
        std::uint64_t version = 0;
        mutable std::uint64_t used = 0;
    };
    struct Image {
        std::unique_ptr<std::uint8_t[]> bytes;
        bool wasDirty = false;
    };
    struct Savepoint {
        std::uint32_t pageCount = 0;
        std::unordered_map<std::uint32_t, Image> images;
    };

    Entry& Load(std::uint32_t n) const;
    void Code(std::uint32_t n, std::span<std::uint8_t> bytes) const;
    void DropAppendedFrom(std::uint32_t count);
    void EvictOlderThan(std::uint64_t tick) const;

    File file_;
    std::size_t pageSize_;
    std::uint32_t key_;
    std::size_t budget_;
    mutable std::size_t evictAt_;  // cache size that starts the next eviction
    std::uint32_t pageCount_ = 0;  // as the group sees it
    std::uint32_t diskPages_ = 0;  // as the file holds them
    mutable std::unordered_map<std::uint32_t, Entry> cache_;
    mutable std::uint64_t tick_ = 0;
    mutable std::uint64_t epoch_ = 0;
    std::uint64_t operationStart_ = 0;
    std::vector<std::uint32_t> dirty_;  // in the order first changed
    std::vector<Savepoint> savepoints_;
    bool broken_ = false;
};

}  // namespace feldwerk::data::jet
