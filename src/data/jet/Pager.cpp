/*
 * Keeps decoded pages in a cache and collects changes to them until Commit writes them as one
 * group. Load brings a page in and decodes it; Modify and Append mark pages dirty and list them in
 * dirty_, and a dirty page is not evicted, since the cache holds its only changed copy. Savepoints
 * keep page images from before a change, which Rollback copies back and Release hands down. Commit
 * journals the originals before it overwrites anything, so a failed write can be undone from the
 * journal.
 */
#include "data/jet/Pager.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "data/jet/FormatError.h"
#include "data/jet/JetRc4.h"
#include "data/jet/Journal.h"

namespace feldwerk::data::jet {

Pager::Pager(File file, std::size_t pageSize, std::uint32_t key, std::size_t cachePages)
    : file_(std::move(file)),
      pageSize_(pageSize),
      key_(key),
      budget_(std::max<std::size_t>(cachePages, 16)) {
    // The division rounds down, so a partial page at the end of the file is not counted.
    diskPages_ = static_cast<std::uint32_t>(file_.Size() / pageSize_);
    pageCount_ = diskPages_;
}

// Serves both directions, since RC4 with the same key encodes and decodes. Page 0 is left as
// stored, and a key of 0 means that no page is encoded.
void Pager::Code(std::uint32_t n, std::span<std::uint8_t> bytes) const {
    if (key_ == 0 || n == 0) return;
    const std::uint32_t pageKey = key_ ^ n;
    const std::array<std::uint8_t, 4> key = {
        static_cast<std::uint8_t>(pageKey), static_cast<std::uint8_t>(pageKey >> 8),
        static_cast<std::uint8_t>(pageKey >> 16), static_cast<std::uint8_t>(pageKey >> 24)};
    ApplyRc4(key, bytes);
}

Pager::Entry& Pager::Load(std::uint32_t n) const {
    if (n >= pageCount_) {
        throw FormatError(n, "page " + std::to_string(n) + " is beyond the end of the file (" +
                                 std::to_string(pageCount_) + " pages)");
    }
    const auto it = cache_.find(n);
    if (it != cache_.end()) {
        it->second.used = ++tick_;
        return it->second;
    }
    Entry e;
    e.bytes = std::make_unique<std::uint8_t[]>(pageSize_);
    const std::span<std::uint8_t> bytes(e.bytes.get(), pageSize_);
    if (file_.ReadAt(static_cast<std::uint64_t>(n) * pageSize_, bytes) != pageSize_) {
        throw FormatError(n, "page " + std::to_string(n) + " cannot be read in full");
    }
    Code(n, bytes);
    e.version = ++epoch_;
    e.used = ++tick_;
    // Eviction runs before the new page is inserted, so that page cannot be its victim. With a
    // budget of 4096, a cache still holding 10000 pages afterwards sets the next try at 14096.
    if (cache_.size() >= evictAt_) {
        EvictOlderThan(operationStart_);
        // What could not go (changed pages, the operation's own) waits for
        // another budget's worth of reads before the next try.
        evictAt_ = std::max(2 * budget_, cache_.size() + budget_);
    }
    return cache_.emplace(n, std::move(e)).first->second;
}

void Pager::EvictOlderThan(std::uint64_t tick) const {
    // Candidates are gathered first because erasing inside the loop over cache_ would invalidate
    // its iterator. Sorted by last use, the longest unused go first, and only until the budget is
    // met.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> clean;
    for (const auto& [n, e] : cache_) {
        if (!e.dirty && e.used < tick) clean.emplace_back(e.used, n);
    }
    std::sort(clean.begin(), clean.end());
    for (const auto& [used, n] : clean) {
        if (cache_.size() <= budget_) break;
        cache_.erase(n);
    }
}

std::span<const std::uint8_t> Pager::PageBytes(std::uint32_t n) const {
    return std::span<const std::uint8_t>(Load(n).bytes.get(), pageSize_);
}

std::span<std::uint8_t> Pager::Modify(std::uint32_t n) {
    Entry& e = Load(n);
    if (!savepoints_.empty()) {
        Savepoint& top = savepoints_.back();
        // The first change after Begin saves the image; later ones must not replace it with newer
        // bytes. Pages appended since Begin need none, as Rollback drops them. Only the top
        // savepoint is served, because Release passes images down.
        if (n < top.pageCount && top.images.count(n) == 0) {
            Image image;
            image.bytes = std::make_unique<std::uint8_t[]>(pageSize_);
            std::memcpy(image.bytes.get(), e.bytes.get(), pageSize_);
            image.wasDirty = e.dirty;
            top.images.emplace(n, std::move(image));
        }
    }
    if (!e.dirty) {
        e.dirty = true;
        dirty_.push_back(n);
    }
    e.version = ++epoch_;
    return std::span<std::uint8_t>(e.bytes.get(), pageSize_);
}

std::uint32_t Pager::Append() {
    const std::uint32_t n = pageCount_++;
    Entry e;
    e.bytes = std::make_unique<std::uint8_t[]>(pageSize_);
    std::memset(e.bytes.get(), 0, pageSize_);
    e.dirty = true;
    e.version = ++epoch_;
    e.used = ++tick_;
    cache_.insert_or_assign(n, std::move(e));
    dirty_.push_back(n);
    return n;
}

std::uint64_t Pager::Version(std::uint32_t n) const {
    const auto it = cache_.find(n);
    return it == cache_.end() ? 0 : it->second.version;
}

void Pager::Begin() {
    savepoints_.push_back(Savepoint{pageCount_, {}});
}

void Pager::Release() {
    if (savepoints_.empty()) return;
    Savepoint top = std::move(savepoints_.back());
    savepoints_.pop_back();
    if (savepoints_.empty()) return;
    Savepoint& outer = savepoints_.back();
    for (auto& [n, image] : top.images) {
        // An image the outer savepoint already has is older and must win. Pages at or past its
        // page count were appended after it began, so their images are dropped.
        if (n < outer.pageCount && outer.images.count(n) == 0) {
            outer.images.emplace(n, std::move(image));
        }
    }
}

void Pager::DropAppendedFrom(std::uint32_t count) {
    for (std::uint32_t n = count; n < pageCount_; ++n) cache_.erase(n);
    pageCount_ = count;
    std::erase_if(dirty_, [&](std::uint32_t n) { return n >= count; });
}

void Pager::Rollback() {
    if (savepoints_.empty()) return;
    Savepoint top = std::move(savepoints_.back());
    savepoints_.pop_back();
    for (auto& [n, image] : top.images) {
        Entry& e = cache_.at(n);  // a changed page stays cached until the group ends
        std::memcpy(e.bytes.get(), image.bytes.get(), pageSize_);
        // A new version rather than the old one: a parse made between the change and the rollback
        // must not look current.
        e.version = ++epoch_;
        // A page already dirty at its first change under this savepoint still belongs to the group
        // and stays in dirty_.
        if (!image.wasDirty) {
            e.dirty = false;
            std::erase(dirty_, n);
        }
    }
    DropAppendedFrom(top.pageCount);
}

void Pager::Discard() {
    // Appended pages are dirty from the start, so they leave the cache here too and the page count
    // can return to that of the file.
    for (const std::uint32_t n : dirty_) cache_.erase(n);
    dirty_.clear();
    savepoints_.clear();
    pageCount_ = diskPages_;
}

void Pager::Invalidate() {
    Discard();
    cache_.clear();
    diskPages_ = static_cast<std::uint32_t>(file_.Size() / pageSize_);
    pageCount_ = diskPages_;
}

void Pager::Trim() {
    // The quarter of slack avoids evicting for a few pages: a budget of 4096 trims from 5121 pages
    // on. With tick_ + 1 even the page used last may go.
    if (cache_.size() > budget_ + budget_ / 4) EvictOlderThan(tick_ + 1);
    evictAt_ = std::max(2 * budget_, cache_.size() + budget_);
}

void Pager::Commit() {
    savepoints_.clear();
    if (dirty_.empty()) return;
    std::vector<std::uint32_t> pages = dirty_;
    // In ascending order the appended pages, all of them dirty, extend the file without gaps.
    std::sort(pages.begin(), pages.end());
    // The stored bytes of page n as the group writes them (encoded where
    // the file is): the cached page itself, or an encoded copy in scratch.
    std::vector<std::uint8_t> scratch(pageSize_);
    // With a key the result lies in scratch and holds only until the next call, so each caller
    // uses it up at once.
    auto stored = [&](std::uint32_t n) -> std::span<const std::uint8_t> {
        const Entry& e = cache_.at(n);
        if (key_ == 0 || n == 0) return std::span<const std::uint8_t>(e.bytes.get(), pageSize_);
        std::memcpy(scratch.data(), e.bytes.get(), pageSize_);
        Code(n, scratch);
        return scratch;
    };
    bool journaled = false;
    try {
        JournalWriter journal(file_.Fs(), file_.Path(), pageSize_, diskPages_, pageCount_);
        std::vector<std::uint8_t> original(pageSize_);
        for (const std::uint32_t n : pages) {
            const std::uint64_t digest = Journal::Digest(stored(n));
            // The original is journaled as read from the file, still encoded, so it can go back
            // unchanged. A page beyond the old end has no original and gets only its digest.
            if (n < diskPages_) {
                if (file_.ReadAt(static_cast<std::uint64_t>(n) * pageSize_, original) !=
                    pageSize_) {
                    throw FormatError(n, "page " + std::to_string(n) + " cannot be read in full");
                }
                journal.Add(n, original, digest);
            } else {
                journal.Add(n, {}, digest);
            }
        }
        journal.Finish();
        journaled = true;
        // No page is overwritten before Finish has returned; a failure up to there leaves the
        // database file untouched.
        for (const std::uint32_t n : pages) {
            file_.WriteAt(static_cast<std::uint64_t>(n) * pageSize_, stored(n));
        }
        file_.Sync();
        // Until the journal is gone it undoes the group at the next open, so
        // a journal that stays means a failed commit.
        Journal::Remove(file_.Fs(), file_.Path());
    } catch (...) {
        if (journaled) {
            // Put the file back as it was; if that fails too, the journal
            // stays for the next open.
            try {
                Journal::Recover(file_.Fs(), file_, pageSize_, false);
            } catch (...) {
                broken_ = true;
            }
        } else {
            try {
                Journal::Remove(file_.Fs(), file_.Path());
            } catch (...) {
            }
        }
        // diskPages_ still has its old value here, so the page count falls back to the size before
        // the group.
        Discard();
        throw;
    }
    // The pages stay cached as clean, since their decoded bytes now match the file.
    for (const std::uint32_t n : pages) cache_.at(n).dirty = false;
    dirty_.clear();
    diskPages_ = pageCount_;
    evictAt_ = std::max(2 * budget_, cache_.size() + budget_);
}

}  // namespace feldwerk::data::jet
