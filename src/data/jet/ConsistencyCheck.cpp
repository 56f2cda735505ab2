/*
 * Checks the structures of a database file against each other and collects the contradictions as
 * findings instead of stopping at the first. The path leads from the header and the map of free
 * pages to the catalogue, then through each table's definition, usage maps, rows and indexes.
 * Pages are claimed for a named user on the way, so a second user shows at once, while a used page
 * marked free shows in a last pass that needs the claims of all tables. Rows come before indexes,
 * because index entries are compared with what was kept of the rows.
 */
#include "data/jet/ConsistencyCheck.h"

#include <fcntl.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "data/jet/Catalog.h"
#include "data/jet/IndexWalker.h"
#include "data/jet/LongValue.h"
#include "data/jet/MappedPages.h"
#include "data/jet/PageFile.h"
#include "data/jet/SortOrderEncoder.h"
#include "data/jet/TableScan.h"
#include "data/jet/UsageMap.h"
#include "data/jet/ValueDecoder.h"

namespace feldwerk::data::jet {

namespace {

constexpr std::uint32_t kCatalogPage = 2;
// The database's map of free pages.
constexpr RowPointer kGlobalMap{1, 0};

// A 64-bit digest of a key: the rows keep it, not the key itself, so that
// memory grows by a few words per row and index however large the table.
std::uint64_t KeyDigest(std::span<const std::uint8_t> key) {
    // This is 64-bit FNV-1a: xor first, then multiply, with the product wrapping modulo 2^64.
    // Different digests prove different keys; equal digests do not strictly prove equal ones.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint8_t b : key) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Whether a row's key for an index was made.
enum class KeyState : std::uint8_t { NotMade, Made, Failed };

// What the check keeps of a table's rows: their places (ascending), and per
// real index each row's key digest, whether it was made and whether its index
// columns are all Null.
struct TableRows {
    // CheckIndex finds a row here by binary search, so the order matters. It comes from visiting
    // pages, and the slots within a page, in rising order.
    std::vector<RowPointer> ids;
    // Addressed as [index][row], where row is the position in ids. Keep appends to ids and to each
    // of these lists together, so they stay the same length.
    std::vector<std::vector<std::uint64_t>> digests;
    std::vector<std::vector<KeyState>> keys;
    std::vector<std::vector<std::uint8_t>> allNull;
    // 0 when a column of the index is missing from the definition or has a type the key encoder
    // does not support; no key is made for such an index.
    std::vector<std::uint8_t> encodable;  // per index
    std::vector<std::uint8_t> text;       // per index: over a text or memo column
};

// The state of a single run. Run moves the findings out at its end, so a new Checker is needed for
// another run, and the file and figures passed in must outlive it.
class Checker {
  public:
    // The user list begins with an empty name, so that number 0 in claims_ can mean that nobody
    // holds the page. The file's own text encoder is used only when the options bring none.
    Checker(const PageFile& file, const CheckOptions& options, CheckFigures& figures)
        : file_(file),
          figures_(figures),
          fileText_(SortOrderEncoder::ForFile(file)),
          keys_(file.Version(), options.text != nullptr ? options.text : &fileText_),
          claims_(file.PageCount(), 0),
          users_{""} {}

    std::vector<Finding> Run() {
        if (file_.TrailingBytes() != 0) {
            Add("", kNoPage,
                "the file ends " + std::to_string(file_.TrailingBytes()) +
                    " bytes into a page (a cut file)");
        }
        Claim(0, "the header");
        // When this map cannot be read, free_ stays empty and CheckAllocation has nothing to
        // compare; the rest of the check still runs.
        try {
            free_ = ReadUsageMap(file_, kGlobalMap);
            ClaimMapRow(kGlobalMap, "the map of free pages");
            ClaimMapPages(*free_, "the map of free pages");
        } catch (const FormatError& e) {
            Add("", e.Page(), "the database's free page map is unreadable: " + e.Fault());
        }
        std::vector<CatalogEntry> catalog;
        try {
            catalog = ReadCatalog(file_);
        } catch (const FormatError& e) {
            // Without the catalogue no table can be found, so the run ends here with the findings
            // made so far.
            Add("MSysObjects", e.Page(), "catalogue unreadable: " + e.Fault());
            return std::move(findings_);
        }
        // Keyed by definition page, with the catalogue's own table put in first. emplace keeps the
        // entry already there, so a page named by two catalogue entries is checked once, under the
        // first name.
        std::map<std::uint32_t, std::pair<std::string, bool>> tables{
            {kCatalogPage, {"MSysObjects", true}}};
        for (const auto& entry : catalog) {
            if (entry.IsLocalTable()) {
                tables.emplace(entry.TableDefPage(), std::pair(entry.name, entry.IsSystem()));
            }
        }
        for (const auto& [page, table] : tables) CheckTable(page, table.first, table.second);
        // Has to follow the loop over the tables: before that, a page could still look unused.
        CheckAllocation();
        return std::move(findings_);
    }

  private:
    void Add(const std::string& table, std::uint32_t page, std::string what) {
        findings_.push_back(Finding{table, page, std::move(what)});
    }

    // Records that user holds page; a second user is a finding.
    void Claim(std::uint32_t page, const std::string& user, const std::string& table = "") {
        // A page number past the end of the file has no place in claims_ and is ignored here.
        if (page >= claims_.size()) return;
        // A user is known by its text alone and gets a number at its first claim; the header,
        // claimed first, gets 1. Repeated claims with the same text agree, which lets several rows
        // of one table name the same page. Two structures that should not share a page therefore
        // need different texts.
        auto [it, fresh] = userIds_.emplace(user, static_cast<std::uint32_t>(users_.size()));
        if (fresh) users_.push_back(user);
        std::uint32_t& holder = claims_[page];
        if (holder == 0) {
            holder = it->second;
        } else if (holder != it->second) {
            // The first holder stays recorded, so a third user is reported against the first, not
            // the second.
            Add(table, page, "page used by " + users_[holder] + " and by " + user);
        }
    }

    // Claims the pages listed in mapPages, not those in pages, which the map names as belonging to
    // its table, column or index. Entries of 0 and those from 0x80000000 up are passed over.
    void ClaimMapPages(const UsageMap& map, const std::string& user,
                       const std::string& table = "") {
        for (const auto p : map.mapPages) {
            if (p != 0 && p < 0x80000000u) Claim(p, user, table);
        }
    }

    // A map the definition names; Access leaves the free-space maps of some
    // of its own long-value columns out (page 0).
    std::optional<UsageMap> ReadMap(const std::string& table, RowPointer at,
                                    const std::string& what) {
        // Page 0 gives no map and no finding, an unreadable map gives no map and one finding.
        // Callers leave out their comparisons in both cases.
        if (at.page == 0) return std::nullopt;
        try {
            UsageMap map = ReadUsageMap(file_, at);
            ClaimMapRow(at, what + " of '" + table + "'", table);
            return map;
        } catch (const FormatError& e) {
            Add(table, e.Page(), what + " unreadable: " + e.Fault());
            return std::nullopt;
        }
    }

    // The order of the steps matters: the usage map decides which data pages count as the table's,
    // and the row count, the auto-number and the indexes are checked against the rows gathered
    // from those pages. An unreadable definition ends the check of this table only.
    void CheckTable(std::uint32_t defPage, const std::string& name, bool system) {
        ++figures_.tables;
        TableDef def;
        try {
            def = ReadTableDef(file_, defPage);
        } catch (const FormatError& e) {
            Add(name, e.Page(), "table definition unreadable: " + e.Fault());
            return;
        }
        for (const auto p : def.pages) Claim(p, "the definition of '" + name + "'", name);

        // Stays empty when the map cannot be read. The ownership tests below then do not apply,
        // and all data pages that name this table are taken as its own.
        std::optional<UsageMap> owned;
        try {
            // Read directly, since ReadMap would accept a page of 0 without a word.
            owned = ReadUsageMap(file_, def.ownedPages);
            ClaimMapPages(*owned, "the usage map of '" + name + "'", name);
            for (const auto p : owned->beyondFile) {
                Add(name, def.page,
                    "usage map names page " + std::to_string(p) + " beyond the end of the file");
            }
        } catch (const FormatError& e) {
            Add(name, e.Page(), "usage map of the table unreadable: " + e.Fault());
        }
        ClaimMapRow(def.ownedPages, "the usage map of '" + name + "'", name);
        // The pages with room are pages the table owns.
        if (const auto withRoom =
                ReadMap(name, def.freeSpacePages, "free-space map of the table")) {
            ClaimMapPages(*withRoom, "the free-space map of '" + name + "'", name);
            for (const auto p : withRoom->pages) {
                if (owned && !owned->Contains(p)) {
                    Add(name, p, "free-space map names a page the table does not own");
                }
            }
        }
        // Each long-value column's maps, and the pages they own.
        std::map<std::uint16_t, UsageMap> longValuePages;
        for (const auto& maps : def.longValueMaps) {
            const auto column = ReadMap(name, maps.ownedPages, "long-value usage map");
            const auto room = ReadMap(name, maps.freeSpacePages, "long-value free-space map");
            // Kept for CheckDataPage, which compares the pages of long values with it. A column
            // without a readable map has no entry, and that comparison is left out for it.
            if (column) {
                ClaimMapPages(*column, "the long-value map of '" + name + "'", name);
                longValuePages.emplace(maps.column, *column);
            }
            if (room) {
                ClaimMapPages(*room, "the long-value map of '" + name + "'", name);
                for (const auto p : room->pages) {
                    if (column && !column->Contains(p)) {
                        Add(name, p,
                            "long-value free-space map names a page the column does not own");
                    }
                }
            }
        }

        // Rows, from the data pages of the usage map (Access leaves freed pages
        // naming their old table; the database's free map has those).
        TableRows rows;
        rows.digests.resize(def.realIndexes.size());
        rows.keys.resize(def.realIndexes.size());
        rows.allNull.resize(def.realIndexes.size());
        for (const auto& index : def.realIndexes) {
            // A single column that cannot be encoded rules out the keys of the whole index. Its
            // entries are still matched to rows, but counted as skipped in the key comparison.
            bool encodable = true;
            bool text = false;
            for (const auto& ic : index.columns) {
                const ColumnDef* c = def.Column(ic.number);
                encodable = encodable && c != nullptr && keys_.Supports(*c);
                text = text || (c != nullptr && c->IsText());
            }
            rows.encodable.push_back(encodable);
            rows.text.push_back(text);
        }
        // Reset for each table and addressed by the column's position in the definition, not by
        // its number. Starting at 0 means that negative values leave no trace.
        autoNumbers_.assign(def.columns.size(), 0);
        // Maps the place where a moved row lies to the row that points to it. Pointer and target
        // may lie on different pages in either order, so they are matched only after all pages are
        // read.
        std::map<RowPointer, RowPointer> movedFrom;
        std::vector<RowPointer> moved;
        for (const std::uint32_t p : DataPagesOf(def.page)) {
            // The page names this table as its owner but the table's map does not list it, so its
            // rows are not counted.
            if (owned && !owned->Contains(p)) continue;
            Claim(p, "the rows of '" + name + "'", name);
            CheckDataPage(def, name, p, rows, longValuePages, movedFrom, moved);
        }
        // A moved row is reached through its pointer, and lies on a page of
        // the table (which readers in storage order, libmdb's, go through).
        for (const auto& at : moved) {
            if (movedFrom.count(at) == 0) {
                Add(name, at.page, "moved row " + at.Text() + " has no row pointing to it");
            }
        }
        for (const auto& [target, from] : movedFrom) {
            if (owned && !owned->Contains(target.page)) {
                Add(name, target.page,
                    "row " + from.Text() + " moved to " + target.Text() +
                        ", a page the table does not own");
            }
        }
        // The opposite direction to the loop over data pages: a page in the map has to be a data
        // page, and the owner at offset 4 has to be this definition page.
        if (owned) {
            for (const auto p : owned->pages) {
                const PageView view = file_.Page(p);
                if (view.U8(0) != static_cast<std::uint8_t>(PageType::Data)) {
                    Add(name, p, "usage map names a page of type " + std::to_string(view.U8(0)));
                } else if (view.U32(4) != def.page) {
                    Add(name, p,
                        "usage map names a data page of table " + std::to_string(view.U32(4)));
                }
            }
        }
        // Access keeps no exact row count for some of its system tables
        // (MSysACEs, MSysQueries): the count is checked for the others.
        if (!system && rows.ids.size() != def.rowCount) {
            Add(name, def.page,
                "the definition counts " + std::to_string(def.rowCount) +
                    " rows, the data pages hold " + std::to_string(rows.ids.size()));
        }
        CheckAutoNumber(def, name);
        for (std::size_t i = 0; i < def.realIndexes.size(); ++i) {
            CheckIndex(def, name, def.realIndexes[i], i, rows);
        }
    }

    // False as well when the free map could not be read.
    bool IsFree(std::uint32_t page) const { return free_ && free_->Contains(page); }

    // The page holding a usage map's row is in use as well, and the row
    // belongs to one structure (two tables naming one map would each take
    // the other's pages).
    void ClaimMapRow(RowPointer at, const std::string& user, const std::string& table = "") {
        if (at.page == 0) return;
        // The page is only noted here, not claimed, because one page can hold the map rows of
        // several tables. Double use is judged by the exact row instead.
        mapRowPages_.insert(at.page);
        const auto [it, fresh] = mapRowUsers_.emplace(at, user);
        if (!fresh && it->second != user) {
            Add(table, at.page,
                "usage map row " + at.Text() + " used by " + it->second + " and by " + user);
        }
    }

    // No page the check walked may be free in the database's map. (The
    // converse does not hold: Access leaves the long-value pages of deleted
    // rows and the pages of dropped tables neither used nor free until the
    // file is compacted.)
    void CheckAllocation() {
        if (!free_) return;
        // Starts at 1 and so leaves out the header page.
        for (std::uint32_t p = 1; p < file_.PageCount(); ++p) {
            const bool used = claims_[p] != 0 || mapRowPages_.count(p) != 0;
            if (used && IsFree(p)) {
                Add("", p,
                    "page used by " +
                        (claims_[p] == 0 ? std::string("usage maps") : users_[claims_[p]]) +
                        " is marked free");
            }
        }
    }

    std::vector<std::uint32_t> DataPagesOf(std::uint32_t defPage) {
        // The first call sorts the file's data pages by owner in one pass, and later calls only
        // look up. Pages are added in rising order, on which the order of TableRows::ids rests.
        if (dataPagesByOwner_.empty()) {
            for (std::uint32_t p = 1; p < file_.PageCount(); ++p) {
                const PageView view = file_.Page(p);
                if (view.U8(0) == static_cast<std::uint8_t>(PageType::Data)) {
                    dataPagesByOwner_[view.U32(4)].push_back(p);
                }
            }
        }
        const auto it = dataPagesByOwner_.find(defPage);
        return it == dataPagesByOwner_.end() ? std::vector<std::uint32_t>{} : it->second;
    }

    // Faults are contained at the smallest level: a page that does not parse costs only that page,
    // and a row that cannot be read costs only that row.
    void CheckDataPage(const TableDef& def, const std::string& name, std::uint32_t p,
                       TableRows& rows, const std::map<std::uint16_t, UsageMap>& longValuePages,
                       std::map<RowPointer, RowPointer>& movedFrom,
                       std::vector<RowPointer>& moved) {
        DataPage page;
        try {
            page = DataPage::Parse(file_.Page(p), file_.Format());
        } catch (const FormatError& e) {
            Add(name, p, e.Fault());
            return;
        }
        // One slot with a bad offset clears this, and the comparison of free space at the end is
        // dropped, as it depends on the space the rows take.
        bool sound = true;
        std::vector<Value> values;
        for (std::size_t i = 0; i < page.Rows().size(); ++i) {
            const RowSlot& slot = page.Rows()[i];
            if (!slot.sound) {
                sound = false;
                Add(name, p,
                    "row " + std::to_string(i) + " has offset " + std::to_string(slot.start) +
                        " outside the page's row area");
                continue;
            }
            const RowPointer id{p, static_cast<std::uint8_t>(i)};
            // Noted before the test for live rows, so that a target is recorded whether or not its
            // slot counts as live.
            if (slot.OverflowTarget()) moved.push_back(id);
            if (!slot.Live()) continue;
            try {
                const TableRow row = ResolveRow(file_, page, id);
                // The row's bytes lie elsewhere than its slot. It is still kept under id, the
                // place of the pointer, because that is what index entries are looked up by.
                if (row.stored != row.id) {
                    Claim(row.stored.page, "the rows of '" + name + "'", name);
                    movedFrom.emplace(row.stored, row.id);
                }
                const RowView view = RowView::Parse(row.bytes, def, file_.Format());
                // One value per column is added in the order of def.columns; Keep relies on equal
                // positions in both lists.
                values.clear();
                for (const auto& col : def.columns) {
                    const Field field = view.Get(col);
                    if (col.IsLongValue() && !field.null) {
                        ++figures_.longValues;
                        const LongValue lv = ReadLongValue(file_, def.page, field.bytes);
                        const auto column = longValuePages.find(col.number);
                        for (const auto& at : lv.rows) {
                            // A long value on the same page as its row is covered by the claim for
                            // the rows. Claiming the page again as a long-value page would report
                            // a double use that is none.
                            if (at.page == row.stored.page) continue;
                            Claim(at.page, "the long values of '" + name + "'", name);
                            if (file_.Page(at.page).U32(4) != kLongValueOwner) {
                                Add(name, at.page,
                                    "long value row " + at.Text() +
                                        " lies on a page that is no long-value page");
                            } else if (column != longValuePages.end() &&
                                       !column->second.Contains(at.page)) {
                                Add(name, at.page,
                                    "long value row " + at.Text() + " of column '" + col.name +
                                        "' lies on a page its map does not name");
                            }
                        }
                    }
                    values.push_back(DecodeValue(file_, def.page, col, field));
                }
                // Reached only when all columns were decoded, so a row that fails midway leaves
                // nothing behind in the lists.
                Keep(def, name, id, values, rows);
                ++figures_.rows;
            } catch (const FormatError& e) {
                Add(name, e.Page(), "row " + id.Text() + " unreadable: " + e.Fault());
            }
        }
        if (sound && page.FreeSpace() != page.ComputedFreeSpace()) {
            Add(name, p,
                "free space reads " + std::to_string(page.FreeSpace()) + ", the rows leave " +
                    std::to_string(page.ComputedFreeSpace()));
        }
    }

    // Keeps what the indexes and counters are checked against.
    void Keep(const TableDef& def, const std::string& name, RowPointer id,
              const std::vector<Value>& values, TableRows& rows) {
        // From here on each index gets exactly one flag, digest and state for this row, even when
        // no key can be made; otherwise the positions would shift against ids.
        rows.ids.push_back(id);
        for (std::size_t c = 0; c < def.columns.size(); ++c) {
            const ColumnDef& col = def.columns[c];
            if (col.IsAutoNumber() && col.Type() == ColumnType::Int32 &&
                values[c].kind() == Value::Kind::Int32) {
                autoNumbers_[c] = std::max<std::int64_t>(autoNumbers_[c], values[c].AsInt32());
            }
        }
        for (std::size_t i = 0; i < def.realIndexes.size(); ++i) {
            const RealIndex& index = def.realIndexes[i];
            std::vector<KeyColumn> columns;
            std::vector<Value> parts;
            // True only when all columns found for the index are Null: (Null, Null) counts, (5,
            // Null) does not.
            bool allNull = true;
            for (const auto& ic : index.columns) {
                for (std::size_t c = 0; c < def.columns.size(); ++c) {
                    // Index columns refer to a column by number, which need not be its position in
                    // the definition.
                    if (def.columns[c].number != ic.number) continue;
                    columns.push_back(KeyColumn{&def.columns[c], ic.ascending});
                    parts.push_back(values[c]);
                    allNull = allNull && values[c].IsNull();
                }
            }
            rows.allNull[i].push_back(allNull);
            std::uint64_t digest = 0;
            KeyState state = KeyState::NotMade;
            if (rows.encodable[i]) {
                try {
                    // An empty result leaves the state at NotMade, so the entry is later counted
                    // as skipped without a finding.
                    if (const auto key = keys_.Encode(columns, parts)) {
                        digest = KeyDigest(*key);
                        state = KeyState::Made;
                    }
                } catch (const DataError& e) {
                    // The fault is reported here. CheckIndex counts a Failed key among the
                    // compared ones but does not test its digest, which is only the placeholder 0.
                    state = KeyState::Failed;
                    Add(name, id.page,
                        IndexLabel(def, index) + ": row " + id.Text() + ": " + e.Description());
                }
            }
            rows.digests[i].push_back(digest);
            rows.keys[i].push_back(state);
        }
    }

    void CheckAutoNumber(const TableDef& def, const std::string& name) {
        for (std::size_t c = 0; c < def.columns.size(); ++c) {
            const ColumnDef& col = def.columns[c];
            if (!col.IsAutoNumber() || col.Type() != ColumnType::Int32) continue;
            // Only a counter behind the rows is a finding. With 12 as the highest value, a counter
            // of 15 passes and one of 10 is reported.
            if (autoNumbers_[c] > static_cast<std::int64_t>(def.autoNumber)) {
                Add(name, def.page,
                    "auto-number column '" + col.name + "' holds " +
                        std::to_string(autoNumbers_[c]) + ", the counter stands at " +
                        std::to_string(def.autoNumber));
            }
        }
    }

    static std::string IndexLabel(const TableDef& def, const RealIndex& index) {
        // The first logical index over this real index gives the name; without one, the slot
        // number has to do.
        for (const auto& l : def.logicalIndexes) {
            if (l.realIndex == index.slot) return "index '" + l.name + "'";
        }
        return "index " + std::to_string(index.slot);
    }

    // Walks the index once and checks both directions: entries against rows during the walk, rows
    // against entries after it. The parameter slot is the position in def.realIndexes, by which
    // TableRows is addressed, and not index.slot.
    void CheckIndex(const TableDef& def, const std::string& table, const RealIndex& index,
                    std::size_t slot, const TableRows& rows) {
        ++figures_.indexes;
        const std::string label = IndexLabel(def, index);
        const bool unique = index.Unique() || def.IsPrimaryKey(index);
        const bool text = rows.text[slot] != 0;
        auto compared = [&](bool made) {
            ++(made ? figures_.keysCompared : figures_.keysSkipped);
            if (text) ++(made ? figures_.textKeysCompared : figures_.textKeysSkipped);
        };
        // Entries met per row, stopped at 2 so that the byte cannot overflow: 0 is none, 1 is
        // right, 2 means two or more.
        std::vector<std::uint8_t> seen(rows.ids.size(), 0);
        std::vector<std::uint8_t> previousKey;
        bool havePrevious = false;
        bool previousNull = false;
        const IndexWalk walk =
            WalkIndex(file_, def.page, index.rootPage, [&](const IndexEntry& entry) {
                ++figures_.entries;
                const auto it = std::lower_bound(rows.ids.begin(), rows.ids.end(), entry.row);
                if (it == rows.ids.end() || *it != entry.row) {
                    Add(table, entry.row.page,
                        label + ": entry names row " + entry.row.Text() +
                            ", which is no live row of the table");
                    // Breaks the chain of neighbours, so that the next entry is not compared with
                    // a key from before this one.
                    havePrevious = false;
                    return;
                }
                const std::size_t r = static_cast<std::size_t>(it - rows.ids.begin());
                if (seen[r] < 2) ++seen[r];
                const bool allNull = rows.allNull[slot][r] != 0;
                const KeyState state = rows.keys[slot][r];
                compared(state != KeyState::NotMade);
                if (state == KeyState::Made && rows.digests[slot][r] != KeyDigest(entry.key)) {
                    Add(table, entry.row.page,
                        label + ": entry of row " + entry.row.Text() +
                            " holds a key that differs from the row's");
                }
                // Looking at the previous entry is enough where the walk follows key order, since
                // equal keys are then neighbours. Rows whose index columns are all Null may share
                // a key even in a unique index.
                if (unique && havePrevious && previousKey == entry.key && !allNull &&
                    !previousNull) {
                    Add(table, entry.row.page,
                        label + ": unique index holds the key of row " + entry.row.Text() +
                            " twice");
                }
                previousKey = entry.key;
                havePrevious = true;
                previousNull = allNull;
            });
        for (const auto& problem : walk.problems)
            Add(table, problem.page, label + ": " + problem.what);
        // The label and table name make the user's text, so a page reached by two differently
        // named indexes is reported.
        for (const auto p : walk.pages) Claim(p, label + " of '" + table + "'", table);
        if (const auto map = ReadMap(table, index.usageMap, label + ": usage map")) {
            ClaimMapPages(*map, label + " map of '" + table + "'", table);
            for (const auto p : walk.pages) {
                if (!map->Contains(p)) Add(table, p, label + ": page missing from its usage map");
            }
        }
        for (std::size_t r = 0; r < rows.ids.size(); ++r) {
            if (seen[r] == 1) continue;
            // A missing entry is accepted only where the index ignores Nulls and the row's index
            // columns are all Null. For the same row, two entries would still be reported.
            if (seen[r] == 0 && index.IgnoreNulls() && rows.allNull[slot][r] != 0) continue;
            Add(table, rows.ids[r].page,
                label + ": row " + rows.ids[r].Text() + " has " + std::to_string(seen[r]) +
                    (seen[r] > 1 ? " or more" : "") + " entries in the index");
        }
    }

    const PageFile& file_;
    // Belongs to the caller, so the counts outlast this object.
    CheckFigures& figures_;
    // Declared before keys_, which may be given its address: members are built in this order and
    // destroyed in reverse.
    SortOrderEncoder fileText_;
    KeyEncoder keys_;
    std::vector<Finding> findings_;
    std::vector<std::uint32_t> claims_;  // page -> user (0 none)
    std::vector<std::string> users_;
    std::map<std::string, std::uint32_t> userIds_;
    // Filled by DataPagesOf, by the owner written in each data page; that number need not belong
    // to a table of the catalogue.
    std::map<std::uint32_t, std::vector<std::uint32_t>> dataPagesByOwner_;
    std::set<std::uint32_t> mapRowPages_;
    std::map<RowPointer, std::string> mapRowUsers_;
    std::optional<UsageMap> free_;
    std::vector<std::int64_t> autoNumbers_;
};

}  // namespace

// With table T and page 12 the text begins "table 'T', page 12: "; without a table it begins "page
// 12: ", and with neither it is the fault alone.
std::string Finding::Text() const {
    std::string out;
    if (!table.empty()) out += "table '" + table + "'";
    if (page != kNoPage) out += (out.empty() ? "page " : ", page ") + std::to_string(page);
    return out + (out.empty() ? "" : ": ") + what;
}

ConsistencyCheck::ConsistencyCheck(const PageFile& file, CheckOptions options)
    : file_(file), options_(options) {}

std::vector<Finding> ConsistencyCheck::Run() {
    // Cleared first, so that a second run does not add to the counts of the one before.
    figures_ = {};
    Checker checker(file_, options_, figures_);
    return checker.Run();
}

std::vector<Finding> CheckAccessFile(const std::string& path, CheckOptions options,
                                     CheckFigures* figures) {
    // Mapped, not read into memory: a file of up to 2 GB is checked in the
    // memory its structures need.
    const File db(FileSystem::Posix(), path, O_RDONLY);
    // 0x18 + 128 is 152 bytes; a file that yields fewer is rejected as no database before anything
    // is mapped.
    std::vector<std::uint8_t> header(0x18 + 128);
    if (db.ReadAt(0, header) != header.size()) {
        throw DataError(errc::kNotADatabase, "Unerkanntes Datenbankformat '" + path +
                                                 "' / Unrecognized database format '" + path +
                                                 "': shorter than a header page");
    }
    // The header comes first because the page size and the key needed for the mapping are taken
    // from it.
    const PageFile::Header h = PageFile::ReadHeader(header, path);
    // db, pages and file are declared in the order in which they build on each other, so each is
    // destroyed before the one it uses.
    const MappedPages pages(db, Layout::For(h.format).pageSize, h.key);
    const PageFile file = PageFile::Over(pages, path);
    ConsistencyCheck check(file, options);
    auto findings = check.Run();
    if (pages.Trailing() != 0) {
        // Put in front, since a cut file can explain the findings that follow.
        findings.insert(findings.begin(),
                        Finding{"", kNoPage,
                                "the file ends " + std::to_string(pages.Trailing()) +
                                    " bytes into a page (a cut file)"});
    }
    // Written only after a completed run; an exception before this leaves the caller's figures as
    // they were.
    if (figures != nullptr) *figures = check.Figures();
    return findings;
}

}  // namespace feldwerk::data::jet
