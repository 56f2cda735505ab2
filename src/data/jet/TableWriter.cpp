/*
 * Appends and updates rows of one table and keeps its data pages, long values, index trees and
 * definition-page counters in step. The constructor looks for reasons not to write the table and
 * keeps the first in refusal_. Update and Append build the row's values, run Prepare, CheckUnique
 * and CheckRelationships, and only then store long values, the row and the index entries, in that
 * order. Callers name fields by position in column-number order (columns_), while the code inside
 * works in definition order; Place leads from a column to its definition index.
 */
#include "data/jet/TableWriter.h"

#include <algorithm>
#include <limits>
#include <random>

#include "data/jet/ComplexColumns.h"
#include "data/jet/DataPage.h"
#include "data/jet/DataPageEditor.h"
#include "data/jet/LongValueWriter.h"
#include "data/jet/PageFile.h"
#include "data/jet/RowBuilder.h"
#include "data/jet/TableScan.h"
#include "data/jet/UsageMapEditor.h"
#include "data/jet/ValueDecoder.h"
#include "data/jet/ValueEncoder.h"
#include "data/values/Utf16.h"

namespace feldwerk::data::jet {

namespace {

// Limit for the whole built row, inline long values included: StoreLongValues plans against it and
// StoreRow enforces it.
constexpr std::size_t kMaxRowSize = 4060;  // Jet 4 and ACE
// Bytes a long-value field takes in the trial row before any inline data.
constexpr std::size_t kLongValueHeader = 12;

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// Returned rather than thrown, so that the constructor can keep it in refusal_ while other callers
// throw it.
DataError TableRefused(const std::string& table, const std::string& why) {
    return DataError(errc::kReadOnly, "Die Tabelle " + Quoted(table) +
                                          " kann nicht geschrieben werden / The table " +
                                          Quoted(table) + " cannot be written: " + why);
}

[[noreturn]] void NullRefused(const std::string& table, const std::string& what) {
    throw DataError(errc::kNullNotAllowed,
                    "Ein Pflichtfeld ist leer geblieben / A required field was left empty: " +
                        what + " of the table " + Quoted(table));
}

// Integers are compared by number even if the two sides are of different integer kinds, so that
// Update sees a 5 written over a stored 5 as no change.
bool SameValue(const Value& a, const Value& b) {
    if (a.IsInteger() && b.IsInteger()) return a.IntegerValue() == b.IntegerValue();
    return a == b;
}

// Writes 128 random bits as 32 hex digits, grouped 8-4-4-4-12 in braces.
std::string RandomGuid() {
    std::random_device rd;
    // Two draws of the random device fill the upper and the lower half of the 64-bit seed.
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    std::uint64_t hi = gen(), lo = gen();
    // Bits 12 to 15 of hi are its thirteenth hex digit, so the third group starts with 4. The two
    // top bits of lo become 10, so the fourth group starts with 8, 9, A or B.
    hi = (hi & 0xffffffffffff0fffull) | 0x0000000000004000ull;  // version 4
    lo = (lo & 0x3fffffffffffffffull) | 0x8000000000000000ull;  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (int s = 60; s >= 0; s -= 4) hex += kHex[(hi >> s) & 15];
    for (int s = 60; s >= 0; s -= 4) hex += kHex[(lo >> s) & 15];
    return "{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12) + "}";
}

// The four bytes ResolveRow reads back: the row, then the page in three bytes, low byte first.
// Page 0x0123, row 5 gives 05 23 01 00. Page numbers have to fit in 24 bits. Zeros fill the rest
// up to size, which callers set to the length of the bytes being replaced.
std::vector<std::uint8_t> Pointer(RowPointer at, std::size_t size) {
    std::vector<std::uint8_t> b(std::max<std::size_t>(size, 4), 0);
    b[0] = at.row;
    b[1] = static_cast<std::uint8_t>(at.page);
    b[2] = static_cast<std::uint8_t>(at.page >> 8);
    b[3] = static_cast<std::uint8_t>(at.page >> 16);
    return b;
}

}  // namespace

// What Prepare hands to StoreRow. The cells are ready for BuildRow except those named in
// longValues, whose bytes stay empty until StoreLongValues fills them in.
struct TableWriter::Prepared {
    std::vector<Cell> cells;  // definition order
    // Long values to store once every check passed: column and value.
    std::vector<std::pair<std::size_t, Value>> longValues;
};

