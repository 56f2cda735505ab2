/*
 * Saves the stored bytes of pages about to be overwritten and puts them back when the overwrite
 * was cut short. JournalWriter appends records from byte 512 on and leaves the header to Finish,
 * so a journal that stops early has nothing DecodeHeader accepts. Recover reads the whole journal,
 * checks header, records and the database's present pages, and starts writing once they have
 * passed. A random salt per writer is mixed into the header and record checksums, while page
 * contents are compared by digests with salt 0.
 */
#include "data/jet/Journal.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>

namespace feldwerk::data::jet {

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kRecordHead = 24;  // page, flags, new digest, checksum
constexpr std::array<std::uint8_t, 8> kMagic = {'F', 'W', 'J', 'R', 'N', 'L', '0', '1'};

// Shifting instead of copying memory keeps the low byte first on any host: 0x0A0B0C0D is stored as
// 0D 0C 0B 0A.
void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(std::uint8_t* at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return v;
}
std::uint64_t Get64(const std::uint8_t* at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return v;
}

struct Header {
    std::uint32_t pageSize = 0;
    std::uint32_t originalPages = 0;
    std::uint32_t finalPages = 0;
    std::uint32_t records = 0;
    std::uint64_t salt = 0;
};

// The checksum at byte 32 covers bytes 0 to 31, which include the salt it is started from. Bytes
// 40 to 511 stay zero and are not covered.
std::array<std::uint8_t, kHeaderSize> EncodeHeader(const Header& h) {
    std::array<std::uint8_t, kHeaderSize> b{};
    std::copy(kMagic.begin(), kMagic.end(), b.begin());
    Put32(&b[8], h.pageSize);
    Put32(&b[12], h.originalPages);
    Put32(&b[16], h.finalPages);
    Put32(&b[20], h.records);
    Put64(&b[24], h.salt);
    Put64(&b[32], Journal::Digest(std::span(b).first(32), h.salt));
    return b;
}

// Gives nothing for a short buffer, a wrong magic or a failed checksum. The size test has to come
// first, because the comparisons after it read fixed offsets.
std::optional<Header> DecodeHeader(std::span<const std::uint8_t> b) {
    if (b.size() < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), b.begin())) {
        return std::nullopt;
    }
    Header h;
    h.pageSize = Get32(&b[8]);
    h.originalPages = Get32(&b[12]);
    h.finalPages = Get32(&b[16]);
    h.records = Get32(&b[20]);
    h.salt = Get64(&b[24]);
    if (Get64(&b[32]) != Journal::Digest(b.first(32), h.salt)) return std::nullopt;
    return h;
}

// Chains two digests: the one over page, flags and new digest becomes the salt of the one over the
// data. An appended page has no data, yet its record head is still protected this way.
std::uint64_t RecordChecksum(std::uint64_t salt, std::uint32_t page, std::uint32_t flags,
                             std::uint64_t newDigest, std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 16> head{};
    Put32(&head[0], page);
    Put32(&head[4], flags);
    Put64(&head[8], newDigest);
    return Journal::Digest(data, Journal::Digest(head, salt));
}

// Recover calls this before its first write to the database, which is what makes the message's
// last sentence true. Keep new checks ahead of the rollback loop.
[[noreturn]] void Damaged(const std::string& journal, const std::string& why) {
    throw DataError(errc::kNotADatabase,
                    "Das Protokoll '" + journal +
                        "' eines unterbrochenen Schreibvorgangs ist unbrauchbar / The journal '" +
                        journal + "' of an interrupted write cannot be used: " + why +
                        "; the database and the journal are left as they are");
}

}  // namespace

std::string Journal::PathFor(const std::string& database) {
    return database + "-journal";
}

