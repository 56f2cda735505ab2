/*
 * Serves the tables of an Access file from memory: libmdb reads the catalogue and the rows, a
 * separate writer changes the file. Each write goes to the writer first, is read back from it and
 * only then copied into the table in memory. Records opened by BeginRecord gather in a group that
 * is committed together, while an undo list can take the tables in memory back to the start of the
 * record or of the group. When another program has changed the file, the loaded tables are marked
 * stale and dropped, and writes through them are refused.
 */
#include "data/jet/JetConnection.h"

#include <cstring>
#include <filesystem>

#include "data/engine/MemoryCursor.h"
#include "data/jet/JetCursor.h"
#include "data/jet/JetTableLoader.h"
#include "data/jet/QuietStdout.h"
#include "data/sql/LiteralValue.h"
#include "data/values/DataError.h"
#include "data/values/TextMatch.h"

namespace feldwerk::data {

namespace {

// Jet marks system objects with either of these flag bits.
constexpr int kSystemFlags = static_cast<int>(0x80000002u);

// The entries still belong to the handle's catalogue, so the pointers must not outlive the handle,
// which ReloadIfChanged replaces.
std::vector<MdbCatalogEntry*> Catalog(MdbHandle& mdb) {
    std::vector<MdbCatalogEntry*> entries;
    if (!mdb.catalog) return entries;
    for (unsigned i = 0; i < mdb.catalog->len; ++i) {
        entries.push_back(static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb.catalog, i)));
    }
    return entries;
}

bool IsSystem(const MdbCatalogEntry& entry) {
    return (entry.flags & kSystemFlags) != 0 ||
           g_ascii_strncasecmp(entry.object_name, "MSys", 4) == 0;
}

[[noreturn]] void NoSuchTable(const std::string& name, const std::string& why = {}) {
    throw DataError(errc::kNoSuchTable, "Die Tabelle oder Abfrage '" + name +
                                            "' wurde nicht gefunden" + why +
                                            " / The table or query '" + name + "' was not found");
}

// libmdb skips a catalogue row it cannot decode, and says so only on the
// standard error. The catalogue table's own row count shows the loss.
bool CatalogueIsWhole(MdbHandle& mdb) {
    // The entry is filled in by hand, since the catalogue that would normally supply it is the one
    // in question.
    MdbCatalogEntry entry{};
    entry.mdb = &mdb;
    g_strlcpy(entry.object_name, "MSysObjects", sizeof entry.object_name);
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    MdbTablePtr table(mdb_read_table(&entry));
    // More rows than entries means some were skipped. A table that cannot be opened, or a missing
    // catalogue, also counts as not whole.
    return table && mdb.catalog && table->num_rows <= mdb.catalog->len;
}

// A write refused because the table in memory no longer stands for the file.
DataError StaleTable(const std::string& path) {
    return DataError(errc::kChangedMeanwhile,
                     "Die Datenbank '" + path +
                         "' wurde von einem anderen Programm geändert; lesen Sie die Tabelle neu "
                         "/ The database '" +
                         path + "' was changed by another program; read the table again");
}

// The first field whose values the two readers of the file give alike and
// that tells rows apart best: a number, else a date or GUID, else a text.
std::optional<std::size_t> ProbeField(const std::vector<FieldInfo>& fields) {
    std::optional<std::size_t> text;
    std::optional<std::size_t> other;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        switch (fields[i].type) {
            case adtype::kInteger:
            case adtype::kSmallInt:
            case adtype::kUnsignedTinyInt:
            case adtype::kDouble:
            case adtype::kSingle:
            case adtype::kCurrency:
                return i;
            case adtype::kDBTimeStamp:
            case adtype::kGuid:
                if (!other) other = i;
                break;
            case adtype::kVarWChar:
            case adtype::kWChar:
                if (!text) text = i;
                break;
            default:
                break;
        }
    }
    // Empty when no field has one of these types; Map then has only the row count to go by.
    return other ? other : text;
}

