/*
 * Runs the layer's statements on a server through ODBC. A table's description is loaded at its
 * first use and kept, and prepared statements are reused by their text. Rows are named by
 * locators, the primary key's values or, without a key, the whole row, and the reads and updates
 * of single rows are built from them. Written records are gathered in a transaction, the group,
 * with a savepoint around the open record: BeginRecord opens it, ReleaseRecord keeps it,
 * RollbackRecord undoes it, and Commit ends the group. The generation counter rises with writes
 * and rollbacks so that cursors can notice stale rows.
 */
#include "data/odbc/OdbcDatabase.h"
#include "data/sql/LiteralValue.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "data/engine/MemoryCursor.h"
#include "data/odbc/OdbcCell.h"
#include "data/odbc/OdbcCursor.h"
#include "data/odbc/OdbcTypeMap.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/TextMatch.h"

namespace feldwerk::data {
namespace {

// A whole number beyond 32 bits, which a SQLite INTEGER column keeps, meets
// no 32-bit column of a server; the server would refuse it as a parameter.
bool BeyondThirtyTwoBits(const Value& v, const FieldInfo& column) {
    // Other column types pass, as do values that are not whole numbers. For 3000000000 on an
    // INTEGER column the result is true, and FindRows then answers with no rows without asking the
    // server.
    if (column.type != adtype::kInteger || !v.IsInteger()) return false;
    const std::int64_t n = v.IntegerValue();
    return n < INT32_MIN || n > INT32_MAX;
}

// Age at which a group is committed when a record is released; see ReleaseRecord.
constexpr auto kCommitInterval = std::chrono::seconds(1);
// Stand for the columns of catalogue results, which have no FieldInfo of their own. The types
// matter: kVarChar leads ReadOdbcCell to its text branch, and kBigInt yields the Int64 that
// CellInt unpacks.
const FieldInfo kTextColumn{"", adtype::kVarChar, 0, 0, false};
const FieldInfo kIntColumn{"", adtype::kBigInt, 0, 0, false};

[[noreturn]] void ThrowNoTable(const std::string& name) {
    throw DataError(errc::kNoSuchTable, "Die Tabelle '" + name +
                                            "' gibt es in der Datenbank nicht / the table '" +
                                            name + "' does not exist in the database");
}

// A driver that cannot answer gives an empty text instead of an error, and the constructor copes
// with that.
std::string InfoText(SQLHDBC dbc, SQLUSMALLINT what) {
    std::array<SQLCHAR, 256> buffer{};
    SQLSMALLINT length = 0;
    if (!OdbcOk(SQLGetInfo(dbc, what, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()),
                           &length))) {
        return "";
    }
    return reinterpret_cast<const char*>(buffer.data());
}

// Null becomes an empty text, so a missing schema or catalogue name can be tested with empty().
std::string CellText(SQLHSTMT s, SQLUSMALLINT i) {
    Value v = ReadOdbcCell(s, i, kTextColumn);
    return v.IsNull() ? "" : v.AsText();
}

std::int64_t CellInt(SQLHSTMT s, SQLUSMALLINT i) {
    Value v = ReadOdbcCell(s, i, kIntColumn);
    return v.IsNull() ? 0 : v.AsInt64();
}

// ODBC takes its input texts through pointers to non-const characters. Callers with a constant
// text make a copy first, and that copy has to live until the call returns.
SQLCHAR* Chars(std::string& s) {
    return reinterpret_cast<SQLCHAR*>(s.data());
}

// Finds a field regardless of letter case; if several names differ in case only, the first one
// wins.
std::size_t ColumnIndex(const OdbcTable& t, const std::string& name) {
    auto folded = CaseFold(name);
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        if (CaseFold(t.fields[i].name) == folded) return i;
    }
    throw DataError(errc::kSyntax, "Das Feld [" + name + "] gibt es in der Tabelle '" + t.name +
                                       "' nicht / unknown field");
}

}  // namespace

OdbcDatabase::OdbcDatabase(OdbcHandle env, OdbcHandle dbc, bool readOnly)
    : env_(std::move(env)), dbc_(std::move(dbc)), readOnly_(readOnly) {
    auto dbms = InfoText(dbc_.get(), SQL_DBMS_NAME);
    // Decides several paths below: how identity columns are found, whether an insert returns the
    // new key, and whether sequences are moved.
    postgres_ = dbms == "PostgreSQL";
    auto q = InfoText(dbc_.get(), SQL_IDENTIFIER_QUOTE_CHAR);
    // By the ODBC standard a single blank means that the driver supports no quoting; quote_ then
    // keeps the value it had.
    if (!q.empty() && q != " ") quote_ = q;
    patternEscape_ = InfoText(dbc_.get(), SQL_SEARCH_PATTERN_ESCAPE);
    version_ = "ODBC " + dbms + " " + InfoText(dbc_.get(), SQL_DBMS_VER) + ", " +
               InfoText(dbc_.get(), SQL_DRIVER_NAME) + " " + InfoText(dbc_.get(), SQL_DRIVER_VER);
}

