// An open Access file: the engine connection of the jet engine. Tables are
// read into memory through libmdb when a statement first uses them and kept
// for the life of the connection, or until another program changes the
// file; Jet 4 and ACE tables are written through the Access writer, whose
// changes the tables in memory follow. Records are grouped as the SQLite
// engine groups them: a savepoint per record, commits at least every second.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/engine/Engine.h"
#include "data/jet/AccessWriter.h"
#include "data/jet/JetHeader.h"
#include "data/jet/JetLibmdb.h"
#include "data/jet/JetTable.h"
#include "data/jet/SortOrderEncoder.h"

namespace feldwerk::data {

// A table as the connection holds it: its rows in memory and, from the first
// write on, the places of those rows in the file.
struct JetTableEntry {
    std::shared_ptr<JetTable> table;
    std::string name;  // as the catalogue spells it
    bool mapped = false;
    std::vector<jet::RowPointer> places;  // by row of table
    std::vector<std::size_t> positions;   // the writer's column by field
    std::optional<DataError> refusal;     // rows that could not be matched to places
    bool stale = false;                   // the file was loaded anew since
};

class JetConnection final : public EngineConnection {
  public:
    // Takes over an open libmdb handle of the file at path whose catalogue
    // is read, and the checked header of the same file. writer is nullptr
    // when the file is not written; refusal then says why (a 3027). keys
    // are the writer's text keys (may be nullptr).
    JetConnection(std::string path, MdbHandlePtr mdb, JetHeader header,
                  std::unique_ptr<jet::SortOrderEncoder> keys,
                  std::unique_ptr<jet::AccessWriter> writer, std::optional<DataError> refusal);
    // Rolls back a record left open and commits what the released ones wrote.
    ~JetConnection() override;

    // User tables "TABLE", MSys and other system tables "SYSTEM TABLE",
    // linked tables "LINK", saved select queries "VIEW"; in catalogue order.
    std::vector<TableEntry> Tables() override;
    // Select, Count and Insert; an unknown table throws 3078, a table that
    // cannot be read here (query, link) 3078 with its reason. A table not
    // found in a catalogue of which libmdb could not read every row throws
    // 3049 (damaged database) instead: it may be in the part lost. An Insert
    // throws as AppendRow. A file another program changed is loaded anew
    // first (outside a record and a pending group; looked at every half
    // second and after each Commit).
    std::unique_ptr<Cursor> Execute(const sql::Statement& statement) override;
    std::int64_t CountRows(const sql::Statement& statement) override {
        return CountByExecuting(*this, statement);
    }
    bool ReadOnly() const override;
    // The writer's reason (3027 naming the file's or the table's cause, 3218
    // Access's lock file, 3343 a damaged file), or rows in memory that could
    // not be matched to the file's.
    std::optional<DataError> WriteRefusal(const std::string& table) override;
    std::string VersionText() const override;

    void BeginRecord() override;
    void ReleaseRecord() override;
    void RollbackRecord() override;
    void Commit() override;

    // For the cursor: writes changed fields of row (of entry's table), or
    // appends a row, and brings the table in memory in step. Throws the
    // writer's DataError (3027, 3218, 3022, 3201, 3200, 3315, 3421,
    // -2147217887, 3026, 3197 when entry was loaded before the file changed)
    // and changes nothing then. AppendRow returns the new row of the table.
    void UpdateRow(const std::shared_ptr<JetTableEntry>& entry, std::size_t row,
                   const ColumnValues& changes);
    std::uint32_t AppendRow(const std::shared_ptr<JetTableEntry>& entry,
                            const ColumnValues& values);

  private:
    // A change to a table in memory, kept until its group is committed so
    // that a rolled-back record or group can be undone there too.
    struct Undo {
        std::shared_ptr<JetTableEntry> entry;
        std::size_t row = 0;
        std::optional<std::size_t> column;  // none: the row was appended
        Value before;
    };

    std::shared_ptr<JetTableEntry> Table(const std::string& name);
    void ReloadIfChanged();
    void Map(JetTableEntry& entry);
    void BeforeWrite(JetTableEntry& entry);
    void AfterWrite();
    void UndoTo(std::size_t mark);
    void LoseGroup(const DataError& cause);

    std::string path_;
    MdbHandlePtr mdb_;
    JetHeader header_;
    std::unique_ptr<jet::SortOrderEncoder> keys_;  // declared before the writer that uses it
    std::unique_ptr<jet::AccessWriter> writer_;
    std::optional<DataError> refusal_;
    std::map<std::string, std::shared_ptr<JetTableEntry>> tables_;  // by case-folded name
    std::vector<Undo> undo_;
    std::size_t recordMark_ = 0;  // undo_ entries before the open record's
    bool recordOpen_ = false;
    bool recordDirty_ = false;
    bool groupOpen_ = false;  // released records wait for their commit
    std::chrono::steady_clock::time_point groupStart_{};
    std::chrono::steady_clock::time_point lastLook_{};  // at the file, for others' changes
};

}  // namespace feldwerk::data