// A table that cannot be written does not make the constructor throw; the reason is only kept, and
// Rows and Read work without it.
TableWriter::TableWriter(WriterContext& context, std::string name, std::uint32_t defPage,
                         bool system)
    : ctx_(context), name_(std::move(name)), def_(ReadTableDef(context.file, defPage)) {
    // columns_ and the keys of rules_ are addresses inside def_.columns, and Place subtracts from
    // its start, so that vector must not grow or be replaced after this point.
    for (const auto& c : def_.columns) columns_.push_back(&c);
    std::sort(columns_.begin(), columns_.end(),
              [](const ColumnDef* a, const ColumnDef* b) { return a->number < b->number; });
    // Rules come keyed by column name and are filed here under the column's address, where Prepare
    // looks them up. A rule whose name matches no column is dropped.
    for (const auto& [column, rule] : ReadColumnRules(context.file, defPage)) {
        for (const auto& c : def_.columns) {
            if (c.name == column) rules_[&c] = rule;
        }
    }
    auto refuse = [&](const std::string& why) {
        // The first reason stays, so the order of the checks below decides which message the user
        // sees.
        if (!refusal_) refusal_ = TableRefused(name_, why);
    };
    // Access keeps its own tables (MSys..., table type 0x53) itself.
    if (system || name_.rfind("MSys", 0) == 0 || def_.tableType == 0x53) {
        refuse("it is one of Access's own tables");
    }
    // Complex columns first, all of them named with what they hold.
    std::string complex;
    std::size_t complexCount = 0;
    std::map<std::uint32_t, ComplexKind> kinds;
    for (const auto& c : def_.columns) {
        if (!c.IsComplex()) continue;
        // The kinds are read once, at the first complex column, and not at all for a table that
        // has none.
        if (complexCount++ == 0) kinds = ReadComplexKinds(context.file);
        const auto kind = kinds.find(c.complexId);
        complex += std::string(complex.empty() ? "" : ", ") + Quoted(c.name) + " (" +
                   ComplexKindText(kind == kinds.end() ? ComplexKind::Unknown : kind->second) + ")";
    }
    if (complexCount > 0) {
        refuse(std::string(complexCount == 1 ? "the column " : "the columns ") + complex +
               (complexCount == 1 ? " is a complex column" : " are complex columns") +
               ", which the writer does not write; the table stays read-only");
    }
    // The branches run from the more telling reason to the more general: a calculated column is
    // reported as calculated even if its type could not be written either. Complex columns already
    // have their refusal from above.
    for (const auto& c : def_.columns) {
        if (c.IsComplex()) {
            continue;
        } else if (c.IsCalculated()) {
            refuse("the column " + Quoted(c.name) +
                   " is calculated; the writer does not evaluate its expression");
        } else if (!WritableType(c)) {
            refuse("the column " + Quoted(c.name) + " has a type (" + std::to_string(c.type) +
                   ") the writer does not write");
        } else if (c.IsFixed() &&
                   (c.Type() == ColumnType::Text || c.Type() == ColumnType::Binary)) {
            refuse("the column " + Quoted(c.name) +
                   " is of fixed length, which the writer does not write");
        } else if (c.IsLongValue() &&
                   std::none_of(def_.longValueMaps.begin(), def_.longValueMaps.end(),
                                [&](const LongValueMaps& m) { return m.column == c.number; })) {
            refuse("the long-value column " + Quoted(c.name) +
                   " has no page map in the definition");
        }
    }
    // A new or changed row needs an entry in the indexes over its columns, so one index column
    // that cannot be keyed is enough to refuse the table. Decimal columns are refused without
    // asking the key encoder.
    for (const auto& index : def_.realIndexes) {
        for (const auto& ic : index.columns) {
            const ColumnDef* c = def_.Column(ic.number);
            if (c->Type() == ColumnType::Numeric) {
                refuse("the index " + Quoted(IndexName(index)) + " is over the decimal column " +
                       Quoted(c->name) + "; decimal index keys are not yet proven against Access");
            } else if (!ctx_.keys.Supports(*c)) {
                refuse("the index " + Quoted(IndexName(index)) + " is over the " +
                       (c->IsText() ? "text" : "binary") + " column " + Quoted(c->name) +
                       (c->IsText() ? "; text indexes are written from a later version on"
                                    : "; such indexes are not written"));
            }
        }
    }
}

// Names belong to logical indexes, so the first one that uses this real index lends its name.
// Without one, the index in slot 2 is called #2.
std::string TableWriter::IndexName(const RealIndex& index) const {
    for (const auto& l : def_.logicalIndexes) {
        if (l.realIndex == index.slot) return l.name;
    }
    return "#" + std::to_string(index.slot);
}

// The index of a column in definition order, as used by values, changed and cells. col has to
// point into this table's def_.columns: the address of def_.columns[3] gives 3, while a column of
// another definition gives a meaningless number.
std::size_t TableWriter::Place(const ColumnDef* col) const {
    return static_cast<std::size_t>(col - def_.columns.data());
}

// Drops the remembered last page, so that the next PlaceNewRow looks it up again. This is needed
// when the table's pages may have changed other than through PlaceNewRow.
void TableWriter::Forget() {
    lastDataPageKnown_ = false;
    lastDataPage_.reset();
}