OdbcDatabase::~OdbcDatabase() {
    // A record still open is incomplete: it must not reach the server.
    try {
        // The order matters: Commit returns without doing anything while a changed record is open,
        // so the record has to be rolled back first for the released ones to be saved.
        RollbackRecord();
        Commit();
    } catch (const DataError&) {
    }
    // Statement handles belong to the connection and must be freed before it.
    statements_.clear();
    // Still in a group here means that one of the steps above failed; what is left of it is
    // undone.
    if (inGroup_) SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
}

// Doubles a quote character inside the name, so that it cannot end the identifier early: with
// double quotes, a"b becomes "a""b".
std::string OdbcDatabase::Quote(std::string_view identifier) const {
    std::string out = quote_;
    for (char c : identifier) {
        out += c;
        if (std::string_view(&c, 1) == quote_) out += c;
    }
    return out + quote_;
}

// Returns a handle owned by statements_, one for each text. Callers must not free it, and must not
// prepare the same text again while they still read its result, because that closes the cursor.
SQLHSTMT OdbcDatabase::Prepare(const std::string& text) {
    auto it = statements_.find(text);
    if (it != statements_.end()) {
        SQLFreeStmt(it->second.get(), SQL_CLOSE);
        // The old bindings point into an OdbcParameters object of an earlier execution, which may
        // be gone by now.
        SQLFreeStmt(it->second.get(), SQL_RESET_PARAMS);
        return it->second.get();
    }
    OdbcHandle s(SQL_HANDLE_STMT, dbc_.get());
    std::string copy = text;
    if (!OdbcOk(SQLPrepare(s.get(), Chars(copy), SQL_NTS)))
        ThrowOdbc(SQL_HANDLE_STMT, s.get(), "Anweisung vorbereiten / prepare");
    // Stored only after a successful prepare, so a faulty text leaves nothing behind in the cache.
    return statements_.emplace(text, std::move(s)).first->second.get();
}

void OdbcDatabase::Run(SQLHSTMT s, const std::string& what) {
    SQLRETURN rc = SQLExecute(s);
    // ODBC reports SQL_NO_DATA for an UPDATE that meets no row. That is no driver error; UpdateRow
    // notices it by the row count.
    if (!OdbcOk(rc) && rc != SQL_NO_DATA) ThrowOdbc(SQL_HANDLE_STMT, s, what);
}

// Executes a text once, without the cache and without parameters; the savepoint commands take this
// way. The text itself serves as the context of an error.
void OdbcDatabase::Direct(const std::string& text) {
    OdbcHandle s(SQL_HANDLE_STMT, dbc_.get());
    std::string copy = text;
    SQLRETURN rc = SQLExecDirect(s.get(), Chars(copy), SQL_NTS);
    if (!OdbcOk(rc) && rc != SQL_NO_DATA) ThrowOdbc(SQL_HANDLE_STMT, s.get(), text);
}

// A statement inside a write group but outside a record would, on failure,
// take the group's released records down with it on servers that abort the
// whole transaction: it runs under a savepoint of its own.
template <class F>
auto OdbcDatabase::Guarded(F&& f) {
    // Without a group there is nothing to protect, and inside a record the record's own savepoint
    // is the point to go back to.
    if (!inGroup_ || recordOpen_) return f();
    Direct("SAVEPOINT feldwerk_step");
    try {
        auto result = f();
        Direct("RELEASE SAVEPOINT feldwerk_step");
        return result;
    } catch (const DataError&) {
        Direct("ROLLBACK TO SAVEPOINT feldwerk_step");
        // Rolling back to a savepoint undoes the work after it but leaves the savepoint itself in
        // place, so it has to be released as well.
        Direct("RELEASE SAVEPOINT feldwerk_step");
        throw;
    }
}

std::vector<TableEntry> OdbcDatabase::Tables() {
    return Guarded([&] {
        OdbcHandle s(SQL_HANDLE_STMT, dbc_.get());
        std::string types = "TABLE,VIEW,SYSTEM TABLE";
        if (!OdbcOk(
                SQLTables(s.get(), nullptr, 0, nullptr, 0, nullptr, 0, Chars(types), SQL_NTS))) {
            ThrowOdbc(SQL_HANDLE_STMT, s.get(), "Tabellenliste / table list");
        }
        std::vector<TableEntry> out;
        SQLRETURN rc;
        while (OdbcOk(rc = SQLFetch(s.get()))) {
            // Columns 3 and 4 of the SQLTables result are the table's name and its type. Cells are
            // read in rising order, as some drivers demand.
            auto name = CellText(s.get(), 3);
            auto type = CellText(s.get(), 4);
            out.push_back({std::move(name), std::move(type)});
        }
        // The loop ends on errors as well as at the end of the list; only SQL_NO_DATA says that
        // the list is complete.
        if (rc != SQL_NO_DATA) ThrowOdbc(SQL_HANDLE_STMT, s.get(), "Tabellenliste / table list");
        return out;
    });
}

