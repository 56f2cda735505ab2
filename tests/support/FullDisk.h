// A full disk for SQLite files, played by a VFS that wraps the default one
// and becomes the default of the test process. Until Fill() it passes every
// call on; afterwards a write that would make one of the chosen files
// larger fails with SQLITE_FULL, as on a disk without free blocks, while
// writes inside a file's present size still succeed. Needs no rights and no
// file system of its own.
#pragma once

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace feldwerk::testing {

// The wrapper sits between SQLite and the real VFS at two levels: the VFS functions pass calls to
// the real VFS, and the file methods pass them to the real file. Only xWrite ever refuses
// anything. The state is static, so every FullDisk object in the process controls the same disk.
class FullDisk {
  public:
    enum class Files { Database, Journal, Both };

    // Installs the VFS once per process; connections opened from now on use it.
    FullDisk() {
        State& st = Shared();
        // A set real pointer marks the VFS as installed. Connections opened before that keep the
        // VFS they started with and never see a full disk.
        if (st.real == nullptr) Install(st);
    }
    // Ends the shortage but leaves the VFS registered, since open connections may still use its
    // tables. With two objects alive, the first one destroyed frees the disk for both.
    ~FullDisk() { Free(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // From now on the database at path (the file, its rollback journal, or
    // both) cannot grow.
    void Fill(const std::string& path, Files which) {
        State& st = Shared();
        // Guarded compares names as plain strings, so the path is made absolute and its links
        // resolved, as SQLite does before opening. The weak form also accepts a database that does
        // not exist yet. A second Fill replaces the first, so one database at a time is affected.
        st.database = std::filesystem::weakly_canonical(path).string();
        st.journal = st.database + "-journal";
        st.which = which;
    }
    // The disk has room again.
    void Free() {
        Shared().database.clear();
        Shared().journal.clear();
    }
    // Writes refused since the VFS was installed.
    static int Refused() { return Shared().refused; }

  private:
    struct State {
        sqlite3_vfs vfs{};
        sqlite3_vfs* real = nullptr;
        sqlite3_io_methods methods{};
        std::string database, journal;  // empty: the disk has room
        Files which = Files::Both;
        int refused = 0;
    };
    // SQLite treats a pointer to this as a sqlite3_file, so base must stay the first member.
    struct File {
        sqlite3_file base;
        const char* name;  // SQLite keeps it valid until the file closes
    };

    // SQLite keeps pointers to the vfs and methods inside, so they need a fixed address until the
    // process ends, which a static object gives them.
    static State& Shared() {
        static State state;
        return state;
    }
    // Size of our part rounded up to a multiple of 8, so that the real file behind it is aligned:
    // a size of 12 would give 19 / 8 * 8 = 16, while 16 stays 16.
    static constexpr int kHead = (sizeof(File) + 7) / 8 * 8;
    static sqlite3_file* Real(sqlite3_file* f) {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kHead);
    }
    static bool Guarded(const File* f) {
        const State& st = Shared();
        // SQLite opens temporary files without a name; those are never refused.
        if (st.database.empty() || f->name == nullptr) return false;
        const bool db = st.database == f->name, journal = st.journal == f->name;
        switch (st.which) {
            case Files::Database:
                return db;
            case Files::Journal:
                return journal;
            case Files::Both:
                return db || journal;
        }
        return false;
    }

    static void Install(State& st) {
        st.real = sqlite3_vfs_find(nullptr);
        if (st.real == nullptr) throw std::runtime_error("no default SQLite VFS");
        sqlite3_vfs& v = st.vfs;
        // The copy takes over the version and the path limit of the real VFS. The functions below
        // then replace the copied ones, because the real ones must be given the real VFS as their
        // first argument, not this wrapper.
        v = *st.real;
        v.zName = "feldwerk-full-disk";
        // SQLite allocates this many bytes for each open file: our head, then whatever the real
        // VFS needs.
        v.szOsFile = kHead + st.real->szOsFile;
        v.pNext = nullptr;
        v.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                     int* outFlags) {
            auto* f = reinterpret_cast<File*>(file);
            f->name = name;
            f->base.pMethods = nullptr;
            const int rc = Shared().real->xOpen(Shared().real, name, Real(file), flags, outFlags);
            // The real method table decides here, not rc: SQLite calls xClose even after a failed
            // open if pMethods is set, and the real file must then get that call. If it is null,
            // ours stays null too and no close follows.
            if (Real(file)->pMethods != nullptr) {
                sqlite3_io_methods& m = Shared().methods;
                // The table is filled at the first successful need and shared by all files; a null
                // xClose means it is still empty.
                if (m.xClose == nullptr) BuildMethods(m);
                f->base.pMethods = &m;
            }
            return rc;
        };
        v.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
            return Shared().real->xDelete(Shared().real, name, sync);
        };
        v.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return Shared().real->xAccess(Shared().real, name, flags, out);
        };
        v.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
            return Shared().real->xFullPathname(Shared().real, name, n, out);
        };
        v.xDlOpen = [](sqlite3_vfs*, const char* name) {
            return Shared().real->xDlOpen(Shared().real, name);
        };
        v.xDlError = [](sqlite3_vfs*, int n, char* out) {
            Shared().real->xDlError(Shared().real, n, out);
        };
        v.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol) {
            return Shared().real->xDlSym(Shared().real, handle, symbol);
        };
        v.xDlClose = [](sqlite3_vfs*, void* handle) {
            Shared().real->xDlClose(Shared().real, handle);
        };
        v.xRandomness = [](sqlite3_vfs*, int n, char* out) {
            return Shared().real->xRandomness(Shared().real, n, out);
        };
        v.xSleep = [](sqlite3_vfs*, int micros) {
            return Shared().real->xSleep(Shared().real, micros);
        };
        v.xCurrentTime = [](sqlite3_vfs*, double* out) {
            return Shared().real->xCurrentTime(Shared().real, out);
        };
        v.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
            return Shared().real->xGetLastError(Shared().real, n, out);
        };
        v.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
            return Shared().real->xCurrentTimeInt64(Shared().real, out);
        };
        v.xSetSystemCall = [](sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
            return Shared().real->xSetSystemCall(Shared().real, name, call);
        };
        v.xGetSystemCall = [](sqlite3_vfs*, const char* name) {
            return Shared().real->xGetSystemCall(Shared().real, name);
        };
        v.xNextSystemCall = [](sqlite3_vfs*, const char* name) {
            return Shared().real->xNextSystemCall(Shared().real, name);
        };
        // The 1 makes this the default VFS, so code that opens a database without naming a VFS
        // gets it. On failure real is cleared, and the next FullDisk tries the installation again.
        if (sqlite3_vfs_register(&v, 1) != SQLITE_OK) {
            st.real = nullptr;
            throw std::runtime_error("cannot register the full-disk VFS");
        }
    }

    static void BuildMethods(sqlite3_io_methods& m) {
        // Version 3 promises SQLite the shared-memory and the memory-mapping methods, so those
        // have to check what the real file offers before passing a call on.
        m.iVersion = 3;
        m.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
        m.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
            return Real(f)->pMethods->xRead(Real(f), out, n, at);
        };
        m.xWrite = [](sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
            if (Guarded(reinterpret_cast<File*>(f))) {
                sqlite3_int64 size = 0;
                const int rc = Real(f)->pMethods->xFileSize(Real(f), &size);
                if (rc != SQLITE_OK) return rc;
                // With a file of 8192 bytes, 4096 bytes at offset 4096 end at 8192 and pass; the
                // same at offset 8192 would end at 12288 and are refused. The check comes before
                // the real write, so a refused write leaves no partial data.
                if (at + n > size) {
                    ++Shared().refused;
                    return SQLITE_FULL;
                }
            }
            return Real(f)->pMethods->xWrite(Real(f), data, n, at);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return Real(f)->pMethods->xTruncate(Real(f), size);
        };
        m.xSync = [](sqlite3_file* f, int flags) {
            return Real(f)->pMethods->xSync(Real(f), flags);
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return Real(f)->pMethods->xFileSize(Real(f), size);
        };
        m.xLock = [](sqlite3_file* f, int level) {
            return Real(f)->pMethods->xLock(Real(f), level);
        };
        m.xUnlock = [](sqlite3_file* f, int level) {
            return Real(f)->pMethods->xUnlock(Real(f), level);
        };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        // The real file may be of an older version than the table.
        m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            if (Real(f)->pMethods->iVersion < 2) return SQLITE_IOERR;
            return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            if (Real(f)->pMethods->iVersion < 2) return SQLITE_IOERR;
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* f) {
            if (Real(f)->pMethods->iVersion >= 2) Real(f)->pMethods->xShmBarrier(Real(f));
        };
        m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            // Without shared memory nothing was mapped, so there is nothing to undo and no error
            // to report.
            if (Real(f)->pMethods->iVersion < 2) return SQLITE_OK;
            return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
        };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            // A null page together with SQLITE_OK tells SQLite that no mapping is available, and
            // it reads the page through xRead instead.
            if (Real(f)->pMethods->iVersion < 3) {
                *out = nullptr;
                return SQLITE_OK;
            }
            return Real(f)->pMethods->xFetch(Real(f), at, n, out);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            if (Real(f)->pMethods->iVersion < 3) return SQLITE_OK;
            return Real(f)->pMethods->xUnfetch(Real(f), at, p);
        };
    }
};

}  // namespace feldwerk::testing
