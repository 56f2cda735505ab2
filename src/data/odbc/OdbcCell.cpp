/*
 * Translates in both directions between the typed values of the data layer and ODBC, steered by
 * the ADO type of a column. For writing, a value is copied into storage owned by the parameter
 * object, and the driver gets the address of that copy, so the object has to stay alive until the
 * statement has been executed. For reading, a cell is fetched in a C type chosen from the column
 * type, and then narrowed or parsed. Driver errors end in ThrowOdbc, while Null travels as an
 * indicator value and not as an error.
 */
#include "data/odbc/OdbcCell.h"

#include <algorithm>
#include <cstring>

#include "data/odbc/OdbcHandle.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/Utf16.h"
#include "data/values/ValueParse.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

// Gives the SQL type announced to the driver for a column. Both tiny types widen to SMALLINT,
// which holds 0 to 255 as well as the signed range, and types not listed travel as wide text.
SQLSMALLINT SqlTypeFor(int adoType) {
    switch (adoType) {
        case adtype::kBoolean:
            return SQL_BIT;
        case adtype::kUnsignedTinyInt:
        case adtype::kTinyInt:
        case adtype::kSmallInt:
            return SQL_SMALLINT;
        case adtype::kInteger:
            return SQL_INTEGER;
        case adtype::kBigInt:
            return SQL_BIGINT;
        case adtype::kSingle:
            return SQL_REAL;
        case adtype::kDouble:
            return SQL_DOUBLE;
        case adtype::kCurrency:
        case adtype::kNumeric:
            return SQL_NUMERIC;
        case adtype::kDBTimeStamp:
            return SQL_TYPE_TIMESTAMP;
        case adtype::kGuid:
            return SQL_GUID;
        case adtype::kLongVarChar:
        case adtype::kLongVarWChar:
            return SQL_WLONGVARCHAR;
        case adtype::kVarBinary:
            return SQL_VARBINARY;
        case adtype::kLongVarBinary:
            return SQL_LONGVARBINARY;
        default:
            return SQL_WVARCHAR;
    }
}

// Reads a variable-length cell in pieces; false when it is Null.
template <class Unit>
bool ReadPieces(SQLHSTMT s, SQLUSMALLINT i, SQLSMALLINT cType, std::basic_string<Unit>& out) {
    // Cleared first because the loop below appends; a caller's old content would otherwise stay in
    // front of the cell's.
    out.clear();
    std::vector<Unit> buffer(4096);
    for (;;) {
        SQLLEN indicator = 0;
        // Repeated calls for the same column continue where the last one stopped. The buffer size
        // is given in bytes, so 4096 UTF-16 units are announced as 8192.
        SQLRETURN rc = SQLGetData(s, i, cType, buffer.data(),
                                  static_cast<SQLLEN>(buffer.size() * sizeof(Unit)), &indicator);
        if (rc == SQL_NO_DATA) return true;
        if (!OdbcOk(rc)) ThrowOdbc(SQL_HANDLE_STMT, s, "Lesen / read");
        if (indicator == SQL_NULL_DATA) return false;
        // For character data the driver ends each piece with a terminator, which takes one unit of
        // the buffer; binary data has none. A full text piece therefore brings 4095 units, a full
        // binary piece 4096 bytes.
        std::size_t room = buffer.size() - (cType == SQL_C_BINARY ? 0 : 1);
        // The indicator tells the bytes that were left before this call, not those delivered, so
        // it is capped at the room. With 10000 UTF-16 units left it says 20000 and 4095 are taken;
        // on the last piece it is the smaller number and gives the exact rest.
        std::size_t got = indicator == SQL_NO_TOTAL || indicator < 0
                              ? room
                              : std::min(room, static_cast<std::size_t>(indicator) / sizeof(Unit));
        out.append(buffer.data(), got);
        // Plain success means the cell is finished; success with information means it was cut, and
        // the loop fetches the next piece.
        if (rc == SQL_SUCCESS) return true;
    }
}

// Texts are fetched as UTF-16, whatever the column's own type, and handed on as UTF-8. A Null cell
// gives an empty string too, so callers must look at isNull to tell the two apart.
std::string ReadText(SQLHSTMT s, SQLUSMALLINT i, bool& isNull) {
    std::u16string wide;
    isNull = !ReadPieces<char16_t>(s, i, SQL_C_WCHAR, wide);
    return Utf16ToUtf8(wide);
}

// Reads a cell of fixed size in one call. The result is false for Null, in which case the content
// of out means nothing.
template <class T>
bool ReadFixed(SQLHSTMT s, SQLUSMALLINT i, SQLSMALLINT cType, T& out) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(s, i, cType, &out, sizeof(out), &indicator);
    if (!OdbcOk(rc)) ThrowOdbc(SQL_HANDLE_STMT, s, "Lesen / read");
    return indicator != SQL_NULL_DATA;
}

}  // namespace