// Finds a table by name regardless of letter case and loads its description once. The returned
// reference stays valid while the entry is in the map, even when others are added, because the map
// holds pointers; cursors rely on that.
OdbcTable& OdbcDatabase::Table(const std::string& name) {
    auto key = CaseFold(name);
    auto it = tables_.find(key);
    if (it != tables_.end()) return *it->second;

    std::string catalog, schema, found, type;
    {
        OdbcHandle s(SQL_HANDLE_STMT, dbc_.get());
        std::string types = "TABLE,VIEW";
        if (!OdbcOk(
                SQLTables(s.get(), nullptr, 0, nullptr, 0, nullptr, 0, Chars(types), SQL_NTS))) {
            ThrowOdbc(SQL_HANDLE_STMT, s.get(), "Tabellenliste / table list");
        }
        // Looking for "orders" in a list of "Orders", "ORDERS", "orders": the first is taken
        // provisionally, the second is passed over because something was found already, and the
        // third replaces the first and ends the search.
        while (OdbcOk(SQLFetch(s.get()))) {
            auto c = CellText(s.get(), 1);
            auto sc = CellText(s.get(), 2);
            auto n = CellText(s.get(), 3);
            auto ty = CellText(s.get(), 4);
            // The exact spelling wins over one that differs in letter case only.
            if (n == name || (found.empty() && CaseFold(n) == key)) {
                catalog = c;
                schema = sc;
                found = n;
                type = ty;
                if (n == name) break;
            }
        }
    }
    if (found.empty()) ThrowNoTable(name);
    if (type == "VIEW") {
        throw DataError(errc::kSyntax, "'" + found +
                                           "' ist eine Sicht und kann nicht abgeglichen werden / "
                                           "a view cannot be reconciled");
    }
    auto t = std::make_unique<OdbcTable>();
    t->name = found;
    // The schema is put in front when the driver names one, as in "public"."Orders", so later
    // statements do not depend on the server's search path.
    t->quoted = (schema.empty() ? "" : Quote(schema) + ".") + Quote(found);
    LoadTable(*t, catalog, schema);
    // Entered only after LoadTable has finished: a failure leaves no half-filled description, and
    // the next call tries again.
    return *tables_.emplace(key, std::move(t)).first->second;
}

// Fills the description in steps that share one index: position i means the same column in
// columns, autoIncrement, alwaysIdentity, fields and notNull. The key is a list of such positions.
void OdbcDatabase::LoadTable(OdbcTable& t, const std::string& catalog, const std::string& schema) {
    // SQLColumns takes schema and table as search patterns, in which _ and % are wildcards. With a
    // backslash as escape, order_items becomes order\_items; unescaped it would also bring the
    // columns of a table called orderXitems.
    auto escaped = [&](const std::string& text) {
        if (patternEscape_.empty()) return text;
        std::string out;
        for (char c : text) {
            if (c == '_' || c == '%' || std::string_view(&c, 1) == patternEscape_)
                out += patternEscape_;
            out += c;
        }
        return out;
    };
    std::string cat = catalog, sch = escaped(schema), tab = escaped(t.name);
    // SQLPrimaryKeys takes plain names and no patterns, so the unescaped texts are kept for it.
    std::string schPlain = schema, tabPlain = t.name;
    auto len = [](const std::string& s) { return static_cast<SQLSMALLINT>(s.size()); };
    struct Column {
        std::string name, typeName;
        SQLSMALLINT sqlType;
        long size;
        bool nullable;
    };
    std::vector<Column> columns;
    {
        OdbcHandle s(SQL_HANDLE_STMT, dbc_.get());
        if (!OdbcOk(SQLColumns(s.get(), cat.empty() ? nullptr : Chars(cat), len(cat),
                               sch.empty() ? nullptr : Chars(sch), len(sch), Chars(tab), len(tab),
                               nullptr, 0))) {
            ThrowOdbc(SQL_HANDLE_STMT, s.get(), "Tabellenbeschreibung / columns");
        }
        while (OdbcOk(SQLFetch(s.get()))) {
            Column c;
            c.name = CellText(s.get(), 4);
            c.sqlType = static_cast<SQLSMALLINT>(CellInt(s.get(), 5));
            c.typeName = CellText(s.get(), 6);
            c.size = static_cast<long>(CellInt(s.get(), 7));
            CellInt(s.get(), 8);
            CellInt(s.get(), 9);
            CellInt(s.get(), 10);
            // Only a definite "no nulls" makes a column mandatory; when the driver does not know,
            // the server is left to decide.
            c.nullable = CellInt(s.get(), 11) != SQL_NO_NULLS;
            columns.push_back(std::move(c));
        }
    }
    if (columns.empty()) ThrowNoTable(t.name);

    std::vector<bool> autoIncrement(columns.size(), false);
    t.alwaysIdentity.assign(columns.size(), false);
    // This order is binding: statements that select allColumns read result column i + 1 as
    // fields[i].
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!t.allColumns.empty()) t.allColumns += ", ";
        t.allColumns += Quote(columns[i].name);
    }
    if (postgres_) {
        // The driver's own auto-increment flag misses identity columns; the
        // server's catalogue knows both kinds.
        auto* s = Prepare(
            "SELECT a.attname, a.attidentity, pg_get_serial_sequence(?, a.attname) IS NOT NULL "
            "FROM pg_catalog.pg_attribute a WHERE a.attrelid = CAST(? AS regclass) AND "
            "a.attnum > 0 AND NOT a.attisdropped");
        OdbcParameters p(s);
        // The quoted name is passed as a value, once for each placeholder. The server parses it
        // like an identifier, so the quotes preserve its upper and lower case.
        p.Add(Value::Text(t.quoted), kTextColumn);
        p.Add(Value::Text(t.quoted), kTextColumn);
        Run(s, "Tabellenbeschreibung / columns");
        while (OdbcOk(SQLFetch(s))) {
            auto n = CellText(s, 1);
            auto identity = CellText(s, 2);
            auto serial = CellText(s, 3);
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].name != n) continue;
                // The identity mark is empty for ordinary columns, so a filled one or an owned
                // sequence means that the server numbers the column. The yes or no arrives as "1"
                // or "t", depending on the driver.
                autoIncrement[i] = !identity.empty() || serial == "1" || serial == "t";
                // The mark "a" stands for GENERATED ALWAYS. Such a column refuses explicit values
                // unless the insert says OVERRIDING SYSTEM VALUE, which InsertRow adds.
                t.alwaysIdentity[i] = identity == "a";
            }
        }
        // The handle stays in the cache, so the cursor has to be closed explicitly.
        SQLFreeStmt(s, SQL_CLOSE);
    } else {
        // The statement is only prepared, not executed: the driver describes its result columns,
        // and that is where the flag is found.
        auto* s = Prepare("SELECT " + t.allColumns + " FROM " + t.quoted + " WHERE 1 = 0");
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Preset so that a driver that leaves the flag untouched counts as not numbering the
            // column.
            SQLLEN flag = SQL_FALSE;
            SQLColAttribute(s, static_cast<SQLUSMALLINT>(i + 1), SQL_DESC_AUTO_UNIQUE_VALUE,
                            nullptr, 0, nullptr, &flag);
            autoIncrement[i] = flag == SQL_TRUE;
        }
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        t.fields.push_back(
            MapOdbcColumn({c.name, c.sqlType, c.typeName, c.size, c.nullable, autoIncrement[i]}));
        t.notNull.push_back(!c.nullable);
    }
    {
        OdbcHandle s(SQL_HANDLE_STMT, dbc_.get());
        if (!OdbcOk(SQLPrimaryKeys(s.get(), cat.empty() ? nullptr : Chars(cat), len(cat),
                                   schPlain.empty() ? nullptr : Chars(schPlain), len(schPlain),
                                   Chars(tabPlain), len(tabPlain)))) {
            ThrowOdbc(SQL_HANDLE_STMT, s.get(), "Primärschlüssel / primary key");
        }
        // Pairs of key position and column index. Sorting them puts the key into its declared
        // order, whatever the order of the table's columns: (2, 0) and (1, 3) give the key 3, 0.
        std::vector<std::pair<std::int64_t, std::size_t>> key;
        while (OdbcOk(SQLFetch(s.get()))) {
            auto n = CellText(s.get(), 4);
            auto seq = CellInt(s.get(), 5);
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].name == n) key.emplace_back(seq, i);
            }
        }
        std::sort(key.begin(), key.end());
        for (auto& [_, i] : key) t.key.push_back(i);
    }
}