std::vector<RowPointer> TableWriter::Rows() const {
    // libmdb's order: each page's slots in turn, a moved row where its bytes
    // now are (it skips the pointer at the row's first place), so that the
    // jet engine's record numbers and these places line up.
    const auto pages = TableDataPages(ctx_.file, def_);
    // A first pass over all pages notes for each moved row where its bytes are and which id points
    // there. It has to finish before the listing starts, because the pointer may lie on a later
    // page than the bytes.
    std::map<RowPointer, RowPointer> movedFrom;
    for (const std::uint32_t p : pages) {
        const DataPage page = DataPage::Parse(ctx_.file.Page(p), ctx_.file.Format());
        for (std::size_t i = 0; i < page.Rows().size(); ++i) {
            if (!page.Rows()[i].OverflowPointer()) continue;
            const RowPointer id{p, static_cast<std::uint8_t>(i)};
            movedFrom.emplace(ResolveRow(ctx_.file, page, id).stored, id);
        }
    }
    std::vector<RowPointer> rows;
    for (const std::uint32_t p : pages) {
        const DataPage page = DataPage::Parse(ctx_.file.Page(p), ctx_.file.Format());
        for (std::size_t i = 0; i < page.Rows().size(); ++i) {
            const RowSlot& slot = page.Rows()[i];
            const RowPointer at{p, static_cast<std::uint8_t>(i)};
            if (slot.Live() && !slot.OverflowPointer()) {
                rows.push_back(at);
            } else if (slot.OverflowTarget()) {
                const auto it = movedFrom.find(at);
                // Without a pointer there is no id under which the row could be listed.
                if (it == movedFrom.end()) {
                    throw FormatError(p, "moved row " + at.Text() + " has no row pointing to it");
                }
                // The place in the list follows the bytes, but the entry is the first place: a row
                // with id 4:2 stored at 9:0 is listed as 4:2 when page 9 is reached. That id is
                // the one Read, Update and the index entries use.
                rows.push_back(it->second);
            }
        }
    }
    return rows;
}

// Values in definition order, for comparing and keying. A Null for a long-value column is only a
// placeholder and does not say that the field is empty; Update puts in the real value for the
// columns it is asked to change.
std::vector<Value> TableWriter::Decode(const RowView& view) const {
    std::vector<Value> values;
    values.reserve(def_.columns.size());
    for (const auto& c : def_.columns) {
        // Long values are read when they are needed (changed, or read out).
        if (c.IsLongValue()) {
            values.push_back(Value::Null());
        } else {
            values.push_back(DecodeValue(ctx_.file, def_.page, c, view.Get(c)));
        }
    }
    return values;
}

// Unlike Decode, this returns the values in column-number order, matching the positions Update and
// Append take, and it reads long values too.
std::vector<Value> TableWriter::Read(RowPointer id) const {
    const TableRow row = ResolveRow(ctx_.file, id);
    const RowView view = RowView::Parse(row.bytes, def_, ctx_.file.Format());
    std::vector<Value> out;
    out.reserve(columns_.size());
    for (const ColumnDef* c : columns_)
        out.push_back(DecodeValue(ctx_.file, def_.page, *c, view.Get(*c)));
    return out;
}

// The key follows the index's own column order and directions, while values is in definition
// order. The result is empty when the key encoder gives no key.
std::optional<std::vector<std::uint8_t>> TableWriter::Key(const RealIndex& index,
                                                          const std::vector<Value>& values) const {
    std::vector<KeyColumn> columns;
    std::vector<Value> parts;
    for (const auto& ic : index.columns) {
        const ColumnDef* c = def_.Column(ic.number);
        columns.push_back(KeyColumn{c, ic.ascending});
        parts.push_back(values[Place(c)]);
    }
    return ctx_.keys.Encode(columns, parts);
}

// A Yes/No column holds no Null, so an index that covers one is never all Null here, even if its
// other columns are.
bool TableWriter::AllNull(const RealIndex& index, const std::vector<Value>& values) const {
    return std::all_of(index.columns.begin(), index.columns.end(), [&](const IndexColumn& ic) {
        const ColumnDef* c = def_.Column(ic.number);
        return c->Type() != ColumnType::Boolean && values[Place(c)].IsNull();
    });
}

IndexTree TableWriter::Tree(const RealIndex& index) {
    return TreeOf(def_, index);
}

// Takes the definition as an argument so that CheckRelationships can search another table's index
// through the same pager, allocator and node store.
IndexTree TableWriter::TreeOf(const TableDef& def, const RealIndex& index) {
    return IndexTree(ctx_.pager, ctx_.file, ctx_.allocator, ctx_.nodes, index, def.page);
}

