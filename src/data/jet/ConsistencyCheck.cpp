#include "data/jet/ConsistencyCheck.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "data/jet/Catalog.h"
#include "data/jet/IndexWalker.h"
#include "data/jet/LongValue.h"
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

struct LiveRow {
    std::vector<Value> values;  // one per column of the definition
};

class Checker {
  public:
    Checker(const PageFile& file, const CheckOptions& options, CheckFigures& figures)
        : file_(file),
          figures_(figures),
          fileText_(SortOrderEncoder::ForFile(file)),
          keys_(file.Version(), options.text != nullptr ? options.text : &fileText_) {}

    std::vector<Finding> Run() {
        if (file_.TrailingBytes() != 0) {
            Add("", kNoPage,
                "the file ends " + std::to_string(file_.TrailingBytes()) +
                    " bytes into a page (a cut file)");
        }
        Claim(0, "the header");
        try {
            free_ = ReadUsageMap(file_, kGlobalMap);
            ClaimMapRow(kGlobalMap);
        } catch (const FormatError& e) {
            Add("", e.Page(), "the database's free page map is unreadable: " + e.Fault());
        }
        std::vector<CatalogEntry> catalog;
        try {
            catalog = ReadCatalog(file_);
        } catch (const FormatError& e) {
            Add("MSysObjects", e.Page(), "catalogue unreadable: " + e.Fault());
            return std::move(findings_);
        }
        std::map<std::uint32_t, std::pair<std::string, bool>> tables{
            {kCatalogPage, {"MSysObjects", true}}};
        for (const auto& entry : catalog) {
            if (entry.IsLocalTable()) {
                tables.emplace(entry.TableDefPage(), std::pair(entry.name, entry.IsSystem()));
            }
        }
        for (const auto& [page, table] : tables) CheckTable(page, table.first, table.second);
        CheckAllocation();
        return std::move(findings_);
    }

  private:
    void Add(const std::string& table, std::uint32_t page, std::string what) {
        findings_.push_back(Finding{table, page, std::move(what)});
    }

    // Records that user holds page; a second user is a finding.
    void Claim(std::uint32_t page, const std::string& user, const std::string& table = "") {
        const auto [it, fresh] = claims_.emplace(page, user);
        if (!fresh && it->second != user) {
            Add(table, page, "page used by " + it->second + " and by " + user);
        }
    }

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

        std::optional<UsageMap> owned;
        try {
            owned = ReadUsageMap(file_, def.ownedPages);
            for (const auto p : owned->mapPages) {
                if (p != 0) Claim(p, "the usage map of '" + name + "'", name);
            }
            for (const auto p : owned->beyondFile) {
                Add(name, def.page,
                    "usage map names page " + std::to_string(p) + " beyond the end of the file");
            }
        } catch (const FormatError& e) {
            Add(name, e.Page(), "usage map of the table unreadable: " + e.Fault());
        }

