// One open ODBC connection: its table descriptions, its prepared statements
// (one per statement shape), the translation of the Access SQL tree into the
// driver's dialect, and the grouping of writes into transactions with one
// savepoint per record.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/engine/Engine.h"
#include "data/odbc/OdbcHandle.h"
#include "data/values/DataError.h"

namespace feldwerk::data {

struct OdbcTable {
    std::string name;    // as the catalogue spells it
    std::string quoted;  // schema-qualified, in the driver's quotes
    std::vector<FieldInfo> fields;
    std::vector<bool> notNull;
    std::vector<bool> alwaysIdentity;  // refuses a value unless told to override
    std::vector<std::size_t> key;      // primary key columns; empty when none
    std::string allColumns;            // quoted, in column order
};

// How the cursor finds a row again: the primary key values, or every value
// of the row when the table has no primary key.
using RowLocator = std::vector<Value>;

class OdbcDatabase : public EngineConnection {
  public:
    // Takes over a connected connection handle below env.
    OdbcDatabase(OdbcHandle env, OdbcHandle dbc, bool readOnly);
    ~OdbcDatabase() override;

    std::vector<TableEntry> Tables() override;
    std::unique_ptr<Cursor> Execute(const sql::Statement& statement) override;
    // By Execute: the server counts.
    std::int64_t CountRows(const sql::Statement& statement) override {
        return CountByExecuting(*this, statement);
    }
    bool ReadOnly() const override { return readOnly_; }
    std::optional<DataError> WriteRefusal(const std::string& /*table*/) override {
        return ReadOnlyRefusal(readOnly_);
    }
    std::string VersionText() const override { return version_; }
    void BeginRecord() override;
    void ReleaseRecord() override;
    void RollbackRecord() override;
    void Commit() override;

    // For the cursor. ReadRow returns false when no row has the locator any more.
    bool ReadRow(OdbcTable& t, const RowLocator& at, std::vector<Value>& out);
    // Writes changes to the one row at the locator and moves the locator
    // along. Throws 3021 when no row matches, 3146 when several do.
    void UpdateRow(OdbcTable& t, RowLocator& at, const ColumnValues& changes);
    // Inserts a row; returns its locator (with the generated key).
    RowLocator InsertRow(OdbcTable& t, const ColumnValues& values);
    RowLocator LocatorOf(const OdbcTable& t, const std::vector<Value>& row) const;
    // Changes whenever this connection writes.
    std::uint64_t Generation() const noexcept { return generation_; }

  private:
    SQLHSTMT Prepare(const std::string& text);
    void Run(SQLHSTMT s, const std::string& what);
    void Direct(const std::string& text);
    std::string Quote(std::string_view identifier) const;
    std::string OrderBy(const OdbcTable& t) const;
    OdbcTable& Table(const std::string& name);
    void LoadTable(OdbcTable& t, const std::string& catalog, const std::string& schema);
    std::vector<std::vector<Value>> FindRows(OdbcTable& t,
                                             const std::vector<sql::Condition>& where);
    std::string LocatorWhere(const OdbcTable& t, const RowLocator& at) const;
    void BindLocator(SQLHSTMT s, class OdbcParameters& p, const OdbcTable& t,
                     const RowLocator& at) const;
    void AdvanceSequence(const OdbcTable& t, std::size_t column, const Value& written);
    void BeforeWrite();
    void AfterWrite();
    // Back to single statements, outside any group or record.
    void EndGroup() noexcept;
    // The open group is gone: rolled back, its released records counted as lost.
    void LoseGroup(const DataError& cause);
    template <class F>
    auto Guarded(F&& f);

    OdbcHandle env_;
    OdbcHandle dbc_;
    bool readOnly_;
    bool postgres_ = false;
    std::string quote_ = "\"";
    std::string patternEscape_;
    std::string version_;
    std::unordered_map<std::string, OdbcHandle> statements_;
    std::unordered_map<std::string, std::unique_ptr<OdbcTable>> tables_;  // by folded name
    std::uint64_t generation_ = 0;
    bool inGroup_ = false;
    bool recordOpen_ = false;
    bool recordDirty_ = false;
    std::chrono::steady_clock::time_point groupStart_{};
};

}  // namespace feldwerk::data