// Turns values into row cells and throws on a value the table's rules forbid, before anything is
// stored. Fields not marked as changed are copied from old, so old may be null only if every entry
// of changed is true, as in Append.
TableWriter::Prepared TableWriter::Prepare(const std::vector<Value>& values,
                                           const std::vector<bool>& changed, const RowView* old) {
    Prepared p;
    p.cells.resize(def_.columns.size());
    // Columns an index that takes no Null covers: a primary key, a required index.
    std::vector<const RealIndex*> noNull(def_.columns.size(), nullptr);
    for (const auto& index : def_.realIndexes) {
        if (!index.Required() && !def_.IsPrimaryKey(index)) continue;
        // If several such indexes cover a column the last one stays, which matters only for the
        // name in the error message.
        for (const auto& ic : index.columns) noNull[Place(def_.Column(ic.number))] = &index;
    }
    for (std::size_t k = 0; k < def_.columns.size(); ++k) {
        const ColumnDef& col = def_.columns[k];
        Cell& cell = p.cells[k];
        if (!changed[k]) {
            // The stored bytes are taken over unread. An unchanged long value thus keeps its
            // field, and with it the pages it may refer to, without being loaded or stored again.
            const Field f = old->Get(col);
            cell.null = f.null;
            cell.boolean = f.boolean;
            cell.bytes.assign(f.bytes.begin(), f.bytes.end());
            continue;
        }
        const Value& v = values[k];
        const auto rule = rules_.find(&col);
        // Yes/No goes before the Null checks because its cell is never Null: the value travels in
        // cell.boolean and bytes stays empty.
        if (col.Type() == ColumnType::Boolean) {
            cell.null = false;
            cell.boolean = EncodeBoolean(col, v);
            continue;
        }
        if (v.IsNull()) {
            // The field's own rule is checked before the indexes, so a required key field is
            // reported as required.
            if (rule != rules_.end() && rule->second.required) {
                NullRefused(name_, "the field " + Quoted(col.name) + " is required");
            }
            if (noNull[k] != nullptr) {
                NullRefused(name_, "the field " + Quoted(col.name) + " belongs to the index " +
                                       Quoted(IndexName(*noNull[k])) + ", which takes no Null");
            }
            cell.null = true;
            continue;
        }
        // Empty text is not Null and passed the checks above. It is refused only if the column has
        // a rule and that rule forbids it; a column without a rule accepts it.
        if (col.IsText() && v.kind() == Value::Kind::Text && v.AsText().empty() &&
            rule != rules_.end() && !rule->second.allowZeroLength) {
            throw DataError(errc::kNullNotAllowed,
                            "Das Feld " + Quoted(col.name) +
                                " darf keine leere Zeichenfolge enthalten / The field " +
                                Quoted(col.name) + " of the table " + Quoted(name_) +
                                " may not hold an empty text");
        }
        cell.null = false;
        if (col.IsLongValue()) {
            // Checked now, stored once every other check has passed.
            if (col.Type() == ColumnType::Memo) {
                // Called only for the errors it may throw. The result is dropped, and
                // StoreLongValue converts the value again when it stores it.
                MemoText(col, v);
            } else {
                OleBytes(col, v);
            }
            p.longValues.emplace_back(k, v);
            continue;
        }
        cell.bytes = EncodeValue(col, v);
    }
    return p;
}

// Searches the trees of the unique indexes and the primary key before the row is stored. self is
// the id of the row being updated and is empty for a new one. Indexes without a changed column are
// skipped, as their key stays the same.
void TableWriter::CheckUnique(const std::vector<Value>& values, const std::vector<bool>& changed,
                              std::optional<RowPointer> self) {
    for (const auto& index : def_.realIndexes) {
        if (!index.Unique() && !def_.IsPrimaryKey(index)) continue;
        const bool touched = std::any_of(
            index.columns.begin(), index.columns.end(),
            [&](const IndexColumn& ic) { return changed[Place(def_.Column(ic.number))]; });
        // Only a key that is Null throughout is let through: (Null, Null) is not searched for, (1,
        // Null) is.
        if (!touched || AllNull(index, values)) continue;  // Access lets Nulls repeat
        const auto key = Key(index, values);
        if (!key) continue;
        for (const RowPointer other : Tree(index).Find(*key)) {
            // A changed value can still encode to the key the row already has, and then the search
            // finds the row's own entry, which is no duplicate.
            if (self && other == *self) continue;
            throw DataError(errc::kDuplicateKey,
                            "Der Wert würde den eindeutigen Schlüssel " + Quoted(IndexName(index)) +
                                " doppelt vergeben / The value would duplicate the unique key " +
                                Quoted(IndexName(index)) + " of the table " + Quoted(name_));
        }
    }
}