        // Rows, from the data pages of the usage map (Access leaves freed pages
        // naming their old table; the database's free map has those).
        std::map<RowPointer, LiveRow> rows;
        for (const std::uint32_t p : DataPagesOf(def.page)) {
            if (owned && !owned->Contains(p)) continue;
            Claim(p, "the rows of '" + name + "'", name);
            CheckDataPage(def, name, p, rows);
        }
        ClaimMapRow(def.ownedPages);
        ClaimMapRow(def.freeSpacePages);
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
        if (!system && rows.size() != def.rowCount) {
            Add(name, def.page,
                "the definition counts " + std::to_string(def.rowCount) +
                    " rows, the data pages hold " + std::to_string(rows.size()));
        }
        CheckAutoNumber(def, name, rows);
        for (const auto& index : def.realIndexes) CheckIndex(def, name, index, rows);
    }

    bool IsFree(std::uint32_t page) const { return free_ && free_->Contains(page); }

    // The page holding a usage map's row is in use as well.
    void ClaimMapRow(RowPointer at) {
        if (at.page != 0) mapRowPages_.insert(at.page);
    }

    // No page the check walked may be free in the database's map. (The
    // converse does not hold: Access leaves the long-value pages of deleted
    // rows and the pages of dropped tables neither used nor free until the
    // file is compacted.)
    void CheckAllocation() {
        if (!free_) return;
        for (std::uint32_t p = 1; p < file_.PageCount(); ++p) {
            const bool used = claims_.count(p) != 0 || mapRowPages_.count(p) != 0;
            if (used && IsFree(p)) {
                const auto it = claims_.find(p);
                Add("", p,
                    "page used by " +
                        (it == claims_.end() ? std::string("usage maps") : it->second) +
                        " is marked free");
            }
        }
    }

    std::vector<std::uint32_t> DataPagesOf(std::uint32_t defPage) {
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

    void CheckDataPage(const TableDef& def, const std::string& name, std::uint32_t p,
                       std::map<RowPointer, LiveRow>& rows) {
        DataPage page;
        try {
            page = DataPage::Parse(file_.Page(p), file_.Format());
        } catch (const FormatError& e) {
            Add(name, p, e.Fault());
            return;
        }
        bool sound = true;
        for (std::size_t i = 0; i < page.Rows().size(); ++i) {
            const RowSlot& slot = page.Rows()[i];
            if (!slot.sound) {
                sound = false;
                Add(name, p,
                    "row " + std::to_string(i) + " has offset " + std::to_string(slot.start) +
                        " outside the page's row area");
                continue;
            }
            if (!slot.Live()) continue;
            const RowPointer id{p, static_cast<std::uint8_t>(i)};
            try {
                const TableRow row = ResolveRow(file_, id);
                if (row.stored != row.id)
                    Claim(row.stored.page, "the rows of '" + name + "'", name);
                const RowView view = RowView::Parse(row.bytes, def, file_.Format());
                LiveRow live;
                live.values.reserve(def.columns.size());
                for (const auto& col : def.columns) {
                    const Field field = view.Get(col);
                    if (col.IsLongValue() && !field.null) {
                        ++figures_.longValues;
                        const LongValue lv = ReadLongValue(file_, def.page, field.bytes);
                        for (const auto& at : lv.rows) {
                            if (at.page != row.stored.page) {
                                Claim(at.page, "the long values of '" + name + "'", name);
                            }
                        }
                    }
                    live.values.push_back(DecodeValue(file_, def.page, col, field));
                }
                rows.emplace(id, std::move(live));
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

    void CheckAutoNumber(const TableDef& def, const std::string& name,
                         const std::map<RowPointer, LiveRow>& rows) {
        for (std::size_t c = 0; c < def.columns.size(); ++c) {
            const ColumnDef& col = def.columns[c];
            if (!col.IsAutoNumber() || col.Type() != ColumnType::Int32) continue;
            std::int64_t greatest = 0;
            for (const auto& [id, row] : rows) {
                const Value& v = row.values[c];
                if (v.kind() == Value::Kind::Int32)
                    greatest = std::max<std::int64_t>(greatest, v.AsInt32());
            }
            if (greatest > static_cast<std::int64_t>(def.autoNumber)) {
                Add(name, def.page,
                    "auto-number column '" + col.name + "' holds " + std::to_string(greatest) +
                        ", the counter stands at " + std::to_string(def.autoNumber));
            }
        }
    }

    void CheckIndex(const TableDef& def, const std::string& table, const RealIndex& index,
                    const std::map<RowPointer, LiveRow>& rows) {
        ++figures_.indexes;
        std::string label = "index " + std::to_string(index.slot);
        for (const auto& l : def.logicalIndexes) {
            if (l.realIndex == index.slot) {
                label = "index '" + l.name + "'";
                break;
            }
        }
        const IndexWalk walk = WalkIndex(file_, def.page, index.rootPage);
        for (const auto& problem : walk.problems)
            Add(table, problem.page, label + ": " + problem.what);
        for (const auto p : walk.pages) Claim(p, label + " of '" + table + "'", table);
        try {
            const UsageMap map = ReadUsageMap(file_, index.usageMap);
            ClaimMapRow(index.usageMap);
            for (const auto p : walk.pages) {
                if (!map.Contains(p)) Add(table, p, label + ": page missing from its usage map");
            }
        } catch (const FormatError& e) {
            Add(table, e.Page(), label + ": usage map unreadable: " + e.Fault());
        }

        // The columns' places in the definition, and whether keys can be made.
        std::vector<std::size_t> places;
        std::vector<KeyColumn> columns;
        bool encodable = true;
        bool text = false;
        for (const auto& ic : index.columns) {
            for (std::size_t c = 0; c < def.columns.size(); ++c) {
                if (def.columns[c].number == ic.number) {
                    places.push_back(c);
                    columns.push_back(KeyColumn{&def.columns[c], ic.ascending});
                    encodable = encodable && keys_.Supports(def.columns[c]);
                    text = text || def.columns[c].IsText();
                }
            }
        }
        auto compared = [&](bool made) {
            ++(made ? figures_.keysCompared : figures_.keysSkipped);
            if (text) ++(made ? figures_.textKeysCompared : figures_.textKeysSkipped);
        };
        const bool unique = index.Unique() || def.IsPrimaryKey(index);
        std::map<RowPointer, int> seen;
        const std::vector<std::uint8_t>* previousKey = nullptr;
        bool previousNull = false;
        for (const auto& entry : walk.entries) {
            ++figures_.entries;
            const auto row = rows.find(entry.row);
            if (row == rows.end()) {
                Add(table, entry.row.page,
                    label + ": entry names row " + entry.row.Text() +
                        ", which is no live row of the table");
                continue;
            }
            ++seen[entry.row];
            bool allNull = true;
            std::vector<Value> values;
            for (const auto place : places) {
                values.push_back(row->second.values[place]);
                allNull = allNull && values.back().IsNull();
            }
            if (encodable) {
                try {
                    const auto key = keys_.Encode(columns, values);
                    compared(key.has_value());
                    if (key && *key != entry.key) {
                        Add(table, entry.row.page,
                            label + ": entry of row " + entry.row.Text() +
                                " holds a key that differs from the row's");
                    }
                } catch (const DataError& e) {
                    compared(true);
                    Add(table, entry.row.page,
                        label + ": row " + entry.row.Text() + ": " + e.Description());
                }
            } else {
                compared(false);
            }
            if (unique && previousKey != nullptr && *previousKey == entry.key && !allNull &&
                !previousNull) {
                Add(table, entry.row.page,
                    label + ": unique index holds the key of row " + entry.row.Text() + " twice");
            }
            previousKey = &entry.key;
            previousNull = allNull;
        }
        for (const auto& [id, row] : rows) {
            const auto it = seen.find(id);
            const int count = it == seen.end() ? 0 : it->second;
            if (count == 1) continue;
            if (count == 0 && index.IgnoreNulls()) {
                const bool allNull = std::all_of(places.begin(), places.end(), [&](std::size_t p) {
                    return row.values[p].IsNull();
                });
                if (allNull) continue;
            }
            Add(table, id.page,
                label + ": row " + id.Text() + " has " + std::to_string(count) +
                    " entries in the index");
        }
    }

    const PageFile& file_;
    CheckFigures& figures_;
    SortOrderEncoder fileText_;
    KeyEncoder keys_;
    std::vector<Finding> findings_;
    std::map<std::uint32_t, std::string> claims_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> dataPagesByOwner_;
    std::set<std::uint32_t> mapRowPages_;
    std::optional<UsageMap> free_;
};

}  // namespace

std::string Finding::Text() const {
    std::string out;
    if (!table.empty()) out += "table '" + table + "'";
    if (page != kNoPage) out += (out.empty() ? "page " : ", page ") + std::to_string(page);
    return out + (out.empty() ? "" : ": ") + what;
}

ConsistencyCheck::ConsistencyCheck(const PageFile& file, CheckOptions options)
    : file_(file), options_(options) {}

std::vector<Finding> ConsistencyCheck::Run() {
    figures_ = {};
    Checker checker(file_, options_, figures_);
    return checker.Run();
}

std::vector<Finding> CheckAccessFile(const std::string& path, CheckOptions options,
                                     CheckFigures* figures) {
    const PageFile file = PageFile::Open(path);
    ConsistencyCheck check(file, options);
    auto findings = check.Run();
    if (figures != nullptr) *figures = check.Figures();
    return findings;
}

}  // namespace feldwerk::data::jet
