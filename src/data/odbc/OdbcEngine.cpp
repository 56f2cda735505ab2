/*
 * Turns an "odbc:" database text and an optional password into a live connection, and lists the
 * data sources of the driver manager. Opening runs in a fixed order: environment, connection
 * handle, attributes, connection text, connect, and only then the hand-over of both handles to
 * OdbcDatabase. A failure on the way throws DataError, and the handles free themselves, the
 * connection before its environment.
 */
#include "data/odbc/OdbcEngine.h"

#include "data/odbc/OdbcDatabase.h"
#include "data/odbc/OdbcHandle.h"
#include "data/values/ConnectionString.h"
#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

constexpr std::string_view kPrefix = "odbc:";
constexpr SQLULEN kLoginTimeoutSeconds = 15;

}  // namespace

// With a password "a}b", "odbc:DSN=x" becomes "DSN=x;PWD={a}}b}". With an empty one only the
// prefix goes, and a PWD already in the text stays.
std::string OdbcConnectText(std::string_view databaseText, std::string_view password) {
    std::string text(databaseText.starts_with(kPrefix) ? databaseText.substr(kPrefix.size())
                                                       : databaseText);
    if (password.empty()) return text;
    // Drops a PWD the text already has, so that the appended one is the only one. The prefix is
    // put back for the call and cut off again.
    text = OdbcTextWithoutPassword(std::string(kPrefix) + text).substr(kPrefix.size());
    if (!text.empty() && text.back() != ';') text += ';';
    // Braces keep a ";" or "}" inside the password from ending the value early.
    std::string braced = "{";
    for (char c : password) {
        braced += c;
        if (c == '}') braced += '}';
    }
    return text + "PWD=" + braced + "}";
}

std::vector<std::string> OdbcDataSourceNames() {
    std::vector<std::string> names;
    try {
        OdbcHandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
        SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                      0);
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
        SQLCHAR description[512];
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        // A description too long for its buffer still counts as success, so its data source is not
        // lost.
        while (SQL_SUCCEEDED(SQLDataSources(env.get(), direction, name, sizeof name, &nameLength,
                                            description, sizeof description, &descriptionLength))) {
            direction = SQL_FETCH_NEXT;
            std::string n(reinterpret_cast<const char*>(name));
            // unixODBC lists every section of the file, the engine section too.
            if (n == "KEMO-Access" || n.starts_with("KEMO-Access\\")) continue;
            names.push_back(std::move(n));
        }
    } catch (const DataError&) {
        // No driver manager environment: no data sources.
    }
    return names;
}

std::unique_ptr<EngineConnection> OpenOdbcDatabase(const OpenRequest& request) {
    OdbcHandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    // The version must be set before a connection handle can be allocated below the environment.
    SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    OdbcHandle dbc(SQL_HANDLE_DBC, env.get());
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    if (!request.readWrite) {
        // Drivers may take this mode as a mere hint; the flag passed to OdbcDatabase below is what
        // WriteRefusal goes by.
        SQLSetConnectAttr(dbc.get(), SQL_ATTR_ACCESS_MODE,
                          reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    }
    std::string text = OdbcConnectText(request.database, request.password);
    // A password inside the odbc text is as secret as the one passed.
    std::string secret = request.password.empty()
                             ? ParseConnectionString(request.database.substr(std::min(
                                                         request.database.size(), kPrefix.size())))
                                   .pwd
                             : request.password;
    SQLRETURN rc = SQLDriverConnect(dbc.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                    static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT);
    // The text holds the password: it does not outlive the call.
    std::fill(text.begin(), text.end(), '\0');
    if (!OdbcOk(rc)) {
        ThrowOdbc(SQL_HANDLE_DBC, dbc.get(),
                  "Verbindung zu '" + OdbcTextWithoutPassword(request.database) + "' / connection",
                  secret);
    }
    // Marked before the move, which carries the flag along, so that the final owner disconnects
    // before freeing.
    dbc.MarkConnected();
    return std::make_unique<OdbcDatabase>(std::move(env), std::move(dbc), !request.readWrite);
}

}  // namespace feldwerk::data