// Checks the relationships this table takes part in, from either side. As the referencing table,
// its new key must exist in the other table; as the referenced one, an old key still in use there
// must not change. before matters only for the second case, which an append skips because no
// stored key changes.
void TableWriter::CheckRelationships(const std::vector<Value>& before,
                                     const std::vector<Value>& after,
                                     const std::vector<bool>& changed, bool append) {
    for (const auto& logical : def_.logicalIndexes) {
        if (!logical.Relationship()) continue;
        const RealIndex& ours = def_.realIndexes.at(logical.realIndex);
        const bool touched =
            append ||
            std::any_of(ours.columns.begin(), ours.columns.end(), [&](const IndexColumn& ic) {
                return changed[Place(def_.Column(ic.number))];
            });
        if (!touched) continue;
        const TableDef& other = ctx_.tableAt(logical.relatedTable);
        const LogicalIndex* theirs = nullptr;
        for (const auto& l : other.logicalIndexes) {
            // relatedIndex is the number of a logical index, not its position in the list, so it
            // has to be searched for.
            if (l.number == logical.relatedIndex) theirs = &l;
        }
        if (theirs == nullptr) {
            throw FormatError(def_.page, "the relationship " + Quoted(logical.name) +
                                             " names an index the other table does not have");
        }
        // The other logical index leads to the real one whose tree is searched. Columns are paired
        // by position, which is why both indexes must have the same width.
        const RealIndex& index = other.realIndexes.at(theirs->realIndex);
        if (index.columns.size() != ours.columns.size()) {
            throw FormatError(def_.page, "the relationship " + Quoted(logical.name) +
                                             " joins indexes of different widths");
        }
        // Our columns' values, keyed as the other table's index keys them.
        auto keyFor =
            [&](const std::vector<Value>& values) -> std::optional<std::vector<std::uint8_t>> {
            std::vector<KeyColumn> columns;
            std::vector<Value> parts;
            bool allNull = true;
            for (std::size_t i = 0; i < index.columns.size(); ++i) {
                // Column and direction come from the other table's index, because its entries were
                // keyed that way; only the values are ours. If the two indexes sort in different
                // directions, a key built for our own index would not match.
                columns.push_back(
                    KeyColumn{other.Column(index.columns[i].number), index.columns[i].ascending});
                parts.push_back(values[Place(def_.Column(ours.columns[i].number))]);
                allNull = allNull && parts.back().IsNull();
            }
            // No key means there is nothing to look for. A key with some Nulls, such as (1, Null),
            // is still searched for.
            if (allNull) return std::nullopt;
            const auto key = ctx_.keys.Encode(columns, parts);
            // Skipping the relationship here would store a row whose key was never checked.
            if (!key) {
                throw TableRefused(name_, "the relationship " + Quoted(logical.name) +
                                              " is over columns the writer cannot key");
            }
            return key;
        };
        if (logical.ReferencingSide()) {
            // A foreign key (not all Null) needs its row in the other table.
            const auto key = keyFor(after);
            if (key && TreeOf(other, index).Find(*key).empty()) {
                throw DataError(errc::kNoRelatedRecord,
                                "Zum Fremdschlüssel fehlt der Datensatz in der Tabelle / The "
                                "foreign key has no related record: the relationship " +
                                    Quoted(logical.name) + " of the table " + Quoted(name_) +
                                    " finds no matching record");
            }
        } else if (!append) {
            // A changed referenced key may not leave rows of the other table
            // behind, even where Access would cascade: only this table is written.
            const auto key = keyFor(before);
            const auto now = keyFor(after);
            // A change that leaves the encoded key the same does no harm to referring rows.
            // Changing 7 to 8 is refused if the other table's index holds 7 and goes through if it
            // does not.
            if (key && key != now && !TreeOf(other, index).Find(*key).empty()) {
                throw DataError(errc::kKeyReferenced,
                                "Der Schlüssel wird von Datensätzen einer anderen Tabelle "
                                "verwendet / The key is referred to by records of another table: "
                                "the relationship " +
                                    Quoted(logical.name) + " keeps the key of the table " +
                                    Quoted(name_) + " from changing");
            }
        }
    }
}

// The long values come first, since BuildRow needs their finished field bytes. The length is then
// checked on the real row, before a data page takes it.
std::vector<std::uint8_t> TableWriter::StoreRow(Prepared& p) {
    StoreLongValues(p);
    std::vector<std::uint8_t> bytes = BuildRow(def_, p.cells);
    if (bytes.size() > kMaxRowSize) {
        throw DataError(
            errc::kValueTooLong,
            "Der Datensatz ist zu lang / The record is longer than an Access record may "
            "be: " +
                std::to_string(bytes.size()) + " bytes, at most " + std::to_string(kMaxRowSize) +
                " (table " + Quoted(name_) + ")");
    }
    return bytes;
}

void TableWriter::StoreLongValues(Prepared& p) {
    // Inline while the row stays within its limit; otherwise every new long
    // value goes to long-value pages.
    std::vector<Cell> trial = p.cells;
    // The trial row has zero bytes of the expected length in place of the new long values, so its
    // size can be known before any of them is stored.
    for (const auto& [k, v] : p.longValues) {
        // Text is counted at two bytes per UTF-16 unit, so abc counts as 6; the estimate does not
        // rely on compression.
        const std::size_t n =
            v.kind() == Value::Kind::Text ? 2 * Utf8ToUtf16(v.AsText()).size() : v.AsBytes().size();
        // A value of n bytes up to kMaxInline counts n + 12. A larger one counts 12, because it
        // goes to long-value pages whatever the row's size.
        trial[k].bytes.assign(kLongValueHeader + (n <= LongValueWriter::kMaxInline ? n : 0), 0);
    }
    // One answer for all new long values: if the row with them inline is too long, none of them
    // stays inline. Unchanged long values keep the field they have.
    const bool inlineOk = BuildRow(def_, trial).size() <= kMaxRowSize;
    for (const auto& [k, v] : p.longValues) {
        p.cells[k].bytes = StoreLongValue(def_.columns[k], v, inlineOk);
    }
}

// Returns the bytes for the row's field: the value itself when it stays inline, otherwise what
// Store gives back after writing the data to the column's long-value pages.
std::vector<std::uint8_t> TableWriter::StoreLongValue(const ColumnDef& col, const Value& v,
                                                      bool inlineOk) {
    std::vector<std::uint8_t> data;
    bool fitsInline = false;
    if (col.Type() == ColumnType::Memo) {
        const std::u16string text = MemoText(col, v);
        // Access keeps a memo in its row while its UTF-16 form fits there,
        // compressed where it can be; elsewhere it stores UTF-16.
        fitsInline = inlineOk && 2 * text.size() <= LongValueWriter::kMaxInline;
        // The second argument allows compression, which is wanted only for inline text.
        data = EncodeText(text, fitsInline);
    } else {
        data = OleBytes(col, v);
        fitsInline = inlineOk && data.size() <= LongValueWriter::kMaxInline;
    }
    if (fitsInline) return LongValueWriter::Inline(data);
    for (const auto& maps : def_.longValueMaps) {
        if (maps.column == col.number) {
            return LongValueWriter(ctx_.pager, ctx_.file.Format(), ctx_.allocator, maps)
                .Store(data);
        }
    }
    // The constructor refuses a table with such a column, so this point is reached only for a
    // table that has refusal_ set.
    throw TableRefused(name_, "the long-value column " + Quoted(col.name) + " has no page map");
}

