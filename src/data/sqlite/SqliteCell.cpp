/*
 * Converts single cells in both directions: a sqlite3_value becomes a Value of the kind the
 * column's type calls for, and a Value becomes a statement parameter. The three readers all end in
 * AssignCell, which asks how SQLite stores the cell, then branches on the column's type; where a
 * form does not fit, the branch falls back to the stored value instead of failing. BindCell is the
 * way back and picks storage forms those branches can read. Nothing is kept between calls: cells
 * are read after a step that gave a row, and parameters are bound before the step.
 */
#include "data/sqlite/SqliteCell.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "data/values/AsciiText.h"
#include "data/values/DataError.h"
#include "data/values/DateTime.h"
#include "data/values/NumberText.h"
#include "data/values/TextMatch.h"
#include "data/values/ValueParse.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

// The cell's text as SQLite holds it; valid until the statement steps on or
// the cell is read in another form.
std::string_view ColumnView(sqlite3_value* v) {
    // The text call must come before sqlite3_value_bytes: it may convert the cell, and the byte
    // count then belongs to the converted form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // The length comes from SQLite, not from a terminator, so a text with a zero byte inside keeps
    // its full length. A null pointer gives an empty view.
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

// SQLite returns a null pointer for a blob of length zero, which becomes empty Bytes here. A
// number is turned into text first, so 12 yields the two bytes of "12".
Bytes ColumnBytes(sqlite3_value* v) {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
    auto n = static_cast<std::size_t>(sqlite3_value_bytes(v));
    return p ? Bytes(p, p + n) : Bytes();
}

// The cell exactly as stored.
Value AsStored(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return Value::Int64(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return Value::Double(sqlite3_value_double(v));
        case SQLITE_TEXT:
            return Value::Text(std::string(ColumnView(v)));
        case SQLITE_BLOB:
            return Value::Blob(ColumnBytes(v));
        default:
            return Value::Null();
    }
}

// Checks lead and continuation bytes only from the first non-ASCII byte on, so a plain ASCII text
// costs one prefix scan. An empty text is valid.
bool ValidUtf8(std::string_view t) {
    std::size_t i = AsciiPrefixLength(t);
    while (i < t.size()) {
        auto c = static_cast<unsigned char>(t[i]);
        // The top bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes;
        // 0xE2 >> 4 is 14, so three. A stray continuation byte such as 0x80 matches none and gives
        // 0.
        std::size_t n = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        // A sequence cut off by the end of the text is refused here, which also keeps t[i + k]
        // below within bounds.
        if (n == 0 || i + n > t.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(t[i + k]) >> 6) != 2) return false;
        }
        i += n;
    }
    return true;
}

// Text cells written by other programs in a single-byte code page are read as
// Latin-1 rather than passed on as broken UTF-8.
Value TextValue(std::string_view t) {
    if (ValidUtf8(t)) return Value::Text(std::string(t));
    std::string out;
    // Each input byte becomes at most two, so the buffer never grows in the loop.
    out.reserve(t.size() * 2);
    // The bytes are taken as unsigned: as a signed char, 0xE4 would be negative and pass for
    // ASCII.
    for (unsigned char c : t) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Latin-1 codes equal the Unicode code points, so two bytes suffice: 0xE4 gives 0xC0 |
            // 3 = 0xC3 and 0x80 | 0x24 = 0xA4, the UTF-8 form of ä.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return Value::Text(std::move(out));
}

// Turns a refused conversion into the unconverted value, so that one odd cell does not stop a
// whole read. Only DataError is caught; other exceptions pass through.
Value Converted(const Value& stored, int type) {
    try {
        return ConvertTo(stored, type);
    } catch (const DataError&) {
        return stored;
    }
}

Value NumericValue(sqlite3_value* v, int storage) {
    if (storage == SQLITE_INTEGER)
        return Value::Dec(*MakeDecimal(std::to_string(sqlite3_value_int64(v))));
    if (storage == SQLITE_FLOAT) {
        double d = sqlite3_value_double(v);
        // Infinity has no decimal text, so such a cell stays a Double.
        if (std::isfinite(d)) {
            // Without an exponent, which no decimal text has: 1e-06 is 0.000001.
            if (auto dec = MakeDecimal(numtext::FormatShortestFixed(d))) return Value::Dec(*dec);
        }
        return AsStored(v);
    }
    // The bytes of a blob are tried as number text as well.
    if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
        if (auto dec = MakeDecimal(ColumnView(v))) return Value::Dec(std::move(*dec));
    }
    return AsStored(v);
}

