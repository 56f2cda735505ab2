// libmdb's C header and owners for its handles. glib is included first so
// that its C++ parts stay outside the extern "C" block of mdbtools.h.
#pragma once

#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>

#include <memory>

namespace feldwerk::data {

struct MdbHandleClose {
    void operator()(MdbHandle* mdb) const noexcept { mdb_close(mdb); }
};
// Owns an open libmdb database (file, catalog, iconv state).
using MdbHandlePtr = std::unique_ptr<MdbHandle, MdbHandleClose>;

struct MdbTableFree {
    void operator()(MdbTableDef* table) const noexcept { mdb_free_tabledef(table); }
};
// Owns a table definition with its columns and usage maps.
using MdbTablePtr = std::unique_ptr<MdbTableDef, MdbTableFree>;

struct GlibFree {
    void operator()(void* p) const noexcept { g_free(p); }
};
// Owns a string or buffer that libmdb or glib allocated with g_malloc.
using GlibText = std::unique_ptr<gchar, GlibFree>;

}  // namespace feldwerk::data