// Servers keep no row order of their own; records come in key order as in
// the Access engine, and without a key in the server's order.
std::string OdbcDatabase::OrderBy(const OdbcTable& t) const {
    // The first key column brings the keyword and the others a comma; without a key the text stays
    // empty and can be appended as it is.
    std::string out;
    for (auto k : t.key) out += (out.empty() ? " ORDER BY " : ", ") + Quote(t.fields[k].name);
    return out;
}

// Takes a full row in field order. The values of a keyed locator stand in the order of t.key,
// which LocatorWhere and BindLocator count on.
RowLocator OdbcDatabase::LocatorOf(const OdbcTable& t, const std::vector<Value>& row) const {
    if (t.key.empty()) return row;
    RowLocator at;
    for (auto k : t.key) at.push_back(row[k]);
    return at;
}

// A comparison with = never holds for Null in SQL, so Null is written as IS NULL and gets no
// placeholder. The locator 5, Null gives "a" = ? AND "b" IS NULL, with one parameter to bind.
std::string OdbcDatabase::LocatorWhere(const OdbcTable& t, const RowLocator& at) const {
    std::string where;
    for (std::size_t k = 0; k < at.size(); ++k) {
        std::size_t column = t.key.empty() ? k : t.key[k];
        if (!where.empty()) where += " AND ";
        where += Quote(t.fields[column].name) + (at[k].IsNull() ? " IS NULL" : " = ?");
    }
    return where;
}

void OdbcDatabase::BindLocator(SQLHSTMT, OdbcParameters& p, const OdbcTable& t,
                               const RowLocator& at) const {
    // Has to pass over the same Nulls as LocatorWhere, or the following values would land on the
    // wrong placeholders.
    for (std::size_t k = 0; k < at.size(); ++k) {
        std::size_t column = t.key.empty() ? k : t.key[k];
        if (!at[k].IsNull()) p.Add(at[k], t.fields[column]);
    }
}

