// The writer of one Jet 4 or ACE file: changed columns of existing rows and
// appended rows, with every index of the table, its relationships, its long
// values and the file's page allocation kept as Access keeps them. Writes
// are grouped as the data layer's engines group them (a savepoint per
// record, commit groups) and reach the file through a rollback journal, so
// that a process killed at any moment leaves the file as before or after a
// group. While a group writes, the writer holds an exclusive lock on the
// file; it refuses to write while Access's lock file lies beside it.
//
// The jet engine keeps reading tables through libmdb, in storage order; it
// maps its record numbers to the places Rows() gives (libmdb's order, moved
// rows included), which it can prove by comparing the row count and a
// column (ReadColumn). One writer per file and process; not thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/engine/Engine.h"
#include "data/jet/FileLock.h"
#include "data/jet/FileSystem.h"
#include "data/jet/KeyEncoder.h"
#include "data/jet/TableWriter.h"
#include "data/values/DataError.h"
#include "data/values/Value.h"

namespace feldwerk::data::jet {

struct WriterOptions {
    // Text index keys; without one a table with a text index stays read-only.
    const TextKeyEncoder* textKeys = nullptr;
    // How long a write waits for another writer before 3218.
    std::chrono::milliseconds busyTimeout = kBusyTimeout;
    // Released records are committed when their group is this old.
    std::chrono::milliseconds commitInterval{1000};
    // The system calls; nullptr for the real ones. Must outlive the writer.
    FileSystem* fs = nullptr;
    // Clean pages kept in memory (4 KB each).
    std::size_t cachePages = 4096;
};

class AccessWriter {
  public:
    // Recovers an interrupted commit before anything else reads the file
    // (the journal "<path>-journal"; for a file that cannot be written then
    // 3051 saying so), for callers that read the file otherwise (libmdb).
    // Throws as Open; returns whether a journal was rolled back.
    static bool RecoverJournal(const std::string& path, FileSystem* fs = nullptr,
                               std::chrono::milliseconds busyTimeout = kBusyTimeout);

    // Opens the Access file at path, first recovering a journal found beside
    // it (under the write lock). A file that cannot be written (no rights, no
    // write permission bit even for root, a read-only medium, a Jet 3 file,
    // an encoded Jet 4 file) opens all the
    // same, and every write refuses with 3027 saying why. Throws DataError
    // 3051 when the file cannot be opened or a journal cannot be rolled
    // back, 3343 when it is no Access file (or the journal is damaged),
    // 3031 for an encrypted ACE file, 3218 when another writer holds the
    // lock longer than the busy wait.
    static std::unique_ptr<AccessWriter> Open(const std::string& path, WriterOptions options = {});

    // Discards what was not committed (a destructor cannot report a failed
    // write: commit first) and releases the lock.
    ~AccessWriter();
    AccessWriter(const AccessWriter&) = delete;
    AccessWriter& operator=(const AccessWriter&) = delete;

    const std::string& Path() const noexcept { return path_; }
    // The local tables of the catalogue (Access's own included), in
    // catalogue order.
    std::vector<std::string> Tables();

    // nullopt when rows of table can be written now; otherwise the DataError
    // a write would raise: 3078 no such table; 3027 a read-only file or
    // folder, a Jet 3 or encoded file, a table the writer cannot keep
    // consistent (text, decimal or binary index, complex, calculated or
    // fixed-length column, Access's own table), each naming the cause; 3218
    // Access's lock file beside the database, naming it (looked for outside
    // a commit group, so at least before each group); 3343 a file whose
    // consistency check found faults (checked at the first write).
    std::optional<DataError> Writable(const std::string& table);
    // Why no table of the file can be written (a 3027 of Writable's that
    // concerns the file: rights, Jet 3, encoding), or nullopt.
    const std::optional<DataError>& FileRefusal() const noexcept { return fileRefusal_; }