void OdbcParameters::Add(const Value& v, const FieldInfo& column) {
    // Parameters are numbered from 1 in the order of the calls. The number has to be taken before
    // the indicator is added below, because it is derived from their count.
    auto number = static_cast<SQLUSMALLINT>(indicators_.size() + 1);
    SQLSMALLINT sqlType = SqlTypeFor(column.type);
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    void* data = nullptr;
    SQLLEN length = 0;
    // The driver keeps the address of this indicator until execution. A deque does not move its
    // elements when it grows at the end, so earlier addresses stay valid; the same holds for the
    // value buffers.
    SQLLEN& indicator = indicators_.emplace_back(0);
    // Takes the address after the string has reached its final place, since a short string keeps
    // its characters inside the object itself. The size is at least 1 because drivers may refuse a
    // column size of 0.
    auto asText = [&](std::string text) {
        auto& t = texts_.emplace_back(std::move(text));
        data = t.data();
        length = static_cast<SQLLEN>(t.size());
        indicator = length;
        size = std::max<SQLULEN>(t.size(), 1);
    };
    switch (v.kind()) {
        case Value::Kind::Null:
            // No buffer is needed for Null: the indicator alone says so, and data stays a null
            // pointer.
            indicator = SQL_NULL_DATA;
            size = 1;
            break;
        case Value::Kind::Boolean:
            cType = SQL_C_BIT;
            data = &bits_.emplace_back(v.AsBool() ? 1 : 0);
            size = 1;
            break;
        case Value::Kind::Byte:
        case Value::Kind::Int16:
        case Value::Kind::Int32:
        case Value::Kind::Int64:
            cType = SQL_C_SBIGINT;
            data = &integers_.emplace_back(v.IntegerValue());
            // The largest 64-bit integer, 9223372036854775807, has 19 digits.
            size = 19;
            break;
        case Value::Kind::Single:
        case Value::Kind::Double:
            cType = SQL_C_DOUBLE;
            data = &doubles_.emplace_back(v.kind() == Value::Kind::Single ? v.AsSingle()
                                                                          : v.AsDouble());
            size = 15;
            break;
        case Value::Kind::Currency:
        case Value::Kind::Decimal: {
            auto text = SqlNumberText(v);
            auto dot = text.find('.');
            // The scale is the number of characters behind the point: "12.50" gives 2, "12" gives
            // 0. It must be computed before the text is moved away in the next step.
            digits = dot == std::string::npos ? 0 : static_cast<SQLSMALLINT>(text.size() - dot - 1);
            asText(std::move(text));
            size = std::max<SQLULEN>(size, 1);
            break;
        }
        case Value::Kind::Date: {
            auto c = CivilFromDateInMilliseconds(v.AsDate());
            SQL_TIMESTAMP_STRUCT ts{};
            ts.year = static_cast<SQLSMALLINT>(c.year);
            ts.month = static_cast<SQLUSMALLINT>(c.month);
            ts.day = static_cast<SQLUSMALLINT>(c.day);
            ts.hour = static_cast<SQLUSMALLINT>(c.hour);
            ts.minute = static_cast<SQLUSMALLINT>(c.minute);
            ts.second = static_cast<SQLUSMALLINT>(c.second);
            ts.fraction = static_cast<SQLUINTEGER>(c.millisecond) * 1000000;  // nanoseconds
            cType = SQL_C_TYPE_TIMESTAMP;
            data = &stamps_.emplace_back(ts);
            size = 23;  // "YYYY-MM-DD HH:MM:SS.SSS"
            digits = 3;
            break;
        }
        case Value::Kind::Guid: {
            const auto& g = v.AsGuid().text;
            // Cuts off the first and the last character, the braces of a GUID in its usual
            // 38-character spelling, which leaves 36 characters.
            asText(g.size() > 2 ? g.substr(1, g.size() - 2) : g);
            break;
        }
        case Value::Kind::Text: {
            auto& w = wides_.emplace_back(Utf8ToUtf16(v.AsText()));
            cType = SQL_C_WCHAR;
            data = w.data();
            // Length and indicator count bytes while size counts characters: "abc" gives 6, 6 and
            // 3.
            length = static_cast<SQLLEN>(w.size() * sizeof(char16_t));
            indicator = length;
            size = std::max<SQLULEN>(w.size(), 1);
            // A text meant for a column of another type is announced as text, so that the driver
            // is not asked to take it for a number or a date.
            if (!IsTextType(column.type)) sqlType = SQL_WVARCHAR;
            break;
        }
        case Value::Kind::Bytes: {
            auto& b = bytes_.emplace_back(v.AsBytes().begin(), v.AsBytes().end());
            // An empty vector may have no storage and return a null pointer. The reserve gives it
            // an address, with the length still 0.
            if (b.empty()) b.reserve(1);
            cType = SQL_C_BINARY;
            data = b.data();
            length = static_cast<SQLLEN>(b.size());
            indicator = length;
            size = std::max<SQLULEN>(b.size(), 1);
            break;
        }
    }
    SQLRETURN rc = SQLBindParameter(statement_, number, SQL_PARAM_INPUT, cType, sqlType, size,
                                    digits, data, length, &indicator);
    if (!OdbcOk(rc)) ThrowOdbc(SQL_HANDLE_STMT, statement_, "Parameter / parameter");
}

