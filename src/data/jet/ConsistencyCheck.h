// The consistency check of an Access file, written from the format as the
// reader reads it and sharing nothing with any writer: every data page's row
// table and free space, every row and long value read in full (long values on
// long-value pages their column's map names), moved rows reached from their
// first place and kept on the table's pages, each table's row count and
// auto-number counter, every index walked from its root against the rows
// (order, presence, keys, uniqueness, leaves at one depth, level bytes), and
// the pages each structure uses against the usage maps (the free-space maps
// within the owned ones, every bitmap page claimed once). Its memory grows by
// a few words per row and index. It reports what it finds and never changes
// the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/jet/FormatError.h"
#include "data/jet/KeyEncoder.h"

namespace feldwerk::data::jet {

class PageFile;

struct Finding {
    std::string table;  // "" for the file as a whole
    std::uint32_t page = kNoPage;
    std::string what;
    // "table 'Orders', page 12: row 3 ..." for messages and the command.
    std::string Text() const;
};

struct CheckOptions {
    // The text keys the entries of text indexes are compared with; null: the
    // keys of the file's sort orders (SortOrderEncoder). An index whose keys
    // it cannot make is checked for structure, order, rows and uniqueness.
    const TextKeyEncoder* text = nullptr;
};

// What the check looked at, for tests and the command's summary.
struct CheckFigures {
    std::size_t tables = 0;
    std::size_t rows = 0;
    std::size_t longValues = 0;
    std::size_t indexes = 0;
    std::size_t entries = 0;
    std::size_t keysCompared = 0;  // entries whose key bytes were encoded and compared
    std::size_t keysSkipped = 0;   // entries whose key the encoder cannot make
    // Of both, the entries of indexes over a text or memo column.
    std::size_t textKeysCompared = 0;
    std::size_t textKeysSkipped = 0;
};

class ConsistencyCheck {
  public:
    // Checks file, which must outlive the check.
    explicit ConsistencyCheck(const PageFile& file, CheckOptions options = {});

    // Runs the check; returns its findings, empty for a sound file. Never
    // throws but for allocation: whatever cannot be read is a finding.
    std::vector<Finding> Run();
    const CheckFigures& Figures() const noexcept { return figures_; }

  private:
    const PageFile& file_;
    CheckOptions options_;
    CheckFigures figures_;
};

// Opens and checks the file at path. Throws DataError 3051 when it cannot be
// read, 3343 when it is no Access file at all, 3031 when it is encrypted.
std::vector<Finding> CheckAccessFile(const std::string& path, CheckOptions options = {},
                                     CheckFigures* figures = nullptr);

}  // namespace feldwerk::data::jet