// field is the old field as it stood in the row, copied by Update before the row was replaced. A
// column without a page map is left alone.
void TableWriter::FreeLongValue(const ColumnDef& col, std::span<const std::uint8_t> field) {
    for (const auto& maps : def_.longValueMaps) {
        if (maps.column == col.number) {
            LongValueWriter(ctx_.pager, ctx_.file.Format(), ctx_.allocator, maps).Free(field);
            return;
        }
    }
}

std::optional<std::uint32_t> TableWriter::LastDataPage() {
    // The flag is separate from the page because an empty lastDataPage_ is also a valid answer:
    // the table has no data page yet.
    if (!lastDataPageKnown_) {
        const auto pages = TableDataPages(ctx_.file, def_);
        // TableDataPages lists the pages in ascending order, so the last entry is the highest page
        // number.
        lastDataPage_ = pages.empty() ? std::nullopt : std::optional<std::uint32_t>(pages.back());
        lastDataPageKnown_ = true;
    }
    return lastDataPage_;
}

// Puts a row on the table's last page or, if that does not take it, on a new page; earlier pages
// are not tried. flags marks the slot, for example as an overflow target. avoidPage is the page a
// row is moving away from; Append passes 0, the file's header page, which rules out no data page.
RowPointer TableWriter::PlaceNewRow(std::vector<std::uint8_t> row, std::uint16_t flags,
                                    std::uint32_t avoidPage) {
    const Layout& layout = ctx_.file.Format();
    // Lets the usage-map editors take a page from the allocator when they need one.
    auto newPage = [this] { return ctx_.allocator.Allocate(); };
    UsageMapEditor withRoom(ctx_.pager, layout, def_.freeSpacePages, newPage);
    // The table's last page, when it has room, as Access fills a table.
    if (const auto last = LastDataPage(); last && *last != avoidPage && withRoom.Contains(*last)) {
        DataPageEditor page = DataPageEditor::Load(ctx_.pager.PageBytes(*last), *last, layout);
        if (page.FitsNew(row.size())) {
            const std::uint8_t n = page.Add(std::move(row), flags);
            page.WriteTo(ctx_.pager.Modify(*last));
            return RowPointer{*last, n};
        }
        // After one row did not fit, the page leaves the free-space map, so later calls pass over
        // it even for a shorter row.
        withRoom.Set(*last, false);
    }
    const std::uint32_t fresh = ctx_.allocator.Allocate();
    DataPageEditor page = DataPageEditor::Fresh(def_.page, layout);
    const std::uint8_t n = page.Add(std::move(row), flags);
    page.WriteTo(ctx_.pager.Modify(fresh));
    // Without this entry TableDataPages would not find the page, and its rows would be missing
    // from every scan.
    UsageMapEditor(ctx_.pager, layout, def_.ownedPages, newPage).Set(fresh, true);
    // Lets the next row go onto this page too, as the test at the top asks the free-space map.
    withRoom.Set(fresh, true);
    // Last means the highest number, and the allocator may return a lower page: with 40
    // remembered, a new page 12 leaves 40 in place, as a fresh lookup would.
    if (!lastDataPage_ || fresh > *lastDataPage_) lastDataPage_ = fresh;
    lastDataPageKnown_ = true;
    return RowPointer{fresh, n};
}

// Reads through the pager and not from def_, which was filled once in the constructor and does not
// follow WriteCounter.
std::uint32_t TableWriter::ReadCounter(std::size_t offset) const {
    return PageView(ctx_.pager.PageBytes(def_.page), def_.page).U32(offset);
}

