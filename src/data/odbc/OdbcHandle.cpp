/*
 * Owns ODBC handles and turns a failed call into a DataError. A handle is allocated in the
 * constructor, passed on only by moving, and released through Free, which the destructor and move
 * assignment share. On failure ThrowOdbc reads the diagnostics while the handle is still alive,
 * lets OdbcErrorNumber choose the number from the SQLSTATE and, for some connection failures, from
 * the message, and throws both together.
 */
#include "data/odbc/OdbcHandle.h"

#include <array>

#include "data/values/DataError.h"
#include "data/values/TextMatch.h"

namespace feldwerk::data {
namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The PostgreSQL driver reports a refused login as a failed connection
// (08001); only its message, in the server's language, tells the reason.
bool SaysLoginRefused(std::string_view message) {
    // The message is folded before the search, so the phrases below must be written in lower case
    // to match.
    auto folded = CaseFold(message);
    static constexpr std::array<std::string_view, 8> kPhrases = {
        "password authentication failed", "no password supplied",       "fe_sendauth: no password",
        "password is required",           "passwort-authentifizierung", "kein passwort angegeben",
        "authentifizierung für benutzer", "passwort wird benötigt",
    };
    for (auto p : kPhrases) {
        if (Contains(folded, p)) return true;
    }
    return false;
}

}  // namespace

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
    if (!OdbcOk(rc)) {
        // A constructor that throws runs no destructor, so nothing would release a handle here;
        // the member is only left in its empty state.
        handle_ = SQL_NULL_HANDLE;
        throw DataError(errc::kCannotOpen,
                        "Der ODBC-Treibermanager gibt keinen Handle her / the ODBC driver manager "
                        "refused a handle");
    }
}

OdbcHandle::~OdbcHandle() {
    Free();
}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
    // Without this test a self-assignment would free the very handle it is meant to keep.
    if (this != &other) {
        Free();
        type_ = other.type_;
        handle_ = std::exchange(other.handle_, SQLHANDLE{});
        connected_ = std::exchange(other.connected_, false);
    }
    return *this;
}

void OdbcHandle::Free() noexcept {
    if (handle_ == SQL_NULL_HANDLE) return;
    // A connection that is still open cannot be freed; SQLFreeHandle would fail and leave it
    // allocated.
    if (type_ == SQL_HANDLE_DBC && connected_) SQLDisconnect(handle_);
    SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
    connected_ = false;
}

OdbcDiagnostic ReadDiagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    OdbcDiagnostic d;
    for (SQLSMALLINT record = 1;; ++record) {
        std::array<SQLCHAR, 6> state{};
        SQLINTEGER native = 0;
        std::array<SQLCHAR, 1024> text{};
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(type, handle, record, state.data(), &native, text.data(),
                                     static_cast<SQLSMALLINT>(text.size()), &length);
        // A message longer than the buffer comes back as SQL_SUCCESS_WITH_INFO, so it is kept in
        // its shortened form. The loop ends when no further record exists.
        if (!OdbcOk(rc)) break;
        // The first record's state decides the error number; later records add only their
        // messages.
        if (d.sqlState.empty()) d.sqlState = reinterpret_cast<const char*>(state.data());
        if (!d.message.empty()) d.message += "; ";
        d.message += reinterpret_cast<const char*>(text.data());
    }
    return d;
}

long OdbcErrorNumber(std::string_view s, std::string_view message) {
    if (s == "28000" || s == "28P01") return errc::kPasswordRefused;
    // Must come before the general "08" test below, which would report a refused login as a data
    // source that cannot be opened.
    if ((s == "08001" || s == "08004") && SaysLoginRefused(message)) return errc::kPasswordRefused;
    if (s == "42P01" || s == "42S02") return errc::kNoSuchTable;
    if (s == "22001") return errc::kValueTooLong;
    if (s == "23502") return errc::kNullNotAllowed;
    if (s == "23505") return errc::kDuplicateKey;
    if (s == "22P02" || s == "22007" || s == "22008" || s == "22018" || s == "22003")
        return errc::kConversion;
    if (s == "42601" || s == "42000") return errc::kSyntax;
    if (s.starts_with("08") || s == "IM002" || s == "IM003") return errc::kCannotOpen;
    if (s == "25006") return errc::kReadOnly;
    if (s == "53100") return errc::kDiskFull;
    if (s == "55P03") return errc::kLocked;
    return errc::kOdbcFailed;
}

void ThrowOdbc(SQLSMALLINT type, SQLHANDLE handle, const std::string& what,
               std::string_view secret) {
    auto d = ReadDiagnostic(type, handle);
    std::string message =
        d.message.empty() ? "(keine Meldung des Treibers / no driver message)" : d.message;
    if (!secret.empty()) {
        // The search goes on behind the three stars just written. A secret of "*" would otherwise
        // be found in its own replacement forever.
        for (auto p = message.find(secret); p != std::string::npos;
             p = message.find(secret, p + 3)) {
            message.replace(p, secret.size(), "***");
        }
    }
    throw DataError(OdbcErrorNumber(d.sqlState, message),
                    what + ": " + message + (d.sqlState.empty() ? "" : " [" + d.sqlState + "]"));
}

}  // namespace feldwerk::data