// Makes out the text of a cell in a text column.
void AssignTextCell(sqlite3_value* v, int storage, Value& out) {
    // The blob is read through sqlite3_value_blob, not ColumnView: a conversion to text could
    // change the type that AsStored asks for when the bytes are not UTF-8.
    if (storage == SQLITE_BLOB) {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        const std::string_view t =
            p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)))
              : std::string_view();
        if (ValidUtf8(t)) {
            out.AssignText(t);
        } else {
            out = AsStored(v);
        }
        return;
    }
    const std::string_view t = ColumnView(v);
    if (ValidUtf8(t)) {
        out.AssignText(t);
    } else {
        out = TextValue(t);
    }
}

// Makes out the value of cell v in the natural kind of the column's type.
// Each kind is assigned where it is made, so that a cell read over a value of
// its own kind is a plain store and a text keeps its buffer.
void AssignCell(sqlite3_value* v, const FieldInfo& column, Value& out) {
    // The storage class is taken before any accessor runs, because SQLite leaves a value's type
    // undefined once it has been converted.
    const int storage = sqlite3_value_type(v);
    // Null is settled for all column types here, so the branches below need not consider it.
    if (storage == SQLITE_NULL) {
        out = Value::Null();
        return;
    }
    const int type = column.type;
    switch (type) {
        case adtype::kLongVarBinary:
        case adtype::kVarBinary:
            out = Value::Blob(ColumnBytes(v));
            return;
        case adtype::kBoolean:
            if (storage == SQLITE_INTEGER) {
                out = Value::Boolean(sqlite3_value_int64(v) != 0);
            } else if (storage == SQLITE_FLOAT) {
                out = Value::Boolean(sqlite3_value_double(v) != 0.0);
            } else {
                out = Converted(AsStored(v), type);
            }
            return;
        case adtype::kInteger:
            if (storage == SQLITE_INTEGER) {
                const auto n = sqlite3_value_int64(v);
                // Values beyond 32 bits stay as they are: the file holds them.
                if (n >= std::numeric_limits<std::int32_t>::min() &&
                    n <= std::numeric_limits<std::int32_t>::max()) {
                    out = Value::Int32(static_cast<std::int32_t>(n));
                } else {
                    out = Value::Int64(n);
                }
            } else {
                out = Converted(AsStored(v), type);
            }
            return;
        case adtype::kCurrency:
            if (storage == SQLITE_INTEGER) {
                const auto n = sqlite3_value_int64(v);
                // Currency counts ten-thousandths: 5 becomes 50000. The largest whole amount taken
                // is 922337203685476, whose product still fits 64 bits; a larger one comes back as
                // Int64.
                if (std::abs(n) < std::numeric_limits<std::int64_t>::max() / 10000) {
                    out = Value::Money(Currency{n * 10000});
                } else {
                    out = AsStored(v);
                }
            } else if (storage == SQLITE_FLOAT) {
                const double d = sqlite3_value_double(v);
                // 9.2e14 times 10000 is 9.2e18, just under the 64-bit limit of about 9.22e18.
                // Larger or non-finite amounts stay Double.
                if (std::isfinite(d) && std::abs(d) < 9.2e14) {
                    out = Value::Money(CurrencyFromDouble(d));
                } else {
                    out = AsStored(v);
                }
            } else if (storage == SQLITE_TEXT) {
                // The text becomes a Decimal first, so the amount is converted from its decimal
                // digits and not from a rounded double.
                if (auto dec = MakeDecimal(ColumnView(v))) {
                    out = Converted(Value::Dec(std::move(*dec)), type);
                } else {
                    out = AsStored(v);
                }
            } else {
                out = AsStored(v);
            }
            return;
        case adtype::kNumeric:
            out = NumericValue(v, storage);
            return;
        case adtype::kDBTimeStamp:
            if (storage == SQLITE_TEXT) {
                const std::string_view text = ColumnView(v);
                // ISO text is tried first; other spellings go to the general conversion, and a
                // text that refuses too is returned as it is.
                if (const auto d = ParseIsoDate(text)) {
                    out = Value::When(*d);
                } else {
                    out = Converted(Value::Text(std::string(text)), type);
                }
            } else if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
                // A number in a date column is read as a Julian day. sqlite3_value_double widens
                // an integer cell, so one call serves both storage classes.
                out = Value::When(DateFromJulianDay(sqlite3_value_double(v)));
            } else {
                out = AsStored(v);
            }
            return;
        case adtype::kGuid:
            // Only text is tried as a GUID; a cell of 16 raw bytes, for example, comes back as
            // Bytes.
            if (storage == SQLITE_TEXT) {
                if (auto g = MakeGuid(ColumnView(v))) {
                    out = Value::Id(std::move(*g));
                    return;
                }
            }
            out = AsStored(v);
            return;
        default:
            if (IsTextType(type)) {
                AssignTextCell(v, storage, out);
            } else {
                out = Converted(AsStored(v), type);
            }
            return;
    }
}

}  // namespace

