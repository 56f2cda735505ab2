/*
 * Turns row ids into row bytes and walks a table page by page. ScanTable takes its pages from
 * TableDataPages, parses each one once and passes it to ResolveRow, which swaps in the bytes of a
 * row that has moved. The callback gets each row together with its parsed view.
 */
#include "data/jet/TableScan.h"

#include "data/jet/PageFile.h"
#include "data/jet/UsageMap.h"

namespace feldwerk::data::jet {

TableRow ResolveRow(const PageFile& file, RowPointer id) {
    return ResolveRow(file, DataPage::Parse(file.Page(id.page), file.Format()), id);
}

TableRow ResolveRow(const PageFile& file, const DataPage& page, RowPointer id) {
    if (id.row >= page.Rows().size()) {
        file.Page(id.page).Fail("no row " + id.Text() + " on the page");
    }
    const RowSlot& slot = page.Rows()[id.row];
    if (!slot.Live()) file.Page(id.page).Fail("row " + id.Text() + " is not a live row");
    TableRow row{id, id, page.Row(id.row)};
    if (!slot.OverflowPointer()) return row;
    // The pointer is the first four bytes; the slot may be longer, since TableWriter pads a
    // pointer to the size of the row it replaces.
    if (row.bytes.Size() < 4) row.bytes.Fail("overflow pointer of row " + id.Text() + " is short");
    const RowPointer target = RowPointer::FromLe(row.bytes, 0);
    const DataPage other = DataPage::Parse(file.Page(target.page), file.Format());
    // A single hop: the target slot has to carry the overflow-target mark.
    if (target.row >= other.Rows().size() || !other.Rows()[target.row].OverflowTarget()) {
        row.bytes.Fail("row " + id.Text() + " overflows to " + target.Text() +
                       ", which is no moved row");
    }
    row.stored = target;
    row.bytes = other.Row(target.row);
    return row;
}

std::vector<std::uint32_t> TableDataPages(const PageFile& file, const TableDef& def) {
    const UsageMap map = ReadUsageMap(file, def.ownedPages);
    std::vector<std::uint32_t> pages;
    for (const std::uint32_t p : map.pages) {
        const PageView view = file.Page(p);
        // A page counts only if its type byte says data and the owner at offset 4 is this table's
        // definition page.
        if (view.U8(0) == static_cast<std::uint8_t>(PageType::Data) && view.U32(4) == def.page) {
            pages.push_back(p);
        }
    }
    return pages;
}

void ScanTable(const PageFile& file, const TableDef& def,
               const std::function<void(const TableRow&, const RowView&)>& visit) {
    for (const std::uint32_t p : TableDataPages(file, def)) {
        const DataPage page = DataPage::Parse(file.Page(p), file.Format());
        for (std::size_t i = 0; i < page.Rows().size(); ++i) {
            // ResolveRow fails on a slot that is not live, so such slots are passed over first.
            if (!page.Rows()[i].Live()) continue;
            const TableRow row =
                ResolveRow(file, page, RowPointer{p, static_cast<std::uint8_t>(i)});
            visit(row, RowView::Parse(row.bytes, def, file.Format()));
        }
    }
}

}  // namespace feldwerk::data::jet
