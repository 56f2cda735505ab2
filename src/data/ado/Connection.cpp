/*
 * Opens one database from a connection string and passes record, commit and count calls on to its
 * engine through link_, which is null exactly while the connection is closed. Record sets share
 * that link and are listed in it, so Close can end them before the engine goes. The statement
 * cache stands apart from the link: it outlives closing and reopening, and parsing needs no open
 * database. On a closed connection the calls that need the engine raise kObjectClosed, while Close
 * and QuickCount return quietly.
 */
#include "data/ado/Connection.h"

#include <sqlite3.h>
#include <algorithm>
#include <cctype>

#include "data/ado/ConnectionLink.h"
#include "data/ado/DatabaseOpener.h"
#include "data/ado/Recordset.h"
#include "data/engine/MemoryCursor.h"
#include "data/sql/StatementCache.h"
#include "data/values/ConnectionString.h"
#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

[[noreturn]] void ThrowClosed() {
    throw DataError(errc::kObjectClosed,
                    "Die Verbindung ist geschlossen / the connection is closed");
}

}  // namespace

Connection::Connection() : statements_(std::make_shared<StatementCache>()) {}
Connection::~Connection() {
    Close();
}

void Connection::SetConnectionString(std::string text) {
    if (link_) {
        throw DataError(errc::kObjectOpen, "Die Verbindung ist geöffnet / the connection is open");
    }
    connectionString_ = std::move(text);
}

void Connection::Open(std::string_view connectionString, std::string_view user,
                      std::string_view password, long /*options*/) {
    if (link_) {
        throw DataError(errc::kObjectOpen,
                        "Die Verbindung ist bereits geöffnet / the connection is already open");
    }
    // The new string is stored before anything is opened, so it stays set even when the opening
    // fails.
    if (!connectionString.empty()) connectionString_ = std::string(connectionString);
    auto parts = ParseConnectionString(connectionString_);
    (void)user;
    OpenRequest request;
    request.database = parts.dbq;
    // A pwd in the connection string wins; the password argument counts only when the string has
    // none.
    request.password = parts.pwd.empty() ? std::string(password) : parts.pwd;
    // Without a mode the database is opened for writing; otherwise the mode must contain "write"
    // in any case: "ReadWrite" gives true, "Read" gives false.
    request.readWrite = parts.mode.empty() || Lower(parts.mode).find("write") != std::string::npos;
    auto link = std::make_shared<ConnectionLink>();
    link->engine = OpenDatabase(request);
    // Set last: if OpenDatabase throws, link_ is still null and the connection counts as closed.
    link_ = std::move(link);
}

void Connection::Close() {
    if (!link_) return;
    // Moving the link out makes State() report closed from here on, while the local pointer keeps
    // the engine alive for the steps below.
    auto link = std::move(link_);
    // Record sets first: their cursors use the engine.
    while (!link->recordsets.empty()) link->recordsets.back()->CloseFromConnection();
    try {
        // The rollback comes before the commit, so that a record left open is undone and not
        // committed with the released ones.
        link->engine->RollbackRecord();
        link->engine->Commit();
    } catch (const DataError&) {
        // Closing must not fail; the engine rolls back what it could not commit.
    }
    link->engine.reset();
}

int Connection::State() const noexcept {
    return link_ ? kStateOpen : kStateClosed;
}

std::unique_ptr<Recordset> Connection::OpenSchema(int schema) {
    if (!link_) ThrowClosed();
    if (schema != kSchemaTables) {
        throw DataError(errc::kSyntax, "Schema " + std::to_string(schema) +
                                           " wird nicht unterstützt / schema not supported");
    }
    constexpr long kTextAttr = adattr::kIsNullable | adattr::kMayBeNull;
    std::vector<FieldInfo> fields{{"TABLE_CATALOG", adtype::kVarWChar, kTextAttr, 128},
                                  {"TABLE_SCHEMA", adtype::kVarWChar, kTextAttr, 128},
                                  {"TABLE_NAME", adtype::kVarWChar, kTextAttr, 128},
                                  {"TABLE_TYPE", adtype::kVarWChar, kTextAttr, 128}};
    std::vector<std::vector<Value>> rows;
    for (auto& t : link_->engine->Tables()) {
        rows.push_back({Value::Null(), Value::Null(), Value::Text(t.name), Value::Text(t.type)});
    }
    auto rs = std::make_unique<Recordset>();
    // Filled by hand instead of through Recordset::Execute, as there is no statement behind these
    // rows. The caller owns the record set; the link lists only a raw pointer, which the record
    // set removes when it closes.
    rs->connection_ = this;
    rs->link_ = link_;
    rs->cursor_ = std::make_unique<MemoryCursor>(std::move(fields), std::move(rows));
    rs->BuildFields();
    link_->recordsets.push_back(rs.get());
    return rs;
}

std::string Connection::DefaultDatabase() const {
    auto parts = ParseConnectionString(connectionString_);
    const std::string& db = parts.dbq;
    if (db.starts_with("odbc:")) return OdbcTextWithoutPassword(db);
    auto slash = db.rfind('/');
    auto dot = db.rfind('.');
    // Only a dot after the last slash starts an extension: "/werk.v2/kunden.mdb" gives
    // "/werk.v2/kunden", while "/werk.v2/kunden" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        return db.substr(0, dot);
    }
    return db;
}

std::string Connection::Version() const {
    return DataLayerVersion();
}

bool Connection::ReadOnly() const {
    if (!link_) ThrowClosed();
    return link_->engine->ReadOnly();
}

std::optional<DataError> Connection::WriteRefusal(const std::string& table) {
    if (!link_) ThrowClosed();
    return link_->engine->WriteRefusal(table);
}

void Connection::BeginRecord() {
    if (!link_) ThrowClosed();
    link_->engine->BeginRecord();
}
void Connection::ReleaseRecord() {
    if (!link_) ThrowClosed();
    link_->engine->ReleaseRecord();
}
void Connection::RollbackRecord() {
    if (!link_) ThrowClosed();
    link_->engine->RollbackRecord();
}
std::optional<std::int64_t> Connection::QuickCount(std::string_view text) {
    if (State() != kStateOpen) return std::nullopt;
    const auto parsed = Parsed(text);
    if (parsed->kind == sql::Statement::Kind::Insert) return std::nullopt;
    return link_->engine->CountRows(*parsed);
}

void Connection::Commit() {
    if (!link_) ThrowClosed();
    link_->engine->Commit();
}

std::shared_ptr<const sql::Statement> Connection::Parsed(std::string_view text) {
    return statements_->Get(text);
}

const RecordTally& Connection::Tally() const {
    if (!link_) ThrowClosed();
    return link_->engine->Tally();
}

std::string DataLayerVersion() {
    // The SQLite version is asked of the library at run time; the other parts are fixed text.
    return std::string("2.8 (KEMO-Feldwerk Datenschicht; SQLite ") + sqlite3_libversion() +
           "; libmdb 1.0; unixODBC)";
}

}  // namespace feldwerk::data
