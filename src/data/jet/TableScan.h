// The rows of a table in storage order: the data pages its usage map names,
// each page's live rows, overflow pointers followed to where the row now
// lives. A row keeps the id of its first place (the id indexes name).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/jet/DataPage.h"
#include "data/jet/RowView.h"
#include "data/jet/TableDef.h"

namespace feldwerk::data::jet {

class PageFile;

struct TableRow {
    RowPointer id;      // the row's own place
    RowPointer stored;  // where its bytes are (id unless it overflowed)
    PageView bytes;
};

// Follows the overflow pointer in the row at id (if it is one) to the row's
// bytes. Throws FormatError when the pointer leads to a missing or deleted
// row or to another pointer.
TableRow ResolveRow(const PageFile& file, RowPointer id);
// The same with id's page parsed already (a walk over a page's rows).
TableRow ResolveRow(const PageFile& file, const DataPage& page, RowPointer id);

// The data pages of the table: those its owned-pages usage map names that
// are data pages of this table, ascending. Throws FormatError when the usage
// map cannot be read.
std::vector<std::uint32_t> TableDataPages(const PageFile& file, const TableDef& def);

// Calls visit for each live row of the table's data pages in storage order.
// Throws FormatError at the first row that cannot be found or parsed.
void ScanTable(const PageFile& file, const TableDef& def,
               const std::function<void(const TableRow&, const RowView&)>& visit);

}  // namespace feldwerk::data::jet