// Values by field of the table in memory as values by the writer's column.
ColumnValues ForWriter(const JetTableEntry& entry, const ColumnValues& values) {
    ColumnValues written;
    for (const auto& [field, value] : values) {
        if (field >= entry.positions.size()) {
            throw DataError(errc::kItemNotFound,
                            "Das Feld gibt es nicht / The field does not exist");
        }
        written.emplace_back(entry.positions[field], value);
    }
    return written;
}

// No timer stands behind this: the age of a group is looked at only when a record is released.
constexpr auto kCommitInterval = std::chrono::seconds(1);
constexpr auto kLookInterval = std::chrono::milliseconds(500);

}  // namespace

// Without a writer, refusal must hold the reason, because BeforeWrite throws it.
JetConnection::JetConnection(std::string path, MdbHandlePtr mdb, JetHeader header,
                             std::unique_ptr<jet::SortOrderEncoder> keys,
                             std::unique_ptr<jet::AccessWriter> writer,
                             std::optional<DataError> refusal)
    : path_(std::move(path)),
      mdb_(std::move(mdb)),
      header_(std::move(header)),
      keys_(std::move(keys)),
      writer_(std::move(writer)),
      refusal_(std::move(refusal)) {}

JetConnection::~JetConnection() {
    // A record still open is incomplete: it must not reach the file.
    try {
        // The rollback comes first because Commit does nothing while a changed record is open; the
        // released records of the group are then still written. A DataError ends here, as a
        // destructor must not throw.
        RollbackRecord();
        Commit();
    } catch (const DataError&) {
    }
}

std::vector<TableEntry> JetConnection::Tables() {
    std::vector<TableEntry> list;
    for (const MdbCatalogEntry* entry : Catalog(*mdb_)) {
        switch (entry->object_type) {
            case MDB_TABLE:
                list.push_back({entry->object_name, IsSystem(*entry) ? "SYSTEM TABLE" : "TABLE"});
                break;
            case MDB_LINKED_TABLE:
                // Linked tables and queries are listed although Table refuses to open them.
                list.push_back({entry->object_name, "LINK"});
                break;
            case MDB_QUERY:
                // Hidden queries behind forms and reports are not listed.
                if (!IsSystem(*entry)) list.push_back({entry->object_name, "VIEW"});
                break;
            default:
                break;
        }
    }
    return list;
}

// Tables are loaded on first use and kept under their case-folded name. Callers share the entry,
// so one dropped by ReloadIfChanged lives on for them, marked stale.
std::shared_ptr<JetTableEntry> JetConnection::Table(const std::string& name) {
    const std::string key = CaseFold(name);
    if (auto found = tables_.find(key); found != tables_.end()) return found->second;
    for (MdbCatalogEntry* entry : Catalog(*mdb_)) {
        if (CaseFold(entry->object_name) != key) continue;
        if (entry->object_type == MDB_TABLE) {
            // The header bounds what a table's values may claim; the file
            // grows as the writer appends.
            std::error_code ec;
            const auto size = std::filesystem::file_size(path_, ec);
            if (!ec && size != header_.FileSize()) header_ = JetHeader::Read(path_);
            const QuietStdout quiet;
            auto loaded = std::make_shared<JetTableEntry>();
            loaded->table = LoadJetTable(*mdb_, *entry, header_);
            loaded->name = entry->object_name;
            // Kept only once loading has succeeded, so a failed load is tried afresh at the next
            // call.
            tables_.emplace(key, loaded);
            return loaded;
        }
        if (entry->object_type == MDB_QUERY) {
            NoSuchTable(name, " (gespeicherte Abfragen werden nicht ausgeführt)");
        }
        if (entry->object_type == MDB_LINKED_TABLE) {
            NoSuchTable(name, " (verknüpfte Tabellen werden nicht gelesen)");
        }
    }
    // Looked at only after the name was not found, to tell a table that does not exist from one
    // whose catalogue row may have been lost.
    if (!CatalogueIsWhole(*mdb_)) {
        throw DataError(errc::kDamaged,
                        "Der Katalog der Datenbank ist beschädigt; die Tabelle '" + name +
                            "' wurde in seinem lesbaren Teil nicht gefunden / The database's "
                            "catalogue is damaged; the table '" +
                            name + "' was not found in the part that can be read");
    }
    NoSuchTable(name);
}

