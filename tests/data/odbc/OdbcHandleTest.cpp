/*
 * Checks how ODBC failures become the numbers and messages of the data layer: first the mapping
 * from driver state and text to a number, then a real failed connection through the driver
 * manager, whose diagnostics must arrive in the exception without the password.
 */
#include "data/odbc/OdbcHandle.h"

#include <gtest/gtest.h>

#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

// State 08001 covers both a refused login and an unreachable server, so there the words of the
// message, English or German, tell the two apart. HY000 says nothing specific and gives
// kOdbcFailed.
TEST(OdbcHandleTest, DriverStatesMapOntoTheLayersNumbers) {
    struct Case {
        const char* state;
        const char* message;
        long number;
    } cases[] = {
        {"28000", "login refused", errc::kPasswordRefused},
        {"28P01", "password authentication failed for user \"kemo\"", errc::kPasswordRefused},
        {"08001", "fe_sendauth: no password supplied", errc::kPasswordRefused},
        {"08001", "FATAL:  password authentication failed for user \"kemo\"",
         errc::kPasswordRefused},
        {"08001", "FATAL:  Passwort-Authentifizierung für Benutzer »kemo« fehlgeschlagen",
         errc::kPasswordRefused},
        {"08001", "fe_sendauth: kein Passwort angegeben", errc::kPasswordRefused},
        {"08001", "could not connect to server: Connection refused", errc::kCannotOpen},
        {"IM002", "Data source name not found", errc::kCannotOpen},
        {"42P01", "relation does not exist", errc::kNoSuchTable},
        {"22001", "value too long", errc::kValueTooLong},
        {"23502", "null value violates not-null constraint", errc::kNullNotAllowed},
        {"23505", "duplicate key", errc::kDuplicateKey},
        {"22P02", "invalid input syntax", errc::kConversion},
        {"22007", "invalid datetime format", errc::kConversion},
        {"22008", "datetime field overflow", errc::kConversion},
        {"42601", "syntax error", errc::kSyntax},
        {"53100", "could not extend file: No space left on device", errc::kDiskFull},
        {"55P03", "could not obtain lock on row", errc::kLocked},
        {"HY000", "something else", errc::kOdbcFailed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OdbcErrorNumber(c.state, c.message), c.number) << c.state << " " << c.message;
}

TEST(OdbcHandleTest, AnUnknownDataSourceIsACannotOpenWithTheDriverManagersWords) {
    // Both paths lead nowhere, so that no data source configured on the machine is found. They are
    // set before this test's first handle, since unixODBC reads its configuration once per
    // process.
    setenv("ODBCSYSINI", "/nonexistent-feldwerk", 1);
    setenv("ODBCINI", "/nonexistent-feldwerk/odbc.ini", 1);
    OdbcHandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    // The version has to be declared before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    OdbcHandle dbc(SQL_HANDLE_DBC, env.get());
    std::string text = "DSN=gibtsnicht;PWD=geheim123";
    SQLRETURN rc = SQLDriverConnect(dbc.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                    SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    ASSERT_FALSE(OdbcOk(rc));
    try {
        // The password is handed over so that it can be kept out of the description.
        ThrowOdbc(SQL_HANDLE_DBC, dbc.get(), "Verbindung", "geheim123");
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kCannotOpen);
        EXPECT_NE(e.Description().find("IM002"), std::string::npos) << e.Description();
        EXPECT_EQ(e.Description().find("geheim123"), std::string::npos);
    }
}

}  // namespace
}  // namespace feldwerk::data
