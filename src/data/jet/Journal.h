// The rollback journal of a commit group, "<database>-journal": the stored
// bytes of every page the group overwrites, the database's page count before
// it, and a digest of each page's new content. It is made durable before the
// database is written and removed once the database is flushed, so a journal
// found at open means an interrupted commit, which Recover undoes.
//
// Layout (little-endian): a 512-byte header, written last (magic, page size,
// page counts before and after, record count, salt, checksum), then one
// record per page: page number, whether the original bytes follow, the new
// content's digest, the record's checksum, the original bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/jet/FileSystem.h"

namespace feldwerk::data::jet {

struct JournalPage {
    std::uint32_t page = 0;
    std::vector<std::uint8_t> original;  // stored bytes; empty for a page the group appends
    std::uint64_t newDigest = 0;         // of the stored bytes the group writes
};

// Writes a journal record by record, so that a large group needs no copy of
// its pages in memory. Finish makes it count.
class JournalWriter {
  public:
    // Creates the journal of database (of originalPages pages, finalPages
    // after the group). Throws IoError.
    JournalWriter(FileSystem& fs, const std::string& database, std::size_t pageSize,
                  std::uint32_t originalPages, std::uint32_t finalPages);
    // One page the group writes: its stored bytes before (empty for a page it
    // appends) and the digest of what it writes. Throws IoError.
    void Add(std::uint32_t page, std::span<const std::uint8_t> original, std::uint64_t newDigest);
    // Flushes the records, then writes and flushes the header, then the
    // folder. Throws IoError; an unfinished journal has no valid header.
    void Finish();

  private:
    void Flush();

    FileSystem& fs_;
    std::string path_;
    File file_;
    std::size_t pageSize_;
    std::uint32_t originalPages_, finalPages_;
    std::uint64_t salt_;
    std::uint32_t records_ = 0;
    std::uint64_t offset_;
    std::vector<std::uint8_t> buffer_;
};

class Journal {
  public:
    static std::string PathFor(const std::string& database);

    // Writes the journal of a group that changes pages of database (which
    // held originalPages pages and will hold finalPages) and flushes it and
    // its folder. Throws IoError; a journal left half-written by a failure
    // has no valid header and is harmless.
    static void Write(FileSystem& fs, const std::string& database, std::size_t pageSize,
                      std::uint32_t originalPages, std::uint32_t finalPages,
                      std::span<const JournalPage> pages);

    // Removes the journal of database and flushes the folder. When the name
    // cannot be removed, the header is overwritten so that the journal no
    // longer counts. Throws IoError when neither works.
    static void Remove(FileSystem& fs, const std::string& database);

    // What Recover did.
    enum class Outcome { None, Discarded, RolledBack };

    // Looks for a journal beside db (open for reading and writing) and undoes
    // the interrupted commit it records: its pages written back, the file cut
    // to its old length, flushed, the journal removed. A journal without a
    // valid header is removed (its group never wrote the database). Throws
    // DataError 3343 when the journal is damaged beyond its header or the
    // database was changed since by someone else (pages that are neither the
    // old nor the new content), leaving both files as they are; IoError when
    // writing fails. checkOthers false skips the test for other writers (the
    // writer undoing its own failed write, whose pages may be half written).
    static Outcome Recover(FileSystem& fs, const File& db, std::size_t pageSize,
                           bool checkOthers = true);

    // The digest the journal keeps of a page's stored bytes.
    static std::uint64_t Digest(std::span<const std::uint8_t> bytes, std::uint64_t salt = 0);
};

}  // namespace feldwerk::data::jet