void JetConnection::ReloadIfChanged() {
    // With a record or group still open, a reload would throw away the undo list and rows in
    // memory that the file does not have yet.
    if (!writer_ || recordOpen_ || groupOpen_ || writer_->HasPendingChanges()) return;
    // Statements come by the hundred thousand; the file is looked at every
    // half second, as the SQLite engine's reads share a snapshot that long.
    // (A write checks the file itself before it starts.)
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < kLookInterval) return;
    lastLook_ = now;
    if (!writer_->ChangedOnDisk()) return;
    // Entries still held elsewhere keep their rows, but BeforeWrite refuses to write through them,
    // as their places may no longer match the file.
    for (auto& [_, entry] : tables_) entry->stale = true;
    tables_.clear();
    undo_.clear();
    recordMark_ = 0;
    header_ = JetHeader::Read(path_);
    MdbHandlePtr mdb;
    {
        const QuietStdout quiet;
        // The new handle replaces the old one only after its catalogue has been read, so that mdb_
        // is never left without a usable one.
        mdb.reset(mdb_open(path_.c_str(), MDB_NOFLAGS));
        if (!mdb || !mdb_read_catalog(mdb.get(), MDB_ANY)) {
            throw DataError(errc::kNotADatabase, "Unerkanntes Datenbankformat '" + path_ +
                                                     "' / Unrecognized database format '" + path_ +
                                                     "'");
        }
    }
    mdb_ = std::move(mdb);
    writer_->Reload();
}

std::unique_ptr<Cursor> JetConnection::Execute(const sql::Statement& statement) {
    ReloadIfChanged();
    auto entry = Table(statement.table);
    if (statement.kind == sql::Statement::Kind::Insert) {
        const auto& fields = entry->table->Fields();
        ColumnValues values;
        for (std::size_t k = 0; k < statement.columns.size(); ++k) {
            const std::string folded = CaseFold(statement.columns[k]);
            // Names are compared case-folded; reaching the end of the fields means there is no
            // such field.
            std::size_t column = 0;
            while (column < fields.size() && CaseFold(fields[column].name) != folded) ++column;
            if (column == fields.size()) {
                throw DataError(errc::kItemNotFound,
                                "Das Feld '" + statement.columns[k] + "' gibt es in der Tabelle '" +
                                    entry->name + "' nicht / The table '" + entry->name +
                                    "' has no field '" + statement.columns[k] + "'");
            }
            values.emplace_back(column, sql::LiteralValue(statement.values[k], fields[column]));
        }
        // All names and values are resolved by now, so an unknown field is reported before
        // anything is written. An insert has no rows to return, hence the null cursor.
        AppendRow(entry, values);
        return nullptr;
    }
    auto rows = entry->table->Matching(statement.where);
    if (statement.kind == sql::Statement::Kind::Count) {
        return MemoryCursor::CountResult(statement.countAlias,
                                         static_cast<std::int64_t>(rows.size()));
    }
    return std::make_unique<JetCursor>(*this, std::move(entry), std::move(rows));
}

bool JetConnection::ReadOnly() const {
    return !writer_ || writer_->FileRefusal().has_value();
}

// Asks from the widest reason to the narrowest: no writer, the whole file, the table, and last
// whether its rows could be matched. An empty result means none of them stands in the way.
std::optional<DataError> JetConnection::WriteRefusal(const std::string& table) {
    if (!writer_) return refusal_;
    if (const auto& file = writer_->FileRefusal()) return file;
    ReloadIfChanged();
    auto entry = Table(table);
    if (auto refusal = writer_->Writable(entry->name)) return refusal;
    Map(*entry);
    return entry->refusal;
}

std::string JetConnection::VersionText() const {
    return std::string("jet (libmdb ") + mdb_get_version() + ")";
}