    // The columns of table in column-number order (libmdb's order): the
    // positions that ColumnValues use. The pointers stay valid until
    // Reload(). Throws 3078 for an unknown table.
    std::vector<const ColumnDef*> Columns(const std::string& table);
    // The table's live rows in storage order as libmdb reads them (each page
    // of the usage map in turn, its slots in order, a row moved to another
    // page listed where its bytes now are), as the places that name them
    // (stable: a row that moves keeps its place). Throws 3078, or 3343 for
    // a damaged page.
    std::vector<RowPointer> Rows(const std::string& table);
    // The row count the table's definition keeps.
    std::uint32_t DefinedRowCount(const std::string& table);
    // One row's values in Columns() order, or one column's values of every
    // row in Rows() order. Throw 3078, 3343 (a place naming no live row).
    std::vector<Value> Read(const std::string& table, RowPointer row);
    std::vector<Value> ReadColumn(const std::string& table, std::size_t position);

    // Writes the changed columns (positions into Columns()) of the row at
    // row; values in their column's natural kind. Nothing is written when
    // it throws: Writable's errors, -2147217887 a value or record too long,
    // 3315 Null into a required field or a key, 3421 a value that cannot be
    // stored, 3022 a duplicate unique key, 3201 a foreign key without its
    // record, 3200 a change of a key other rows refer to, 3197 the file was
    // changed by another program since it was read (Reload first), 3218
    // another writer, 3026 the disk is full (the group is rolled back).
    void Update(const std::string& table, RowPointer row, const ColumnValues& changes);
    // Appends a row with values (the other columns Null, Yes/No No; an
    // auto-number or GUID auto-number not given is generated, and a given
    // one moves the counter past it). Returns its place and the generated
    // value. Throws as Update.
    AppendedRow Append(const std::string& table, const ColumnValues& values);

    // Durability, as EngineConnection: the changes between BeginRecord and
    // ReleaseRecord form one unit, RollbackRecord undoes them; released
    // records are committed when their group is older than the commit
    // interval and by Commit. A write outside a record is committed at
    // once. Commit with a record open that wrote leaves everything pending
    // (half a record never reaches the file). Commit throws the write's
    // error (3026, 3051); the group is then rolled back.
    void BeginRecord();
    void ReleaseRecord();
    void RollbackRecord();
    void Commit();
    bool HasPendingChanges() const noexcept;

    // True when another program changed the file (its length, time or
    // identity) since the writer last read or wrote it; the engine reloads
    // its tables then and calls Reload.
    bool ChangedOnDisk() const;
    // Forgets everything read (requires no pending changes) and takes the
    // file as it now is; the consistency check runs again before the next
    // write. Throws 3051 when the file cannot be read.
    void Reload();

  private:
    struct Stamp {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        struct timespec mtime {};
        struct timespec ctime {};
        bool operator==(const Stamp& o) const;
    };

    AccessWriter() = default;
    TableWriter& Table(const std::string& name);
    void LoadFile();
    Stamp Current() const;
    void BeginWrite();
    void AfterRollback();
    void EndGroup();
    template <class F>
    auto Write(F&& f);

    std::string path_;
    WriterOptions options_;
    FileSystem* fs_ = nullptr;
    std::unique_ptr<Pager> pager_;
    std::unique_ptr<PageFile> file_;
    std::unique_ptr<PageAllocator> allocator_;
    std::unique_ptr<KeyEncoder> keys_;
    IndexNodeCache nodes_{512};
    std::unique_ptr<WriterContext> context_;
    std::vector<std::pair<std::string, std::uint32_t>> catalog_;  // local tables
    std::map<std::uint32_t, bool> system_;
    std::map<std::uint32_t, std::unique_ptr<TableWriter>> tables_;  // by definition page
    std::map<std::uint32_t, TableDef> others_;                      // for relationships
    std::optional<DataError> fileRefusal_;
    std::optional<DataError> checkRefusal_;
    bool checked_ = false;
    std::unique_ptr<FileLock> lock_;
    Stamp stamp_;
    bool recordOpen_ = false;
    bool recordDirty_ = false;
    std::chrono::steady_clock::time_point groupStart_{};
    bool inGroup_ = false;
};

}  // namespace feldwerk::data::jet
