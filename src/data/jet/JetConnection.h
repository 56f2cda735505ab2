// An open Access file: the engine connection of the jet engine. Tables are
// read into memory once, when a statement first uses them, and kept for the
// life of the connection; every write is refused (read-only).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/engine/Engine.h"
#include "data/jet/JetHeader.h"
#include "data/jet/JetLibmdb.h"
#include "data/jet/JetTable.h"

namespace feldwerk::data {

class JetConnection final : public EngineConnection {
  public:
    // Takes over an open libmdb handle whose catalogue is read, and the
    // checked header of the same file.
    JetConnection(MdbHandlePtr mdb, JetHeader header);

    // User tables "TABLE", MSys and other system tables "SYSTEM TABLE",
    // linked tables "LINK", saved select queries "VIEW"; in catalogue order.
    std::vector<TableEntry> Tables() override;
    // Select and Count; Insert throws 3027, an unknown table 3078, a table
    // that cannot be read here (query, link) 3078 with its reason. A table
    // not found in a catalogue of which libmdb could not read every row
    // throws 3049 (damaged database) instead: it may be in the part lost.
    std::unique_ptr<Cursor> Execute(const sql::Statement& statement) override;
    bool ReadOnly() const override { return true; }
    std::string VersionText() const override;

    void BeginRecord() override {}
    void ReleaseRecord() override {}
    void RollbackRecord() override {}
    void Commit() override {}

  private:
    std::shared_ptr<JetTable> Table(const std::string& name);

    MdbHandlePtr mdb_;
    JetHeader header_;
    std::map<std::string, std::shared_ptr<JetTable>> tables_;  // by case-folded name
};

}  // namespace feldwerk::data
