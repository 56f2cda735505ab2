// Owned ODBC handles (environment, connection, statement) and the reading of
// a handle's diagnostics into the data layer's error numbers.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <utility>

namespace feldwerk::data {

// One ODBC handle, freed with SQLFreeHandle when the object goes (a
// connection handle is disconnected first when it is connected).
class OdbcHandle {
  public:
    OdbcHandle() = default;
    // Allocates a handle of the type below parent. Throws DataError 3051 when
    // the driver manager refuses.
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
    ~OdbcHandle();
    OdbcHandle(OdbcHandle&& other) noexcept
        : type_(other.type_),
          handle_(std::exchange(other.handle_, SQLHANDLE{})),
          connected_(std::exchange(other.connected_, false)) {}
    OdbcHandle& operator=(OdbcHandle&& other) noexcept;
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    SQLHANDLE get() const noexcept { return handle_; }
    SQLSMALLINT type() const noexcept { return type_; }
    // A connection handle after a successful SQLDriverConnect: disconnect on free.
    void MarkConnected() noexcept { connected_ = true; }

  private:
    void Free() noexcept;
    SQLSMALLINT type_ = SQL_HANDLE_STMT;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
    bool connected_ = false;
};

struct OdbcDiagnostic {
    std::string sqlState;  // five characters, "" when the handle holds none
    std::string message;   // every record's message, joined by "; "
};

// The diagnostics of a handle after a failed call.
OdbcDiagnostic ReadDiagnostic(SQLSMALLINT type, SQLHANDLE handle);

// The data layer's error number for a driver's SQLSTATE and message:
// refused logins -2147467259, 42P01/42S02 3078, 22001 -2147217887, 23502
// 3315, 23505/23000 3022, 22P02/22007/22008/22018 3421, 42601/42000
// -2147217900; connection failures 3051; others -2147467259's neighbour
// 3146 (an ODBC call failed).
long OdbcErrorNumber(std::string_view sqlState, std::string_view message);

// Throws DataError for the failed call on handle: the number by
// OdbcErrorNumber, the description what + the driver's message with every
// occurrence of secret (when not empty) blanked out.
[[noreturn]] void ThrowOdbc(SQLSMALLINT type, SQLHANDLE handle, const std::string& what,
                            std::string_view secret = {});

// True for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO.
inline bool OdbcOk(SQLRETURN rc) noexcept {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

}  // namespace feldwerk::data