// Fetches the current values of one row; false means that no row answers to the locator any more,
// and out is then left as it was.
bool OdbcDatabase::ReadRow(OdbcTable& t, const RowLocator& at, std::vector<Value>& out) {
    return Guarded([&] {
        auto* s = Prepare("SELECT " + t.allColumns + " FROM " + t.quoted + " WHERE " +
                          LocatorWhere(t, at));
        OdbcParameters p(s);
        BindLocator(s, p, t, at);
        Run(s, "Lesen / read");
        SQLRETURN rc = SQLFetch(s);
        if (rc == SQL_NO_DATA) return false;
        if (!OdbcOk(rc)) ThrowOdbc(SQL_HANDLE_STMT, s, "Lesen / read");
        out.clear();
        for (std::size_t i = 0; i < t.fields.size(); ++i) {
            out.push_back(ReadOdbcCell(s, static_cast<SQLUSMALLINT>(i + 1), t.fields[i]));
        }
        SQLFreeStmt(s, SQL_CLOSE);
        return true;
    });
}

// Returns full rows that meet the conditions joined by AND. It sets no savepoint itself; Execute
// calls it inside Guarded.
std::vector<std::vector<Value>> OdbcDatabase::FindRows(OdbcTable& t,
                                                       const std::vector<sql::Condition>& where) {
    // Three lists in step: entry k of each belongs to condition k.
    std::vector<std::size_t> columns;
    std::vector<sql::Condition::Op> ops;
    std::vector<Value> literals;
    for (const auto& c : where) {
        columns.push_back(ColumnIndex(t, c.column));
        ops.push_back(c.op);
        literals.push_back(sql::ConditionValue(c, t.fields[columns.back()]));
        if (literals.back().IsNull()) return {};  // Null never meets a condition
        if (c.op == sql::Condition::Op::Equal &&
            BeyondThirtyTwoBits(literals.back(), t.fields[columns.back()])) {
            return {};
        }
    }
    // "=" narrows on the server; on texts through lower() on both sides, so
    // the server's simple case mapping finds the candidates. Every candidate
    // is then checked with the layer's own comparison (full case folding,
    // LIKE), which decides.
    std::string text = "SELECT " + t.allColumns + " FROM " + t.quoted;
    std::string filter;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        // Conditions other than "=" are not sent. If there is no "=" at all, the whole table is
        // fetched and filtered here.
        if (ops[k] != sql::Condition::Op::Equal) continue;
        const auto& f = t.fields[columns[k]];
        // Comparisons of binary columns are left to the check on the fetched rows.
        if (f.type == adtype::kLongVarBinary || f.type == adtype::kVarBinary) continue;
        filter += filter.empty() ? " WHERE " : " AND ";
        if (IsTextType(f.type)) {
            filter += "lower(" + Quote(f.name) + ") = lower(?)";
        } else if (literals[k].kind() == Value::Kind::Date) {
            // Dates meet to the second; the server holds their fractions.
            filter += Quote(f.name) + " BETWEEN ? AND ?";
        } else {
            filter += Quote(f.name) + " = ?";
        }
    }
    auto* s = Prepare(text + filter + OrderBy(t));
    OdbcParameters p(s);
    // Walks the conditions with the same exceptions as the loop that wrote the filter, since
    // placeholders are filled by position. A date fills two of them, other values one.
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const auto& f = t.fields[columns[k]];
        if (ops[k] != sql::Condition::Op::Equal || f.type == adtype::kLongVarBinary ||
            f.type == adtype::kVarBinary) {
            continue;
        }
        if (literals[k].kind() == Value::Kind::Date) {
            // Every date that rounds to the literal's second lies within one second of it.
            p.Add(Value::When(AddSeconds(literals[k].AsDate(), -1)), f);
            // For 12:00:00 the server is asked for 11:59:59 to 12:00:01. Rows at the edges that do
            // not belong are sorted out by sql::Meets below.
            p.Add(Value::When(AddSeconds(literals[k].AsDate(), 1)), f);
            continue;
        }
        p.Add(literals[k], f);
    }
    Run(s, "Abfrage / query");
    std::vector<std::vector<Value>> rows;
    SQLRETURN rc;
    while (OdbcOk(rc = SQLFetch(s))) {
        std::vector<Value> row;
        for (std::size_t i = 0; i < t.fields.size(); ++i) {
            row.push_back(ReadOdbcCell(s, static_cast<SQLUSMALLINT>(i + 1), t.fields[i]));
        }
        bool all = true;
        for (std::size_t k = 0; k < columns.size() && all; ++k) {
            // The row is checked against the whole list, including what the server has compared
            // already; the first miss ends the loop.
            all = sql::Meets(row[columns[k]], ops[k], literals[k]);
        }
        if (all) rows.push_back(std::move(row));
    }
    if (rc != SQL_NO_DATA) ThrowOdbc(SQL_HANDLE_STMT, s, "Abfrage / query");
    SQLFreeStmt(s, SQL_CLOSE);
    return rows;
}