// Works out once per loaded table where each field and row lies for the writer. A mismatch is kept
// as the entry's refusal, not thrown, so that WriteRefusal can report it and BeforeWrite can throw
// it.
void JetConnection::Map(JetTableEntry& entry) {
    if (entry.mapped) return;
    const JetTable& table = *entry.table;
    const auto& fields = table.Fields();
    const auto columns = writer_->Columns(entry.name);
    auto unmatched = [&](const std::string& why) {
        entry.refusal = DataError(errc::kReadOnly,
                                  "Die Tabelle '" + entry.name + "' in '" + path_ +
                                      "' kann nicht geschrieben werden / The table '" + entry.name +
                                      "' in '" + path_ + "' cannot be written: " + why);
    };
    // The column count serves as the mark for "not found", being one past the last valid position.
    entry.positions.assign(fields.size(), columns.size());
    for (std::size_t f = 0; f < fields.size(); ++f) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c]->name == fields[f].name) entry.positions[f] = c;
        }
        if (entry.positions[f] == columns.size()) {
            unmatched("its field '" + fields[f].name + "' is not found in the table definition");
            entry.mapped = true;
            return;
        }
    }
    // The places must name the rows libmdb read, in the same order: a wrong
    // match would write one record's values into another.
    entry.places = writer_->Rows(entry.name);
    // With 5 rows read by libmdb and 6 found on the pages, row numbers cannot be trusted to name
    // the same records, and the table stays read-only.
    if (entry.places.size() != table.RowCount()) {
        unmatched("its rows as read (" + std::to_string(table.RowCount()) +
                  ") and as found on its pages (" + std::to_string(entry.places.size()) +
                  ") differ");
    } else if (const auto probe = ProbeField(fields)) {
        // Equal counts do not prove equal order, so one field is compared over all rows; the first
        // difference settles it.
        const auto values = writer_->ReadColumn(entry.name, entry.positions[*probe]);
        Value held;
        for (std::size_t r = 0; r < values.size(); ++r) {
            table.Read(r, *probe, held);
            if (values[r] == held) continue;
            unmatched("its row " + std::to_string(r + 1) +
                      " as read and as found on its pages differ in the field '" +
                      fields[*probe].name + "'");
            break;
        }
    }
    // With no places left, no row number can lead to a place in the file.
    if (entry.refusal) entry.places.clear();
    entry.mapped = true;
}

// Every write passes here first. The order matters: a stale entry must be refused before Map would
// match its old rows against the changed file.
void JetConnection::BeforeWrite(JetTableEntry& entry) {
    if (!writer_) throw *refusal_;
    if (entry.stale) throw StaleTable(path_);
    // The writer checks again at every write; the rows are matched once.
    if (!entry.mapped) {
        if (auto refusal = writer_->Writable(entry.name)) throw *refusal;
    }
    Map(entry);
    if (entry.refusal) throw *entry.refusal;
    // A write outside a record is committed at once, with the group before
    // it: that group is committed first, so that its records are counted.
    if (!recordOpen_ && groupOpen_) Commit();
}

void JetConnection::AfterWrite() {
    if (recordOpen_) {
        // From now on Commit holds back until the record is released or rolled back.
        recordDirty_ = true;
    } else {
        // The writer committed it.
        undo_.clear();
        recordMark_ = 0;
    }
}

void JetConnection::UpdateRow(const std::shared_ptr<JetTableEntry>& shared, std::size_t row,
                              const ColumnValues& changes) {
    JetTableEntry& entry = *shared;
    BeforeWrite(entry);
    // An empty change still goes through the checks above, but writes nothing.
    if (changes.empty()) return;
    if (row >= entry.places.size()) {
        throw DataError(errc::kNoCurrentRecord, "Kein aktueller Datensatz / No current record");
    }
    const ColumnValues written = ForWriter(entry, changes);
    const jet::RowPointer place = entry.places[row];
    // The writer goes first: if it throws, the table in memory and the undo list are untouched.
    // The place is not renewed afterwards, so the row must still be found under it.
    writer_->Update(entry.name, place, written);
    const auto stored = writer_->Read(entry.name, place);
    JetTable& table = *entry.table;
    for (const auto& [field, value] : changes) {
        // The old value is saved before Set overwrites it, one undo step per field. Memory takes
        // the value read back, not the one asked for, so it shows what the file holds.
        if (recordOpen_) undo_.push_back({shared, row, field, table.At(row, field)});
        table.Set(row, field, stored[entry.positions[field]]);
    }
    AfterWrite();
}

