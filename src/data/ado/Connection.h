// An ADO-style connection on one database: opened from a connection string,
// lists its tables, and owns the engine that the record sets on it use.
// Closing it closes every record set opened on it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/values/RecordTally.h"

namespace feldwerk::data {

class Recordset;
class StatementCache;
struct ConnectionLink;
namespace sql {
struct Statement;
}

inline constexpr int kStateClosed = 0;
inline constexpr int kStateOpen = 1;
inline constexpr int kSchemaTables = 20;

class Connection {
  public:
    Connection();
    ~Connection();  // closes; see Close
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Setting the string of an open connection raises 3705.
    void SetConnectionString(std::string text);
    const std::string& ConnectionString() const noexcept { return connectionString_; }

    // Opens the database the connection string names (the given string, or
    // the one set before when it is empty). user and password are accepted
    // for the ADO form and must be empty; the database password is the pwd
    // of the connection string. Throws DataError: 3705 when already open,
    // 3051 missing or unreadable file, 3343 not a database, 3218 locked by
    // another program (after the busy wait), 3031 encrypted,
    // -2147467259 password refused.
    void Open(std::string_view connectionString = {}, std::string_view user = {},
              std::string_view password = {}, long options = -1);

    // Closes every record set opened on this connection, commits what the
    // released records wrote and rolls back a record left open. No-op when closed.
    void Close();
    int State() const noexcept;

    // Schema 20 only: a record set with the columns TABLE_CATALOG,
    // TABLE_SCHEMA, TABLE_NAME and TABLE_TYPE, one row per table or view.
    // Other schema numbers raise -2147217900; a closed connection 3704.
    std::unique_ptr<Recordset> OpenSchema(int schema);

    // The database path without its extension; for an "odbc:" text, that text
    // without its PWD part. "" when no string is set.
    std::string DefaultDatabase() const;
    // The data layer's version text (DataLayerVersion).
    std::string Version() const;

    // True when writes would be refused with 3027. Requires an open connection.
    bool ReadOnly() const;
    // Why rows of table could not be written now (3027 read-only, naming the
    // cause; 3218 another program has the file open; ...), or nullopt: what
    // a run checks before it starts. Requires an open connection; throws the
    // engine's errors (3078 for a missing table).
    std::optional<DataError> WriteRefusal(const std::string& table);

    // Per-record durability: the changes of one record between BeginRecord
    // and ReleaseRecord form one unit; RollbackRecord undoes them. Released
    // records are grouped into transactions committed at least every second
    // and by Commit. Writes outside a record are committed at once.
    // Reads share one read transaction for up to half a second; Commit also
    // ends it, so the program calls Commit whenever it waits for the user,
    // letting other programs write the file meanwhile.
    // A commit that fails, here or inside ReleaseRecord or a write, rolls the
    // whole group back and throws its cause (3026 disk full, 3218 locked,
    // ...); the group's records count as lost in Tally.
    void BeginRecord();
    void ReleaseRecord();
    void RollbackRecord();
    void Commit();
    // What became of the records released on this connection since it
    // opened (RecordTally). Requires an open connection (3704).
    const RecordTally& Tally() const;

    // For Recordset: the live link to the engine (nullptr when closed).
    const std::shared_ptr<ConnectionLink>& Link() const noexcept { return link_; }
    // For Recordset: what sql::ParseInto makes of text, from the statement cache
    // this connection uses (StatementCache::Get). Open or closed alike;
    // throws the parser's -2147217900.
    std::shared_ptr<const sql::Statement> Parsed(std::string_view text);
    // The number of rows a Count statement text counts, or a Select text
    // yields, answered by the engine without a record set. nullopt when the
    // connection is closed or the text is an Insert: the caller then opens
    // the text as a record set, which gives the error. Throws the parser's
    // -2147217900 and the engine's errors.
    std::optional<std::int64_t> QuickCount(std::string_view text);
    // From now on this connection uses the statement cache of other, so that a
    // text opened on both is parsed once: a statement depends on its text
    // alone, never on the database.
    void ShareStatements(const Connection& other) { statements_ = other.statements_; }

  private:
    std::string connectionString_;
    std::shared_ptr<ConnectionLink> link_;
    std::shared_ptr<StatementCache> statements_;
};

// "2.8" followed by the versions of the libraries the data layer uses.
std::string DataLayerVersion();

}  // namespace feldwerk::data