std::unique_ptr<Cursor> OdbcDatabase::Execute(const sql::Statement& statement) {
    // Loading a description sends queries, hence the guard. The lambda returns a pointer because
    // Guarded keeps the result in an auto variable, which would turn a reference into a copy of
    // the table.
    OdbcTable& t = *Guarded([&] { return &Table(statement.table); });
    switch (statement.kind) {
        case sql::Statement::Kind::Select: {
            auto rows = Guarded([&] {
                std::vector<RowLocator> out;
                // Reading a whole table with a key fetches just the key columns; the cursor gets
                // the other values when a row is read. With conditions, or without a key, full
                // rows are needed, and they come from FindRows.
                if (statement.where.empty() && !t.key.empty()) {
                    std::string cols;
                    for (auto k : t.key)
                        cols += (cols.empty() ? "" : ", ") + Quote(t.fields[k].name);
                    auto* s = Prepare("SELECT " + cols + " FROM " + t.quoted + OrderBy(t));
                    Run(s, "Tabelle lesen / read table");
                    SQLRETURN rc;
                    while (OdbcOk(rc = SQLFetch(s))) {
                        RowLocator at;
                        // Result column k + 1 holds key part k, not field k, so the type has to be
                        // looked up through t.key.
                        for (std::size_t k = 0; k < t.key.size(); ++k) {
                            at.push_back(ReadOdbcCell(s, static_cast<SQLUSMALLINT>(k + 1),
                                                      t.fields[t.key[k]]));
                        }
                        out.push_back(std::move(at));
                    }
                    if (rc != SQL_NO_DATA)
                        ThrowOdbc(SQL_HANDLE_STMT, s, "Tabelle lesen / read table");
                    SQLFreeStmt(s, SQL_CLOSE);
                } else {
                    for (auto& row : FindRows(t, statement.where)) out.push_back(LocatorOf(t, row));
                }
                return out;
            });
            return std::make_unique<OdbcCursor>(*this, t, std::move(rows));
        }
        case sql::Statement::Kind::Count: {
            auto n = Guarded([&] {
                if (!statement.where.empty())
                    return static_cast<std::int64_t>(FindRows(t, statement.where).size());
                auto* s = Prepare("SELECT count(*) FROM " + t.quoted);
                Run(s, "Zählen / count");
                if (!OdbcOk(SQLFetch(s))) ThrowOdbc(SQL_HANDLE_STMT, s, "Zählen / count");
                auto count = CellInt(s, 1);
                SQLFreeStmt(s, SQL_CLOSE);
                return count;
            });
            return MemoryCursor::CountResult(statement.countAlias, n);
        }
        case sql::Statement::Kind::Insert: {
            ColumnValues values;
            for (std::size_t k = 0; k < statement.columns.size(); ++k) {
                auto c = ColumnIndex(t, statement.columns[k]);
                // The literal is converted for its target column before anything is sent.
                values.emplace_back(c, sql::LiteralValue(statement.values[k], t.fields[c]));
            }
            InsertRow(t, values);
            // An insert has no rows to show, so there is no cursor.
            return nullptr;
        }
    }
    return nullptr;
}

// Has to run before the first statement of a write, because it may end the current transaction.
void OdbcDatabase::BeforeWrite() {
    if (readOnly_) {
        throw DataError(errc::kReadOnly,
                        "Die Datenbank ist schreibgeschützt geöffnet / the database is opened "
                        "read-only");
    }
    // A write outside any record stands alone: the group before it is
    // committed, and the write commits by itself.
    if (inGroup_ && !recordOpen_) Commit();
}

void OdbcDatabase::AfterWrite() {
    // Cursors hand this number to their row cache, so a write through one of them shows in the
    // others.
    ++generation_;
    // From here on Commit refuses to split the record.
    if (recordOpen_) recordDirty_ = true;
}