std::uint32_t JetConnection::AppendRow(const std::shared_ptr<JetTableEntry>& shared,
                                       const ColumnValues& values) {
    JetTableEntry& entry = *shared;
    BeforeWrite(entry);
    const jet::AppendedRow appended = writer_->Append(entry.name, ForWriter(entry, values));
    const auto stored = writer_->Read(entry.name, appended.location);
    std::vector<Value> row(entry.positions.size());
    for (std::size_t f = 0; f < row.size(); ++f) row[f] = stored[entry.positions[f]];
    const std::uint32_t at = entry.table->AppendRow(row);
    // Table rows and places must grow together, since a row's number is its index in both.
    entry.places.push_back(appended.location);
    // A step without a column stands for an appended row.
    if (recordOpen_) undo_.push_back({shared, at, std::nullopt, {}});
    AfterWrite();
    return at;
}

void JetConnection::UndoTo(std::size_t mark) {
    // Newest first, because only the last row can be removed and a field changed twice must end at
    // its oldest value: 5 to 6 to 7 leaves the steps 5 and 6, and undoing sets 6, then 5.
    while (undo_.size() > mark) {
        Undo& u = undo_.back();
        // A stale table no longer stands for the file, so its step is dropped without being
        // applied.
        if (u.entry && !u.entry->stale) {
            if (u.column) {
                u.entry->table->Set(u.row, *u.column, u.before);
            } else {
                u.entry->table->RemoveLastRow();
                u.entry->places.pop_back();
            }
        }
        undo_.pop_back();
    }
}

// A failed commit loses all records since the last one that succeeded, so memory goes back to the
// very start of the undo list, not just to the current record's mark.
void JetConnection::LoseGroup(const DataError& cause) {
    UndoTo(0);
    recordMark_ = 0;
    recordOpen_ = recordDirty_ = false;
    groupOpen_ = false;
    tally_.Lost(cause);
}

void JetConnection::BeginRecord() {
    if (ReadOnly()) return;
    // A record still open is kept and joins the group; it is not rolled back.
    if (recordOpen_) ReleaseRecord();
    writer_->BeginRecord();
    recordOpen_ = true;
    recordDirty_ = false;
    // Taken after the release above, which may commit and empty the list. With 3 steps from
    // earlier records the mark is 3, and a rollback undoes only what comes after them.
    recordMark_ = undo_.size();
}

void JetConnection::ReleaseRecord() {
    if (!recordOpen_) return;
    writer_->ReleaseRecord();
    // The record's undo steps stay in the list, as LoseGroup needs them if the group's commit
    // fails.
    recordOpen_ = recordDirty_ = false;
    tally_.Released();
    const auto now = std::chrono::steady_clock::now();
    if (!groupOpen_) {
        groupOpen_ = true;
        groupStart_ = now;
    }
    // A group begun by a release at 0 s stays open at a release at 0.4 s and is committed by one
    // at 1.1 s. The record is already marked closed, so Commit does not hold back.
    if (now - groupStart_ >= kCommitInterval) Commit();
}

void JetConnection::RollbackRecord() {
    if (!recordOpen_) return;
    writer_->RollbackRecord();
    // Stops at the record's mark, so the released records of the group stay in memory, still to be
    // committed.
    UndoTo(recordMark_);
    recordOpen_ = recordDirty_ = false;
}

void JetConnection::Commit() {
    // The program commits whenever it waits for the user: the next
    // statement looks at the file for other programs' changes.
    lastLook_ = {};
    if (ReadOnly()) return;
    // Half a record never reaches the file.
    if (recordOpen_ && recordDirty_) return;
    try {
        writer_->Commit();
    } catch (const DataError& e) {
        // Memory is brought back in line before the caller sees the error.
        LoseGroup(e);
        throw;
    }
    tally_.Committed();
    undo_.clear();
    // An open record without changes does not hold up the commit, so its mark must follow the
    // emptied list back to 0.
    recordMark_ = 0;
    groupOpen_ = false;
}

}  // namespace feldwerk::data