Value ReadCell(sqlite3_stmt* s, int i, const FieldInfo& column) {
    // The cell is looked up once; a statement is only ever used by one thread.
    Value out;
    AssignCell(sqlite3_column_value(s, i), column, out);
    return out;
}

void ReadCellInto(sqlite3_stmt* s, int i, const FieldInfo& column, Value& out) {
    AssignCell(sqlite3_column_value(s, i), column, out);
}

// SqliteDatabase::Hash builds its keys from these values, while Reindex uses rows read through
// ReadCellInto. Both must share AssignCell, or the same cell could hash to two different keys.
void ReadValueInto(sqlite3_value* v, const FieldInfo& column, Value& out) {
    AssignCell(v, column, out);
}

// Parameters count from 1, unlike the result columns of ReadCell, which count from 0. The kind of
// the value alone picks the storage form; the column matters only for the length limit on texts.
void BindCell(sqlite3_stmt* s, int i, const Value& v, const FieldInfo& column) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The date case passes a temporary
    // string that is gone before the statement is stepped.
    auto bindText = [&](const std::string& t) {
        sqlite3_bind_text64(s, i, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    };
    switch (v.kind()) {
        case Value::Kind::Null:
            sqlite3_bind_null(s, i);
            return;
        case Value::Kind::Boolean:
            sqlite3_bind_int64(s, i, v.AsBool() ? 1 : 0);
            return;
        case Value::Kind::Byte:
        case Value::Kind::Int16:
        case Value::Kind::Int32:
        case Value::Kind::Int64:
            sqlite3_bind_int64(s, i, v.IntegerValue());
            return;
        case Value::Kind::Single:
            sqlite3_bind_double(s, i, static_cast<double>(v.AsSingle()));
            return;
        case Value::Kind::Double:
            sqlite3_bind_double(s, i, v.AsDouble());
            return;
        case Value::Kind::Currency:
            // A column with NUMERIC affinity stores the real 5.0 as the integer 5, which is why
            // AssignCell reads currency from both forms.
            sqlite3_bind_double(s, i, CurrencyToDouble(v.AsCurrency()));
            return;
        case Value::Kind::Decimal: {
            // Stored as SQLite's NUMERIC affinity stores the number's text: a
            // whole number within 64 bits as an integer, any other as the
            // nearest real (rounded once here, where SQLite's own reading of
            // the text may miss the last digit). Other programs read a number.
            const auto& text = v.AsDecimal().text;
            const char* end = text.data() + text.size();
            std::int64_t n = 0;
            // Both tests are needed: for "12.5" from_chars succeeds with 12 but stops at the
            // point, so the text goes on to the real branch. A whole number beyond 64 bits fails
            // with a range error and goes there too.
            if (const auto r = std::from_chars(text.data(), end, n);
                r.ec == std::errc() && r.ptr == end) {
                sqlite3_bind_int64(s, i, n);
                return;
            }
            double d = 0;
            if (const auto r = std::from_chars(text.data(), end, d);
                r.ec == std::errc() && r.ptr == end) {
                sqlite3_bind_double(s, i, d);
                return;
            }
            // Beyond the reals: the column's affinity decides, as for any text.
            bindText(text);
            return;
        }
        case Value::Kind::Date:
            bindText(FormatIsoDate(v.AsDate()));
            return;
        case Value::Kind::Guid:
            bindText(v.AsGuid().text);
            return;
        case Value::Kind::Text: {
            const auto& t = v.AsText();
            // A definedSize of 0 or less means no limit, and testing that first keeps a negative
            // size from becoming a huge unsigned one. A text of exactly definedSize characters is
            // still accepted.
            if (column.definedSize > 0 && IsTextType(column.type) &&
                CharCount(t) > static_cast<std::size_t>(column.definedSize)) {
                throw DataError(errc::kValueTooLong,
                                "Der Wert ist zu lang für das Feld '" + column.name +
                                    "' (höchstens " + std::to_string(column.definedSize) +
                                    " Zeichen) / the value is too long for the field");
            }
            bindText(t);
            return;
        }
        case Value::Kind::Bytes: {
            const auto& b = v.AsBytes();
            sqlite3_bind_blob64(s, i, b.data(), b.size(), SQLITE_TRANSIENT);
            return;
        }
    }
}

}  // namespace feldwerk::data
