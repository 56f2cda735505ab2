/*
 * Opens an Access file and passes reads and writes to one TableWriter per table, made on first
 * use, all working through a shared pager, page allocator and index node cache. A write first
 * passes Writable, then BeginWrite takes the file lock and opens a commit group, and the change
 * runs inside a pager savepoint. Outside a record it is committed at once; inside one it waits for
 * ReleaseRecord or Commit. The lock is held from the first write of a group until EndGroup, and
 * each rollback must be followed by AfterRollback, because the caches would otherwise describe
 * pages that were undone.
 */
#include "data/jet/AccessWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "data/jet/Catalog.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/jet/Journal.h"
#include "data/jet/MappedPages.h"
#include "data/jet/TableScan.h"
#include "data/jet/ValueDecoder.h"

namespace feldwerk::data::jet {

namespace {

constexpr std::size_t kHeaderBytes = 0x18 + 128;
constexpr std::size_t kFindingsShown = 3;

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

DataError ReadOnly(const std::string& path, const std::string& why) {
    return DataError(errc::kReadOnly, "Die Datenbank " + Quoted(path) +
                                          " ist schreibgeschützt / The database " + Quoted(path) +
                                          " is read-only: " + why);
}

// Lowers A to Z only and leaves other bytes alone, so an umlaut in a table name must match in case
// too.
std::string Folded(const std::string& s) {
    std::string out = s;
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool JournalExists(FileSystem& fs, const std::string& path) {
    struct stat st {};
    return fs.Stat(Journal::PathFor(path), st) == 0;
}

// Reads a fixed 152 bytes (0x18 + 128), because the page size is known only once the header has
// given the format. A file shorter than that is refused as no database.
PageFile::Header HeaderOf(const File& file) {
    std::vector<std::uint8_t> page0(kHeaderBytes);
    if (file.ReadAt(0, page0) != page0.size()) {
        throw DataError(errc::kNotADatabase, "Unerkanntes Datenbankformat " + Quoted(file.Path()) +
                                                 " / Unrecognized database format " +
                                                 Quoted(file.Path()) + ": shorter than a header");
    }
    return PageFile::ReadHeader(page0, file.Path());
}

std::size_t PageSizeOf(const PageFile::Header& h) {
    return Layout::For(h.format).pageSize;
}

[[noreturn]] void CannotRollBack(const std::string& path, const std::string& why) {
    throw DataError(errc::kCannotOpen,
                    "Neben der Datenbank " + Quoted(path) + " liegt das Protokoll " +
                        Quoted(Journal::PathFor(path)) +
                        " eines unterbrochenen Schreibvorgangs, das nicht zurückgespielt werden "
                        "kann / Beside the database " +
                        Quoted(path) + " lies the journal " + Quoted(Journal::PathFor(path)) +
                        " of an interrupted write, which cannot be rolled back: " + why);
}

}  // namespace

// Device and inode tell a file replaced under the same name from the one read before; ctime still
// moves when a program writes the same length and sets the old mtime again.
bool AccessWriter::Stamp::operator==(const Stamp& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
}

// Needs no writer object. The file is opened for writing even though the caller may only want to
// read, because a rollback writes the old pages back into it.
bool AccessWriter::RecoverJournal(const std::string& path, FileSystem* fs,
                                  std::chrono::milliseconds busyTimeout) {
    FileSystem& sys = fs != nullptr ? *fs : FileSystem::Posix();
    if (!JournalExists(sys, path)) return false;
    int err = 0;
    File file = File::TryOpen(sys, path, O_RDWR, &err);
    if (!file.IsOpen()) {
        // A journal without its database is reported as a file that cannot be opened, not as a
        // failed rollback.
        if (err == ENOENT) throw IoError("open", path, err);
        CannotRollBack(path,
                       std::string("the database cannot be written (") + std::strerror(err) + ")");
    }
    const std::size_t pageSize = PageSizeOf(HeaderOf(file));
    const FileLock lock(file, busyTimeout);
    return Journal::Recover(sys, file, pageSize) == Journal::Outcome::RolledBack;
}

// Should LoadFile throw, the half-built writer is destroyed here, which is why the destructor has
// to cope with a null pager_.
std::unique_ptr<AccessWriter> AccessWriter::Open(const std::string& path, WriterOptions options) {
    std::unique_ptr<AccessWriter> w(new AccessWriter());
    w->path_ = path;
    w->options_ = options;
    w->fs_ = options.fs != nullptr ? options.fs : &FileSystem::Posix();
    w->LoadFile();
    return w;
}

// Serves both Open and Reload. A reason not to write doesn't end the load: the first one found is
// kept in fileRefusal_ and the later tests are skipped, so the file can still be read. The journal
// has to be dealt with before the catalogue is read, or half-written pages could be taken for good
// ones.
void AccessWriter::LoadFile() {
    FileSystem& fs = *fs_;
    fileRefusal_.reset();
    checkRefusal_.reset();
    checked_ = false;
    // A file nobody may write stays unwritten even for a user whom the system
    // lets write anything (root), as the file's owner meant.
    struct stat mode {};
    // Mode 0444 & 0222 is 0, so the file counts as marked; 0644 & 0222 leaves 0200, so it does
    // not. If Stat fails the mark stays false and the open below reports the cause.
    const bool markedReadOnly = fs.Stat(path_, mode) == 0 && (mode.st_mode & 0222) == 0;
    int err = 0;
    File file;
    if (!markedReadOnly) file = File::TryOpen(fs, path_, O_RDWR, &err);
    if (!file.IsOpen()) {
        // Only missing rights or a read-only medium lead to the second, read-only open; another
        // error, such as a missing file, is thrown.
        if (!markedReadOnly && err != EACCES && err != EROFS && err != EPERM) {
            throw IoError("open", path_, err);
        }
        file = File(fs, path_, O_RDONLY);
        fileRefusal_ = ReadOnly(
            path_, markedReadOnly
                       ? "the file is marked read-only (no write permission)"
                       : "the file may not be written (" + std::string(std::strerror(err)) + ")");
    }
    const PageFile::Header header = HeaderOf(file);
    const std::size_t pageSize = PageSizeOf(header);
    if (JournalExists(fs, path_)) {
        // The file may hold half a commit and nobody here can undo it, so opening fails rather
        // than giving out mixed pages.
        if (fileRefusal_) CannotRollBack(path_, "the database cannot be written");
        const FileLock lock(file, options_.busyTimeout);
        Journal::Recover(fs, file, pageSize);
    }
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    // A path such as "a.mdb" has an empty parent folder, so the current one is tested.
    if (!fileRefusal_ && ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) {
        fileRefusal_ =
            ReadOnly(path_, "its folder does not let the program create the journal beside it");
    }
    if (!fileRefusal_ && header.format == JetFormat::Jet3) {
        fileRefusal_ =
            ReadOnly(path_, "it is a Jet 3 file (Access 97), which the program only reads");
    }
    // Taken now because the file is moved into the pager below.
    const std::uint64_t size = file.Size();
    // On a Reload nothing read from the earlier state may survive, so table writers, definitions
    // and index nodes go before the new pager is built.
    tables_.clear();
    others_.clear();
    nodes_.Clear();
    pager_ = std::make_unique<Pager>(std::move(file), pageSize, header.key, options_.cachePages);
    file_ = std::make_unique<PageFile>(PageFile::Over(*pager_, path_));
    // With 4096-byte pages a file of 10000 bytes ends 1808 bytes into its third page. This is kept
    // rather than thrown: the file opens, and Writable hands the refusal out.
    if (size % pageSize != 0) {
        checkRefusal_ = DataError(errc::kNotADatabase, "Access file damaged: it ends " +
                                                           std::to_string(size % pageSize) +
                                                           " bytes into a page (a cut file)");
    }
    allocator_ = std::make_unique<PageAllocator>(*pager_, file_->Format());
    keys_ = std::make_unique<KeyEncoder>(file_->Version(), options_.textKeys);
    context_ = std::make_unique<WriterContext>(
        WriterContext{*pager_, *file_, *allocator_, nodes_, *keys_,
                      [this](std::uint32_t page) -> const TableDef& {
                          // A table that already has a writer answers with that writer's own
                          // definition, so both see the same one. Others are read once and kept;
                          // adding entries to a std::map does not move the existing ones, so
                          // references handed out stay valid.
                          if (const auto it = tables_.find(page); it != tables_.end())
                              return it->second->Def();
                          auto it = others_.find(page);
                          if (it == others_.end())
                              it = others_.emplace(page, ReadTableDef(*file_, page)).first;
                          return it->second;
                      }});
    catalog_.clear();
    system_.clear();
    // MSysObjects is entered by hand as page 2, and the loop skips that page so that it is not
    // listed twice.
    catalog_.emplace_back("MSysObjects", 2);
    system_[2] = true;
    for (const auto& e : ReadCatalog(*file_)) {
        if (!e.IsLocalTable() || e.TableDefPage() == 2) continue;
        catalog_.emplace_back(e.name, e.TableDefPage());
        system_[e.TableDefPage()] = e.IsSystem();
    }
    // Comes after the recovery, whose own writes would otherwise look like another program's
    // change.
    stamp_ = Current();
}

AccessWriter::~AccessWriter() {
    if (pager_) pager_->Discard();
    lock_.reset();
}

// A file that cannot be examined gives an all-zero stamp, which differs from that of a loaded
// file, so a vanished database counts as changed.
AccessWriter::Stamp AccessWriter::Current() const {
    struct stat st {};
    if (fs_->Stat(path_, st) != 0) return Stamp{};
    Stamp s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

bool AccessWriter::ChangedOnDisk() const {
    return !(Current() == stamp_);
}

// The lock was taken on the old pager's file, so it is released before LoadFile replaces that
// pager; LoadFile may also need a lock of its own for a journal.
void AccessWriter::Reload() {
    if (pager_) pager_->Discard();
    recordOpen_ = recordDirty_ = inGroup_ = false;
    lock_.reset();
    LoadFile();
}

std::vector<std::string> AccessWriter::Tables() {
    std::vector<std::string> names;
    for (const auto& [name, page] : catalog_) names.push_back(name);
    return names;
}

// An exact match wins over one that differs in case, so the folded search runs only when the first
// finds nothing. Within either pass the last matching entry is taken.
TableWriter& AccessWriter::Table(const std::string& name) {
    const std::pair<std::string, std::uint32_t>* found = nullptr;
    for (const auto& entry : catalog_) {
        if (entry.first == name) found = &entry;
    }
    if (found == nullptr) {
        for (const auto& entry : catalog_) {
            if (Folded(entry.first) == Folded(name)) found = &entry;
        }
    }
    if (found == nullptr) {
        throw DataError(errc::kNoSuchTable, "Die Tabelle " + Quoted(name) +
                                                " gibt es nicht / The table " + Quoted(name) +
                                                " does not exist in " + Quoted(path_));
    }
    auto it = tables_.find(found->second);
    if (it == tables_.end()) {
        pager_->StartOperation();
        it = tables_
                 .emplace(found->second,
                          std::make_unique<TableWriter>(*context_, found->first, found->second,
                                                        system_[found->second]))
                 .first;
        // From here on the definition is served from tables_, so the copy read for relationships
        // is dropped.
        others_.erase(found->second);
    }
    return *it->second;
}

// Goes from the cheap tests to the costly one: table name, file, table, lock file, then the check
// of the whole file. A DataError thrown on the way, such as that for an unknown table, is returned
// like any other refusal.
std::optional<DataError> AccessWriter::Writable(const std::string& table) {
    try {
        TableWriter& t = Table(table);
        if (fileRefusal_) return fileRefusal_;
        if (t.Refusal()) return t.Refusal();
        // Looked for before each group: while a group writes, the writer's
        // lock keeps other writers out.
        if (const auto lockFile = inGroup_ ? std::nullopt : AccessLockFile(*fs_, path_)) {
            return DataError(
                errc::kLocked,
                "Die Datenbank ist in einem anderen Programm geöffnet / The database "
                "is open in another program: Access's lock file " +
                    Quoted(*lockFile) +
                    " lies beside it (should no program have it open, remove that file)");
        }
        // Runs once per load. checked_ is set whatever was found, and the refusal then stands
        // until LoadFile clears both; if the check itself throws, checked_ stays false and the
        // next call tries again.
        if (!checked_ && !inGroup_) {
            // Run now rather than at the first write, so that a run learns it
            // before it starts.
            const File& db = pager_->Db();
            const MappedPages pages(db, pager_->PageSize(), file_->EncodingKey());
            const PageFile mapped = PageFile::Over(pages, path_);
            CheckOptions options;
            options.text = options_.textKeys;
            const auto findings = ConsistencyCheck(mapped, options).Run();
            checked_ = true;
            // A refusal already set for a cut file is kept, as it names the cause more directly.
            if (!findings.empty() && !checkRefusal_) {
                std::string what;
                for (std::size_t i = 0; i < findings.size() && i < kFindingsShown; ++i) {
                    what += (i == 0 ? "" : "; ") + findings[i].Text();
                }
                // Five findings give the texts of the first three, followed by "; and 2 more".
                if (findings.size() > kFindingsShown) {
                    what += "; and " + std::to_string(findings.size() - kFindingsShown) + " more";
                }
                checkRefusal_ =
                    DataError(errc::kNotADatabase,
                              "Die Access-Datei " + Quoted(path_) +
                                  " ist beschädigt und wird nicht beschrieben; reparieren Sie sie "
                                  "in Access / "
                                  "The Access file " +
                                  Quoted(path_) +
                                  " is damaged and is not written; repair it in Access: " + what);
            }
        }
        if (checkRefusal_) return checkRefusal_;
        return std::nullopt;
    } catch (const DataError& e) {
        return e;
    }
}

void AccessWriter::BeginWrite() {
    // A commit that failed and left its journal bars this writer from writing until Reload, which
    // rolls the journal back and builds a new pager.
    if (pager_->Broken()) {
        throw DataError(errc::kCannotOpen,
                        "Ein Schreibvorgang in " + Quoted(path_) +
                            " ist gescheitert; öffnen Sie die Datenbank neu / A write to " +
                            Quoted(path_) +
                            " failed and left its journal; open the database again");
    }
    if (fileRefusal_) throw *fileRefusal_;
    // The group's first write has done the checks below and its lock is still held.
    if (inGroup_) return;
    // Tested before the lock, to refuse without waiting, and again once it is held, because
    // another writer may have committed during the wait.
    if (ChangedOnDisk()) {
        throw DataError(errc::kChangedMeanwhile,
                        "Die Datenbank " + Quoted(path_) +
                            " wurde von einem anderen Programm geändert / The database " +
                            Quoted(path_) + " was changed by another program since it was read");
    }
    lock_ = std::make_unique<FileLock>(pager_->Db(), options_.busyTimeout);
    try {
        // Looked for only under the lock: a writer still at work would be holding it, so a journal
        // seen now belongs to one that stopped midway.
        if (JournalExists(*fs_, path_)) {
            // Another writer died inside a commit: its journal undoes it, and
            // what was read before is stale.
            Journal::Recover(*fs_, pager_->Db(), pager_->PageSize());
            pager_->Invalidate();
            AfterRollback();
            // Even after a successful rollback the write is refused, since the caller chose its
            // row and values from the earlier state. stamp_ is left alone, and the caller has to
            // Reload.
            throw DataError(errc::kChangedMeanwhile,
                            "Die Datenbank " + Quoted(path_) +
                                " wurde zurückgesetzt / The database " + Quoted(path_) +
                                " was rolled back after another program's interrupted write");
        }
        if (ChangedOnDisk()) {
            throw DataError(errc::kChangedMeanwhile,
                            "Die Datenbank " + Quoted(path_) +
                                " wurde von einem anderen Programm geändert / The database " +
                                Quoted(path_) +
                                " was changed by another program since it was read");
        }
    } catch (...) {
        // inGroup_ is still false here, so EndGroup would not be reached later to release the
        // lock.
        lock_.reset();
        throw;
    }
    inGroup_ = true;
    // The group's age counts from its first write, not from BeginRecord.
    groupStart_ = std::chrono::steady_clock::now();
}

// Index nodes, allocator state and what the table writers remember all derive from pages that were
// just undone, so they are dropped together.
void AccessWriter::AfterRollback() {
    nodes_.Clear();
    allocator_->Reset();
    for (auto& [page, t] : tables_) t->Forget();
}

void AccessWriter::EndGroup() {
    // The stamp first: once unlocked, another writer's change is no longer ours.
    stamp_ = Current();
    lock_.reset();
    inGroup_ = false;
    pager_->Trim();
}

// Runs f in a savepoint of its own. Inside an open record that savepoint is nested in the
// record's, so a failing write undoes only itself and the record's earlier writes stay.
template <class F>
auto AccessWriter::Write(F&& f) {
    pager_->StartOperation();
    // Stands outside the try: when it refuses, no savepoint has been opened yet that could be
    // rolled back.
    BeginWrite();
    pager_->Begin();
    try {
        auto result = f();
        pager_->Release();
        if (recordOpen_) {
            recordDirty_ = true;
        } else {
            Commit();
        }
        return result;
    } catch (...) {
        pager_->Rollback();
        AfterRollback();
        // The lock is given up only when no record is open and nothing is pending; otherwise
        // earlier released records still need the group.
        if (!recordOpen_ && !pager_->HasChanges()) EndGroup();
        throw;
    }
}

void AccessWriter::Update(const std::string& table, RowPointer row, const ColumnValues& changes) {
    TableWriter& t = Table(table);
    if (const auto refusal = Writable(table)) throw *refusal;
    Write([&] {
        t.Update(row, changes);
        // Write stores the result of f in a variable, so the lambda must return something.
        return 0;
    });
}

AppendedRow AccessWriter::Append(const std::string& table, const ColumnValues& values) {
    TableWriter& t = Table(table);
    if (const auto refusal = Writable(table)) throw *refusal;
    return Write([&] { return t.Append(values); });
}

std::vector<const ColumnDef*> AccessWriter::Columns(const std::string& table) {
    return Table(table).Columns();
}

std::vector<RowPointer> AccessWriter::Rows(const std::string& table) {
    TableWriter& t = Table(table);
    pager_->StartOperation();
    return t.Rows();
}

// Takes the number from the definition page without walking the rows, which lets a caller hold it
// against the length of Rows().
std::uint32_t AccessWriter::DefinedRowCount(const std::string& table) {
    TableWriter& t = Table(table);
    return PageView(pager_->PageBytes(t.Def().page), t.Def().page)
        .U32(file_->Format().tdefRowCount);
}

std::vector<Value> AccessWriter::Read(const std::string& table, RowPointer row) {
    TableWriter& t = Table(table);
    pager_->StartOperation();
    return t.Read(row);
}

std::vector<Value> AccessWriter::ReadColumn(const std::string& table, std::size_t position) {
    TableWriter& t = Table(table);
    const ColumnDef* col = t.Columns().at(position);
    std::vector<Value> values;
    std::optional<DataPage> page;
    // Rows come page by page: each page is parsed once, in an operation of
    // its own, which keeps its bytes cached while its rows are read.
    for (const RowPointer id : t.Rows()) {
        // Rows on pages 7, 7, 9 cause two parses; the page is compared only with the one before
        // it.
        if (!page || page->Number() != id.page) {
            pager_->StartOperation();
            page = DataPage::Parse(file_->Page(id.page), file_->Format());
        }
        const TableRow row = ResolveRow(*file_, *page, id);
        const RowView view = RowView::Parse(row.bytes, t.Def(), file_->Format());
        values.push_back(DecodeValue(*file_, t.Def().page, *col, view.Get(*col)));
    }
    return values;
}

// A record still open is released, not undone, and that may commit the group. No lock is taken
// yet; that waits for the first write.
void AccessWriter::BeginRecord() {
    if (recordOpen_) ReleaseRecord();
    pager_->Begin();
    recordOpen_ = true;
    recordDirty_ = false;
}

void AccessWriter::ReleaseRecord() {
    if (!recordOpen_) return;
    pager_->Release();
    recordOpen_ = false;
    recordDirty_ = false;
    // The flags are cleared first, because Commit does nothing while a record that wrote is open.
    // With an interval of 1000 ms, a record released 400 ms into the group stays pending, and one
    // released at 1050 ms commits both. No timer runs, so a quiet group waits for the next release
    // or Commit.
    if (inGroup_ && std::chrono::steady_clock::now() - groupStart_ >= options_.commitInterval) {
        Commit();
    }
}

void AccessWriter::RollbackRecord() {
    if (!recordOpen_) return;
    pager_->Rollback();
    AfterRollback();
    recordOpen_ = false;
    recordDirty_ = false;
    // Records released earlier in the group stay pending and keep the lock; without them the group
    // ends with nothing to write.
    if (inGroup_ && !pager_->HasChanges()) EndGroup();
}

bool AccessWriter::HasPendingChanges() const noexcept {
    return pager_ && pager_->HasChanges();
}

void AccessWriter::Commit() {
    if (!inGroup_) return;
    // Half a record never reaches the file.
    if (recordOpen_ && recordDirty_) return;
    // Only a record that has not written yet gets this far open; its savepoint is opened anew
    // after the commit, so that the caller's ReleaseRecord or RollbackRecord still has one to
    // close.
    const bool reopen = recordOpen_;
    try {
        pager_->Commit();
    } catch (...) {
        // The whole group is lost, released records included. With recordOpen_ cleared, a later
        // ReleaseRecord or RollbackRecord by the caller returns at once.
        AfterRollback();
        recordOpen_ = recordDirty_ = false;
        EndGroup();
        throw;
    }
    EndGroup();
    if (reopen) {
        pager_->Begin();
        recordDirty_ = false;
    }
}

}  // namespace feldwerk::data::jet