Value ReadOdbcCell(SQLHSTMT s, SQLUSMALLINT i, const FieldInfo& column) {
    switch (column.type) {
        // Booleans are read as text because drivers differ in how they report them.
        case adtype::kBoolean: {
            bool isNull = false;
            auto text = ReadText(s, i, isNull);
            if (isNull) return Value::Null();
            // Drivers that report booleans as texts give "1", "t" or "true".
            return Value::Boolean(text == "1" || text == "-1" || text == "t" || text == "true" ||
                                  text == "TRUE" || text == "T");
        }
        case adtype::kUnsignedTinyInt:
        case adtype::kTinyInt:
        case adtype::kSmallInt:
        case adtype::kInteger:
        case adtype::kBigInt: {
            // Integers are fetched with 64 bits and narrowed afterwards, so a value too large for
            // its declared type is kept in a wider kind: 40000 in a SMALLINT column comes back as
            // Int32, 3000000000 in an INTEGER column as Int64.
            SQLBIGINT n = 0;
            if (!ReadFixed(s, i, SQL_C_SBIGINT, n)) return Value::Null();
            if (column.type == adtype::kBigInt) return Value::Int64(n);
            if (column.type == adtype::kSmallInt && n >= -32768 && n <= 32767)
                return Value::Int16(static_cast<std::int16_t>(n));
            if (column.type == adtype::kUnsignedTinyInt && n >= 0 && n <= 255)
                return Value::Byte(static_cast<std::uint8_t>(n));
            if (n >= INT32_MIN && n <= INT32_MAX) return Value::Int32(static_cast<std::int32_t>(n));
            return Value::Int64(n);
        }
        case adtype::kSingle: {
            float f = 0;
            if (!ReadFixed(s, i, SQL_C_FLOAT, f)) return Value::Null();
            return Value::Single(f);
        }
        case adtype::kDouble: {
            double d = 0;
            if (!ReadFixed(s, i, SQL_C_DOUBLE, d)) return Value::Null();
            return Value::Double(d);
        }
        case adtype::kDBTimeStamp: {
            // The fraction counts nanoseconds, and adding half a millisecond before the division
            // rounds it: 123500000 becomes 124. The cap at 999 keeps 999600000 from becoming 1000,
            // which would need a carry into the seconds.
            SQL_TIMESTAMP_STRUCT ts{};
            if (!ReadFixed(s, i, SQL_C_TYPE_TIMESTAMP, ts)) return Value::Null();
            // Kept to the millisecond, the precision a date is stored with;
            // finer digits of the server round to it.
            const int millis =
                std::min<int>(static_cast<int>((ts.fraction + 500000) / 1000000), 999);
            auto d =
                DateFromCivil({ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, millis});
            if (!d) {
                throw DataError(errc::kConversion,
                                "Das Datum in '" + column.name +
                                    "' liegt außerhalb der Jahre 100 bis 9999 / date out of range");
            }
            return Value::When(*d);
        }
        case adtype::kVarBinary:
        case adtype::kLongVarBinary: {
            std::basic_string<unsigned char> raw;
            if (!ReadPieces<unsigned char>(s, i, SQL_C_BINARY, raw)) return Value::Null();
            return Value::Blob(Bytes(raw.begin(), raw.end()));
        }
        default:
            break;
    }
    bool isNull = false;
    auto text = ReadText(s, i, isNull);
    if (isNull) return Value::Null();
    // Exact numbers come as text, so no digits are lost on a detour through a double. A text that
    // gives no decimal is returned as Text below; the same goes for GUIDs.
    if (column.type == adtype::kNumeric || column.type == adtype::kCurrency) {
        if (auto d = MakeDecimal(text)) return Value::Dec(*d);
    }
    if (column.type == adtype::kGuid) {
        if (auto g = MakeGuid(text)) return Value::Id(*g);
    }
    return Value::Text(std::move(text));
}

}  // namespace feldwerk::data