void TableWriter::WriteCounter(std::size_t offset, std::uint32_t value) {
    auto page = ctx_.pager.Modify(def_.page);
    // Low byte first: 0x0102 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i) page[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Called only when Insert reports that the key was new to the index.
void TableWriter::CountDistinct(const RealIndex& index) {
    // Access counts each new distinct key and never counts down.
    const std::size_t at =
        ctx_.file.Format().tdefIndexCounts + index.slot * ctx_.file.Format().indexCountSize + 4;
    // The count lies four bytes into the index's entry: with entries of 12 bytes, slot 2 has it at
    // tdefIndexCounts + 28.
    WriteCounter(at, ReadCounter(at) + 1);
}

// Changes a row while its id stays the same, so only indexes whose key changes need work. id must
// be the row's first place, not the place an overflow pointer leads to. The order is: find real
// changes, check them, store new long values, store the row, mend the indexes, free old long
// values. If no value differs from what is stored, nothing is written.
void TableWriter::Update(RowPointer id, const ColumnValues& changes) {
    const Layout& layout = ctx_.file.Format();
    const TableRow row = ResolveRow(ctx_.file, id);
    const RowView view = RowView::Parse(row.bytes, def_, layout);
    std::vector<Value> before = Decode(view);
    std::vector<Value> after = before;
    std::vector<bool> changed(def_.columns.size(), false);
    for (const auto& [position, value] : changes) {
        if (position >= columns_.size()) {
            throw DataError(errc::kItemNotFound, "The table " + Quoted(name_) + " has no field " +
                                                     std::to_string(position));
        }
        const ColumnDef* col = columns_[position];
        const std::size_t k = Place(col);
        // Decode left a Null here. Without the real value, setting a filled memo to Null would
        // look like no change and be skipped.
        if (col->IsLongValue()) before[k] = DecodeValue(ctx_.file, def_.page, *col, view.Get(*col));
        // Yes/No holds no Null: Access stores No for it.
        const Value v =
            col->Type() == ColumnType::Boolean && value.IsNull() ? Value::Boolean(false) : value;
        if (SameValue(v, before[k])) continue;
        // This comes after the comparison, so a caller may write a whole record back with its
        // auto-number as long as the number is the same.
        if (col->IsAutoNumber() || col->IsGuidAutoNumber()) {
            throw DataError(errc::kConversion, "Das Auto-Wert-Feld " + Quoted(col->name) +
                                                   " behält seinen Wert / The auto-number field " +
                                                   Quoted(col->name) + " keeps its value");
        }
        after[k] = v;
        changed[k] = true;
    }
    if (std::none_of(changed.begin(), changed.end(), [](bool b) { return b; })) return;

    // Unchanged fields are copied out of view here, before any page is changed.
    Prepared p = Prepare(after, changed, &view);
    CheckUnique(after, changed, id);
    CheckRelationships(before, after, changed, false);

    // Long values: the new ones stored (in the row while it has room), the
    // old ones freed once the row no longer points at them.
    std::vector<std::pair<const ColumnDef*, std::vector<std::uint8_t>>> toFree;
    for (std::size_t k = 0; k < def_.columns.size(); ++k) {
        if (!changed[k] || !def_.columns[k].IsLongValue()) continue;
        const Field old = view.Get(def_.columns[k]);
        // The bytes are copied because the row that holds them is replaced before they are used at
        // the end.
        if (!old.null)
            toFree.emplace_back(&def_.columns[k],
                                std::vector<std::uint8_t>(old.bytes.begin(), old.bytes.end()));
    }
    std::vector<std::uint8_t> bytes = StoreRow(p);

    // The row: in place when it fits; otherwise behind an overflow pointer
    // in its first place, which the indexes name.
    DataPageEditor home = DataPageEditor::Load(ctx_.pager.PageBytes(id.page), id.page, layout);
    // The row is still in its first place. An overflow pointer is needed only if the new bytes do
    // not fit there.
    if (row.stored == id) {
        if (home.FitsReplacement(id.row, bytes.size())) {
            home.Replace(id.row, std::move(bytes), 0);
            home.WriteTo(ctx_.pager.Modify(id.page));
        } else {
            // The old length is taken before the slot changes and becomes the pointer's length, so
            // the pointer needs no more room than the row had, or four bytes if that was shorter.
            const std::size_t oldSize = home.Row(id.row).size();
            // The new place has to be known before the pointer can be written. Passing id.page
            // keeps the row off the page that has just proved too full.
            const RowPointer target = PlaceNewRow(std::move(bytes), kRowOverflowTarget, id.page);
            // PlaceNewRow changes pages through the pager, so home is loaded again instead of
            // being written back from an earlier copy.
            home = DataPageEditor::Load(ctx_.pager.PageBytes(id.page), id.page, layout);
            home.Replace(id.row, Pointer(target, oldSize), kRowOverflowPointer);
            home.WriteTo(ctx_.pager.Modify(id.page));
        }
    } else {
        // Home again when it fits its first place; else where it is, or
        // further on.
        const RowPointer target = row.stored;
        if (home.FitsReplacement(id.row, bytes.size())) {
            // Flags of 0 turn the pointer slot back into an ordinary row.
            home.Replace(id.row, std::move(bytes), 0);
            home.WriteTo(ctx_.pager.Modify(id.page));
            DataPageEditor away =
                DataPageEditor::Load(ctx_.pager.PageBytes(target.page), target.page, layout);
            // The copy left behind has to go: an overflow target with no pointer to it makes Rows
            // throw.
            away.Delete(target.row);
            away.WriteTo(ctx_.pager.Modify(target.page));
        } else {
            DataPageEditor away =
                DataPageEditor::Load(ctx_.pager.PageBytes(target.page), target.page, layout);
            if (away.FitsReplacement(target.row, bytes.size())) {
                // The row stays where it had moved to, so the pointer in its first place remains
                // right and home is not written.
                away.Replace(target.row, std::move(bytes), kRowOverflowTarget);
                away.WriteTo(ctx_.pager.Modify(target.page));
            } else {
                // The old copy is deleted and written back before PlaceNewRow runs, because that
                // may load the very same page; a later write from this editor would undo what it
                // added.
                away.Delete(target.row);
                away.WriteTo(ctx_.pager.Modify(target.page));
                const std::size_t oldSize = home.Row(id.row).size();
                const RowPointer moved = PlaceNewRow(std::move(bytes), kRowOverflowTarget, id.page);
                home = DataPageEditor::Load(ctx_.pager.PageBytes(id.page), id.page, layout);
                // The first place points straight at the new one. ResolveRow follows only one
                // pointer, so a chain through the old place could not be read.
                home.Replace(id.row, Pointer(moved, oldSize), kRowOverflowPointer);
                home.WriteTo(ctx_.pager.Modify(id.page));
            }
        }
    }

    // Entries name the row by id, which a move does not alter, so an index is left alone unless
    // its key differs.
    for (const auto& index : def_.realIndexes) {
        const bool touched = std::any_of(
            index.columns.begin(), index.columns.end(),
            [&](const IndexColumn& ic) { return changed[Place(def_.Column(ic.number))]; });
        if (!touched) continue;
        const auto oldKey = Key(index, before);
        const auto newKey = Key(index, after);
        if (oldKey == newKey) continue;
        IndexTree tree = Tree(index);
        // An index that ignores Nulls has no entry for an all-Null key. In such an index over one
        // column, going from Null to 5 only inserts and going from 5 to Null only removes.
        if (!(index.IgnoreNulls() && AllNull(index, before))) {
            // A missing entry means that the index and the row disagree, so the update stops
            // instead of adding a second version.
            if (!tree.Remove(*oldKey, id)) {
                throw FormatError(index.rootPage, "index " + Quoted(IndexName(index)) +
                                                      " has no entry for row " + id.Text());
            }
        }
        if (!(index.IgnoreNulls() && AllNull(index, after))) {
            if (tree.Insert(*newKey, id)) CountDistinct(index);
        }
    }
    // Freed last, when the row no longer refers to the old pages.
    for (const auto& [col, field] : toFree) FreeLongValue(*col, field);
}

// Stores a new row and returns its place, with an auto-number value if one was made. The row goes
// in before its index entries, which need its place. The counters are written at the very end, so
// an append refused by a check does not use up a number.
AppendedRow TableWriter::Append(const ColumnValues& values) {
    const Layout& layout = ctx_.file.Format();
    std::vector<Value> after(def_.columns.size());
    for (const auto& [position, value] : values) {
        if (position >= columns_.size()) {
            throw DataError(errc::kItemNotFound, "The table " + Quoted(name_) + " has no field " +
                                                     std::to_string(position));
        }
        after[Place(columns_[position])] = value;
    }
    // Done before the keys are built, so that indexes and checks see the same No that the row will
    // hold.
    for (std::size_t k = 0; k < def_.columns.size(); ++k) {
        if (def_.columns[k].Type() == ColumnType::Boolean && after[k].IsNull()) {
            after[k] = Value::Boolean(false);
        }
    }
    AppendedRow result;
    // The counter holds the highest number used so far; it is worked on in a local copy until the
    // row is stored.
    std::uint32_t counter = ReadCounter(layout.tdefAutoNumber);
    bool counterMoved = false;
    for (std::size_t k = 0; k < def_.columns.size(); ++k) {
        const ColumnDef& col = def_.columns[k];
        if (col.IsAutoNumber() && col.Type() == ColumnType::Int32) {
            if (after[k].IsNull()) {
                // With the counter at 41 the new row gets 42. At 2147483647 the next number would
                // leave the signed 32-bit range, so the append is refused.
                if (counter >=
                    static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
                    throw DataError(errc::kConversion, "The auto-number field " + Quoted(col.name) +
                                                           " has no number left");
                }
                ++counter;
                after[k] = Value::Int32(static_cast<std::int32_t>(counter));
                result.generated = after[k];
                counterMoved = true;
            } else {
                const auto bytes = EncodeValue(col, after[k]);  // the range check
                const std::int32_t v = static_cast<std::int32_t>(after[k].IntegerValue());
                // A number given by the caller can only raise the counter. With the counter at 41,
                // a given 100 makes 101 the next number, while 7 or -3 changes nothing.
                if (v > 0 && static_cast<std::uint32_t>(v) > counter) {
                    counter = static_cast<std::uint32_t>(v);
                    counterMoved = true;
                }
            }
        } else if (col.IsGuidAutoNumber() && col.Type() == ColumnType::Guid && after[k].IsNull()) {
            // Made only when the caller gave none; a given GUID is kept.
            after[k] = Value::Id(Guid{RandomGuid()});
            result.generated = after[k];
        }
    }
    // Every column counts as changed, so Prepare never reads the null old row and CheckUnique
    // looks at every unique index.
    const std::vector<bool> all(def_.columns.size(), true);
    Prepared p = Prepare(after, all, nullptr);
    CheckUnique(after, all, std::nullopt);
    CheckRelationships(after, after, all, true);

    std::vector<std::uint8_t> bytes = StoreRow(p);
    result.location = PlaceNewRow(std::move(bytes), 0, 0);

    for (const auto& index : def_.realIndexes) {
        // The same rule as in Update, which relies on it when it removes an entry: an index that
        // ignores Nulls gets none for an all-Null key.
        if (index.IgnoreNulls() && AllNull(index, after)) continue;
        const auto key = Key(index, after);
        if (Tree(index).Insert(*key, result.location)) CountDistinct(index);
    }
    // Only Append changes the row count, as Update neither adds nor removes a row.
    WriteCounter(layout.tdefRowCount, ReadCounter(layout.tdefRowCount) + 1);
    if (counterMoved) WriteCounter(layout.tdefAutoNumber, counter);
    return result;
}

}  // namespace feldwerk::data::jet
