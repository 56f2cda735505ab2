// The changes AccessWriter makes to one table: a row's changed columns, an
// appended row, each with everything that follows from it (long values
// stored and freed, a row that outgrows its page moved behind an overflow
// pointer, every index entry removed and added, the table definition's
// counters, relationships checked). It writes through the pager inside a
// savepoint the caller holds; whatever it throws, the caller rolls back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/engine/Engine.h"
#include "data/jet/ColumnProperties.h"
#include "data/jet/IndexTree.h"
#include "data/jet/KeyEncoder.h"
#include "data/jet/PageAllocator.h"
#include "data/jet/Pager.h"
#include "data/jet/RowView.h"
#include "data/jet/TableDef.h"
#include "data/values/DataError.h"
#include "data/values/Value.h"

namespace feldwerk::data::jet {

// What the table writers of one file share.
struct WriterContext {
    Pager& pager;
    const PageFile& file;
    PageAllocator& allocator;
    IndexNodeCache& nodes;
    const KeyEncoder& keys;
    // The definition of another table of the file (for relationships).
    std::function<const TableDef&(std::uint32_t page)> tableAt;
};

// An appended row: its place, and the auto-number or GUID the writer gave it.
struct AppendedRow {
    RowPointer location;
    std::optional<Value> generated;
};

class TableWriter {
  public:
    // The table named name whose definition starts on defPage. Throws
    // FormatError when the definition or the column properties cannot be read.
    TableWriter(WriterContext& context, std::string name, std::uint32_t defPage, bool system);

    const std::string& Name() const noexcept { return name_; }
    const TableDef& Def() const noexcept { return def_; }
    // The columns in column-number order: the positions ColumnValues use.
    const std::vector<const ColumnDef*>& Columns() const noexcept { return columns_; }
    // Why the writer cannot keep this table consistent (3027 naming the
    // column or index), or nullopt.
    const std::optional<DataError>& Refusal() const noexcept { return refusal_; }

    // The live rows in libmdb's storage order (the usage map's data pages
    // ascending, rows in slot order, a moved row where its bytes are), as
    // the places that name them. Throws FormatError for a moved row that no
    // row points to.
    std::vector<RowPointer> Rows() const;
    // The values of the row at id, one per column of Columns(). Throws
    // FormatError when id names no live row.
    std::vector<Value> Read(RowPointer id) const;

    // Writes changes into the row at id. Throws DataError: 3315 Null into a
    // required column (or an index that takes no Null), or an empty text
    // where the column allows none; 3421 a value of the wrong kind or
    // range, or a change of the auto-number; -2147217887 a value or a row
    // longer than allowed; 3022 a duplicate in a unique index; 3201 a
    // foreign key without its related row; 3200 a changed key that rows of
    // another table refer to; FormatError for damage found on the way.
    void Update(RowPointer id, const ColumnValues& changes);
    // Appends a row with values (other columns Null; an auto-number or a
    // GUID auto-number not given is generated). Throws as Update.
    AppendedRow Append(const ColumnValues& values);

    // Forgets what it derived from pages (after the pages were rolled back).
    void Forget();

  private:
    struct Prepared;
    Prepared Prepare(const std::vector<Value>& values, const std::vector<bool>& changed,
                     const RowView* old);
    std::vector<Value> Decode(const RowView& view) const;
    std::optional<std::vector<std::uint8_t>> Key(const RealIndex& index,
                                                 const std::vector<Value>& values) const;
    bool AllNull(const RealIndex& index, const std::vector<Value>& values) const;
    void CheckUnique(const std::vector<Value>& values, const std::vector<bool>& changed,
                     std::optional<RowPointer> self);
    void CheckRelationships(const std::vector<Value>& before, const std::vector<Value>& after,
                            const std::vector<bool>& changed, bool append);
    void StoreLongValues(Prepared& p);
    // Stores p's long values and lays out its row; -2147217887 when the row
    // is longer than a record may be.
    std::vector<std::uint8_t> StoreRow(Prepared& p);
    std::vector<std::uint8_t> StoreLongValue(const ColumnDef& col, const Value& v, bool inlineOk);
    void FreeLongValue(const ColumnDef& col, std::span<const std::uint8_t> field);
    RowPointer PlaceNewRow(std::vector<std::uint8_t> row, std::uint16_t flags,
                           std::uint32_t avoidPage);
    IndexTree Tree(const RealIndex& index);
    IndexTree TreeOf(const TableDef& def, const RealIndex& index);
    void CountDistinct(const RealIndex& index);
    std::uint32_t ReadCounter(std::size_t offset) const;
    void WriteCounter(std::size_t offset, std::uint32_t value);
    std::size_t Place(const ColumnDef* col) const;
    std::string IndexName(const RealIndex& index) const;
    std::optional<std::uint32_t> LastDataPage();

    WriterContext& ctx_;
    std::string name_;
    TableDef def_;
    std::vector<const ColumnDef*> columns_;          // column-number order
    std::map<const ColumnDef*, ColumnRules> rules_;  // of columns that have some
    std::optional<DataError> refusal_;
    std::optional<std::uint32_t> lastDataPage_;
    bool lastDataPageKnown_ = false;
};

}  // namespace feldwerk::data::jet