void OdbcDatabase::UpdateRow(OdbcTable& t, RowLocator& at, const ColumnValues& changes) {
    BeforeWrite();
    // An UPDATE with an empty SET list would be invalid SQL. The read-only check above applies
    // even so.
    if (changes.empty()) return;
    for (const auto& [c, v] : changes) {
        // Checked before anything is sent, so that the message can name the field and the
        // transaction sees no failed statement.
        if (v.IsNull() && t.notNull[c]) {
            throw DataError(errc::kNullNotAllowed, "Das Feld '" + t.fields[c].name +
                                                       "' darf nicht leer sein / the field '" +
                                                       t.fields[c].name + "' cannot be empty");
        }
    }
    // Built from the old locator, which must stay unchanged until the statement has run.
    auto where = LocatorWhere(t, at);
    if (t.key.empty()) {
        // Without a primary key the old values name the record; they must
        // name exactly one, or the update would change the wrong ones.
        auto* s = Prepare("SELECT count(*) FROM " + t.quoted + " WHERE " + where);
        OdbcParameters p(s);
        BindLocator(s, p, t, at);
        Run(s, "Ändern / update");
        if (!OdbcOk(SQLFetch(s))) ThrowOdbc(SQL_HANDLE_STMT, s, "Ändern / update");
        auto n = CellInt(s, 1);
        SQLFreeStmt(s, SQL_CLOSE);
        if (n == 0) {
            throw DataError(errc::kNoCurrentRecord,
                            "Kein Datensatz hat mehr diese Werte; er wurde geändert oder gelöscht "
                            "/ no record has these values any more");
        }
        if (n > 1) {
            throw DataError(errc::kOdbcFailed,
                            "Die Tabelle '" + t.name + "' hat keinen Primärschlüssel, und " +
                                std::to_string(n) +
                                " Datensätze haben genau diese Werte; keiner wurde geändert / the "
                                "table has no primary key and several records hold exactly these "
                                "values; none was changed");
        }
    }
    std::string text = "UPDATE " + t.quoted + " SET ";
    for (std::size_t k = 0; k < changes.size(); ++k) {
        if (k) text += ", ";
        text += Quote(t.fields[changes[k].first].name) + " = ?";
    }
    text += " WHERE " + where;
    auto* s = Prepare(text);
    OdbcParameters p(s);
    // Binding follows the order of the placeholders in the text: first the new values of SET, then
    // the locator of WHERE.
    for (const auto& [c, v] : changes) p.Add(v, t.fields[c]);
    BindLocator(s, p, t, at);
    Run(s, "Ändern / update");
    SQLLEN changed = 0;
    SQLRowCount(s, &changed);
    if (changed != 1) {
        throw DataError(errc::kNoCurrentRecord,
                        "Der Datensatz wurde gelöscht / the record has been deleted");
    }
    AfterWrite();
    // The locator follows the new values, or the row could not be found again. With the key (a, b)
    // at (1, 7), setting b to 9 makes it (1, 9). This comes after the success check, so a failed
    // update leaves the locator as it was.
    for (const auto& [c, v] : changes) {
        if (t.key.empty()) {
            at[c] = v;
        } else {
            auto pos = std::find(t.key.begin(), t.key.end(), c);
            if (pos != t.key.end()) at[static_cast<std::size_t>(pos - t.key.begin())] = v;
        }
    }
}

// Inserts one row and returns its locator. On PostgreSQL the server reports the locator itself;
// elsewhere it is put together from the values passed in.
RowLocator OdbcDatabase::InsertRow(OdbcTable& t, const ColumnValues& values) {
    BeforeWrite();
    bool overriding = false;
    std::string names, marks;
    for (const auto& [c, v] : values) {
        // Null is allowed for an automatically numbered column: it asks for the next number.
        if (v.IsNull() && t.notNull[c] && !t.fields[c].autoNumber) {
            throw DataError(errc::kNullNotAllowed, "Das Feld '" + t.fields[c].name +
                                                       "' darf nicht leer sein / the field '" +
                                                       t.fields[c].name + "' cannot be empty");
        }
        if (v.IsNull() && t.fields[c].autoNumber) continue;  // the server numbers it
        overriding = overriding || t.alwaysIdentity[c];
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += Quote(t.fields[c].name);
        marks += "?";
    }
    std::string text = "INSERT INTO " + t.quoted;
    if (names.empty()) {
        // Reached when no values were given, or only Nulls for numbered columns; an empty list of
        // columns would not be valid.
        text += " DEFAULT VALUES";
    } else {
        text += " (" + names + ")";
        if (overriding) text += " OVERRIDING SYSTEM VALUE";
        text += " VALUES (" + marks + ")";
    }
    std::string returned;
    // RETURNING brings back what the server has really stored, generated numbers and defaults
    // included. Without a key that has to be the whole row, because the whole row is the locator.
    if (postgres_) {
        if (t.key.empty()) {
            returned = t.allColumns;
        } else {
            for (auto k : t.key)
                returned += (returned.empty() ? "" : ", ") + Quote(t.fields[k].name);
        }
        text += " RETURNING " + returned;
    }
    auto* s = Prepare(text);
    OdbcParameters p(s);
    for (const auto& [c, v] : values) {
        // The same Nulls are left out as in the list of names above, so values and placeholders
        // stay aligned.
        if (!(v.IsNull() && t.fields[c].autoNumber)) p.Add(v, t.fields[c]);
    }
    Run(s, "Anfügen / insert");
    RowLocator at;
    if (postgres_) {
        if (!OdbcOk(SQLFetch(s))) ThrowOdbc(SQL_HANDLE_STMT, s, "Anfügen / insert");
        std::size_t n = t.key.empty() ? t.fields.size() : t.key.size();
        for (std::size_t k = 0; k < n; ++k) {
            // Result column k + 1 is field k when the whole row was returned, and key part k
            // otherwise.
            auto column = t.key.empty() ? k : t.key[k];
            at.push_back(ReadOdbcCell(s, static_cast<SQLUSMALLINT>(k + 1), t.fields[column]));
        }
        SQLFreeStmt(s, SQL_CLOSE);
    } else {
        std::vector<Value> row(t.fields.size());
        for (const auto& [c, v] : values) row[c] = v;
        for (auto k : t.key) {
            // A key value that the server generated is not known here, and without it the new row
            // could not be named.
            if (row[k].IsNull()) {
                throw DataError(errc::kOdbcFailed,
                                "Der Treiber nennt den erzeugten Schlüssel nicht / the driver "
                                "does not report the generated key");
            }
        }
        at = LocatorOf(t, row);
    }
    for (const auto& [c, v] : values) {
        // Concerns only numbers given explicitly; the server's own numbers have moved the sequence
        // already.
        if (t.fields[c].autoNumber && !v.IsNull()) AdvanceSequence(t, c, v);
    }
    AfterWrite();
    return at;
}