std::uint64_t Journal::Digest(std::span<const std::uint8_t> bytes, std::uint64_t salt) {
    // FNV-1a over 64 bits, started from the salt: a stale or torn record of
    // another journal does not pass.
    std::uint64_t h = 0xcbf29ce484222325ull ^ salt;
    for (const std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

// O_TRUNC empties a journal already there, so an interrupted commit has to be recovered before a
// writer is created for the same database. Records start behind the header's 512 bytes, which stay
// unwritten until Finish.
JournalWriter::JournalWriter(FileSystem& fs, const std::string& database, std::size_t pageSize,
                             std::uint32_t originalPages, std::uint32_t finalPages)
    : fs_(fs),
      path_(Journal::PathFor(database)),
      file_(fs, path_, O_RDWR | O_CREAT | O_TRUNC, 0644),
      pageSize_(pageSize),
      originalPages_(originalPages),
      finalPages_(finalPages),
      salt_((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()),
      offset_(kHeaderSize) {}

// A non-empty original must be exactly one page long, since the record stores just a flag and
// Recover takes the length from the page size. newDigest must be made with salt 0 to match the
// comparison there.
void JournalWriter::Add(std::uint32_t page, std::span<const std::uint8_t> original,
                        std::uint64_t newDigest) {
    const std::uint32_t flags = original.empty() ? 0 : 1;
    std::array<std::uint8_t, kRecordHead> head{};
    Put32(&head[0], page);
    Put32(&head[4], flags);
    Put64(&head[8], newDigest);
    Put64(&head[16], RecordChecksum(salt_, page, flags, newDigest, original));
    buffer_.insert(buffer_.end(), head.begin(), head.end());
    buffer_.insert(buffer_.end(), original.begin(), original.end());
    ++records_;
    // Bounds the memory used: with 4096-byte pages the buffer is written out once it reaches 1
    // MiB.
    if (buffer_.size() >= 256 * pageSize_) Flush();
}

// Hands the records to the file without making them durable; that is left to Finish. Offset and
// buffer change after the write, so a throwing write leaves both as they were.
void JournalWriter::Flush() {
    if (buffer_.empty()) return;
    file_.WriteAt(offset_, buffer_);
    offset_ += buffer_.size();
    buffer_.clear();
}

void JournalWriter::Finish() {
    // Records first, then the header that makes them count.
    Flush();
    // Without this sync the header could reach the disk ahead of the records, and Recover would
    // then meet a valid header over missing data and refuse the journal.
    file_.Sync();
    Header h;
    h.pageSize = static_cast<std::uint32_t>(pageSize_);
    h.originalPages = originalPages_;
    h.finalPages = finalPages_;
    h.records = records_;
    h.salt = salt_;
    file_.WriteAt(0, EncodeHeader(h));
    file_.Sync();
    file_.Close();
    // The folder entry needs its own flush: otherwise a power failure could lose the journal's
    // name although its contents were synced.
    SyncDirectoryOf(fs_, path_);
}

// For pages already held in memory. If an Add throws, Finish is not reached and the journal stays
// without a header.
void Journal::Write(FileSystem& fs, const std::string& database, std::size_t pageSize,
                    std::uint32_t originalPages, std::uint32_t finalPages,
                    std::span<const JournalPage> pages) {
    JournalWriter writer(fs, database, pageSize, originalPages, finalPages);
    for (const auto& p : pages) writer.Add(p.page, p.original, p.newDigest);
    writer.Finish();
}

void Journal::Remove(FileSystem& fs, const std::string& database) {
    const std::string path = PathFor(database);
    // A journal that is already absent counts as removed, so calling this twice does no harm.
    if (fs.Unlink(path) == 0 || errno == ENOENT) {
        // The name is gone; should a power failure bring it back, the group
        // is rolled back at the next open, which leaves a consistent file.
        try {
            SyncDirectoryOf(fs, path);
        } catch (const DataError&) {
        }
        return;
    }
    // Kept because the calls below may change errno; the error reported is then why the removal
    // failed, not why the opening did.
    const int unlinkError = errno;
    int err = 0;
    File journal = File::TryOpen(fs, path, O_RDWR, &err);
    if (!journal.IsOpen()) throw IoError("remove", path, unlinkError);
    // Zeros wipe out the magic, so DecodeHeader rejects the file and the next Recover discards it
    // instead of rolling back.
    const std::array<std::uint8_t, kHeaderSize> zeros{};
    journal.WriteAt(0, zeros);
    journal.Sync();
}

// Works in three passes: validate the journal, compare the database with it, then write. The
// comparison is separate from the writing so that a foreign page found late does not leave earlier
// pages already rolled back.
Journal::Outcome Journal::Recover(FileSystem& fs, const File& db, std::size_t pageSize,
                                  bool checkOthers) {
    const std::string path = PathFor(db.Path());
    struct stat st {};
    if (fs.Stat(path, st) != 0) {
        if (errno == ENOENT) return Outcome::None;
        throw IoError("stat", path, errno);
    }
    int err = 0;
    File journal = File::TryOpen(fs, path, O_RDONLY, &err);
    if (!journal.IsOpen()) throw IoError("open", path, err);
    const std::uint64_t size = journal.Size();
    std::vector<std::uint8_t> bytes(size);
    if (journal.ReadAt(0, bytes) != size) Damaged(path, "it cannot be read in full");
    journal.Close();

    const auto header = DecodeHeader(bytes);
    if (!header) {
        // The header is written last: without it the database was never touched.
        Remove(fs, db.Path());
        return Outcome::Discarded;
    }
    if (header->pageSize != pageSize) Damaged(path, "its page size is not the database's");

    // original is a view into bytes, not a copy, so bytes must stay alive and unresized until the
    // rollback is done.
    struct Record {
        std::uint32_t page;
        std::span<const std::uint8_t> original;
        std::uint64_t newDigest;
    };
    std::vector<Record> records;
    std::size_t at = kHeaderSize;
    // The header's count decides where the records end; bytes after the last one are ignored.
    for (std::uint32_t i = 0; i < header->records; ++i) {
        if (size < at + kRecordHead) Damaged(path, "it ends inside record " + std::to_string(i));
        const std::uint32_t page = Get32(&bytes[at]);
        const std::uint32_t flags = Get32(&bytes[at + 4]);
        const std::uint64_t newDigest = Get64(&bytes[at + 8]);
        const std::uint64_t checksum = Get64(&bytes[at + 16]);
        // Bit 0 of the flags says whether a page image follows. With 4096-byte pages, a first
        // record at 512 with an image puts the next at 4632; without one, at 536.
        const std::size_t dataSize = (flags & 1) != 0 ? pageSize : 0;
        if (size < at + kRecordHead + dataSize) {
            Damaged(path, "it ends inside record " + std::to_string(i));
        }
        const auto data = std::span<const std::uint8_t>(bytes).subspan(at + kRecordHead, dataSize);
        if (RecordChecksum(header->salt, page, flags, newDigest, data) != checksum) {
            Damaged(path, "record " + std::to_string(i) + " fails its checksum");
        }
        records.push_back(Record{page, data, newDigest});
        at += kRecordHead + dataSize;
    }

    // Every page must hold its old or its new content: anything else means
    // another program wrote the file after the interruption.
    const std::uint64_t dbSize = db.Size();
    // The division drops a partial last page, so an appended page that was cut off midway counts
    // as not reached.
    const std::uint64_t pages = dbSize / pageSize;
    // Any length between the two states is accepted, as the file may have been growing. With
    // 4096-byte pages, going from 10 to 12 pages allows 40960 to 49152 bytes.
    if (checkOthers && (dbSize < static_cast<std::uint64_t>(header->originalPages) * pageSize ||
                        dbSize > static_cast<std::uint64_t>(header->finalPages) * pageSize)) {
        Damaged(path, "the database's length (" + std::to_string(dbSize) +
                          " bytes) fits neither the old nor the new state");
    }
    std::vector<std::uint8_t> current(pageSize);
    // With checkOthers false this loops over an empty list; records itself stays complete for the
    // rollback below.
    for (const auto& r : checkOthers ? records : std::vector<Record>{}) {
        if (r.page >= pages) continue;  // an appended page the interruption did not reach
        db.ReadAt(static_cast<std::uint64_t>(r.page) * pageSize, current);
        const bool isOld = !r.original.empty() && std::equal(current.begin(), current.end(),
                                                             r.original.begin(), r.original.end());
        const bool isNew = Digest(current) == r.newDigest;
        // The file can have grown before an appended page got its content, which then reads as
        // zeros. For a page that existed before, zeros are accepted only if they match its old or
        // new content.
        const bool unwritten =
            r.original.empty() &&
            std::all_of(current.begin(), current.end(), [](std::uint8_t b) { return b == 0; });
        if (!isOld && !isNew && !unwritten) {
            Damaged(path, "page " + std::to_string(r.page) +
                              " was changed by another program since the interruption");
        }
    }
    for (const auto& r : records) {
        // Appended pages have nothing to restore; the truncation below cuts them off.
        if (r.original.empty()) continue;
        db.WriteAt(static_cast<std::uint64_t>(r.page) * pageSize, r.original);
    }
    db.Truncate(static_cast<std::uint64_t>(header->originalPages) * pageSize);
    db.Sync();
    // The journal may go only after the sync above. Removed earlier, a power failure could leave a
    // partly restored database with nothing to finish the job from.
    Remove(fs, db.Path());
    return Outcome::RolledBack;
}

}  // namespace feldwerk::data::jet