void OdbcDatabase::AdvanceSequence(const OdbcTable& t, std::size_t column, const Value& written) {
    if (!postgres_) return;
    // The next generated number must not collide with the one just written;
    // the sequence only ever moves forward.
    auto* s = Prepare(
        "SELECT setval(q.seq, CAST(? AS bigint)) FROM (SELECT CAST(pg_get_serial_sequence(?, ?) "
        "AS regclass) AS seq) AS q WHERE q.seq IS NOT NULL AND CAST(? AS bigint) > "
        "coalesce(pg_sequence_last_value(q.seq), 0)");
    // The number is bound twice, as the new position and for the comparison. With the sequence at
    // 10, writing 25 moves it to 25, so that counting by one continues with 26, while writing 7
    // changes nothing. A sequence not used yet counts as 0.
    OdbcParameters p(s);
    p.Add(written, kIntColumn);
    p.Add(Value::Text(t.quoted), kTextColumn);
    p.Add(Value::Text(t.fields[column].name), kTextColumn);
    p.Add(written, kIntColumn);
    Run(s, "Zähler weitersetzen / advance the sequence");
    SQLFreeStmt(s, SQL_CLOSE);
}

// Opens a record, and a group around it if there is none. A record still open is kept, not undone.
void OdbcDatabase::BeginRecord() {
    if (recordOpen_) ReleaseRecord();
    // Without write access no transaction is started. recordOpen_ stays false, so releasing and
    // rolling back do nothing either.
    if (readOnly_) return;
    if (!inGroup_) {
        // With autocommit off, the driver opens a transaction with the next statement, and it
        // lasts until SQLEndTran.
        if (!OdbcOk(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
            ThrowOdbc(SQL_HANDLE_DBC, dbc_.get(), "Transaktion / transaction");
        }
        inGroup_ = true;
        groupStart_ = std::chrono::steady_clock::now();
    }
    // Marks the point that RollbackRecord returns to, leaving the group's earlier records
    // untouched.
    Direct("SAVEPOINT feldwerk_record");
    recordOpen_ = true;
    recordDirty_ = false;
}

void OdbcDatabase::ReleaseRecord() {
    if (!recordOpen_) return;
    Direct("RELEASE SAVEPOINT feldwerk_record");
    // Cleared before Commit is called below: Commit then sees no open record and does not reopen
    // one.
    recordOpen_ = false;
    tally_.Released();
    // The age is looked at only when a record is released, no timer runs. Records of a younger
    // group stay uncommitted until a later release, a write outside a record, a call of Commit or
    // the destructor.
    if (std::chrono::steady_clock::now() - groupStart_ >= kCommitInterval) Commit();
}

void OdbcDatabase::RollbackRecord() {
    if (!recordOpen_) return;
    Direct("ROLLBACK TO SAVEPOINT feldwerk_record");
    Direct("RELEASE SAVEPOINT feldwerk_record");
    recordOpen_ = false;
    // Rows cached since the record began may show values that have just been undone.
    ++generation_;
}

// Ends the group and makes its released records permanent. With a changed record open it returns
// without committing, and the group goes on.
void OdbcDatabase::Commit() {
    if (!inGroup_) return;
    bool reopen = false;
    if (recordOpen_) {
        // Half a record never reaches the server; an untouched one can be reopened.
        if (recordDirty_) return;
        Direct("RELEASE SAVEPOINT feldwerk_record");
        recordOpen_ = false;
        reopen = true;
    }
    if (!OdbcOk(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_COMMIT))) {
        try {
            // Thrown at once and caught here to get the driver's message as an object. It must be
            // read before LoseGroup rolls back, since further calls on the connection replace its
            // diagnostics.
            ThrowOdbc(SQL_HANDLE_DBC, dbc_.get(), "Speichern / commit");
        } catch (const DataError& e) {
            LoseGroup(e);
            // The caller goes on writing its record: in a group of its own.
            try {
                // A failure to reopen is swallowed, so the caller learns of the failed commit, the
                // error that cost it its records.
                if (reopen) BeginRecord();
            } catch (const DataError&) {
            }
            throw;
        }
    }
    EndGroup();
    tally_.Committed();
    // Starts a new group with its own start time and savepoint, so the caller finds its record
    // open as before.
    if (reopen) BeginRecord();
}

// Returns the connection to autocommit and clears the three flags together. The transaction must
// be ended beforehand: by the ODBC standard, switching autocommit on commits one that is still
// open.
void OdbcDatabase::EndGroup() noexcept {
    SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    inGroup_ = false;
    recordOpen_ = false;
    recordDirty_ = false;
}

void OdbcDatabase::LoseGroup(const DataError& cause) {
    // A server may keep a transaction whose commit failed: it goes, so that
    // the group's fate is known.
    SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    // Comes after the rollback for that reason; the other way round, the lost group could still be
    // saved.
    EndGroup();
    // Cursors may have cached rows of the group that no longer exist in that state.
    ++generation_;
    tally_.Lost(cause);
}

}  // namespace feldwerk::data
