// Turns a Value into the bytes a column stores, as Access stores them: the
// inverse of ValueDecoder for the column types the writer writes (numbers,
// currency, dates, decimals, GUIDs, Yes/No, text in UTF-16 or Access's
// compressed form, binary). Long values get their bytes here and their place
// from LongValueWriter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/jet/TableDef.h"
#include "data/values/Value.h"

namespace feldwerk::data::jet {

// True when the writer can store values of the column's type (Jet 4 / ACE).
bool WritableType(const ColumnDef& col);

// The stored bytes of the non-null value v in the fixed or variable (not
// long-value, not Yes/No) column col. Integer kinds of any width are taken
// for integer columns when they fit. Throws DataError 3421 when the value's
// kind does not fit the column or it is out of the type's range (a decimal
// with more digits than the column's precision or scale takes), and
// -2147217887 when a text or binary value is longer than the column allows.
std::vector<std::uint8_t> EncodeValue(const ColumnDef& col, const Value& v);

// The value of a Yes/No column: its null mask bit. Throws DataError 3421 for
// a value that is no Boolean (Null included: Yes/No is never Null).
bool EncodeBoolean(const ColumnDef& col, const Value& v);

// Text as a Jet 4 / ACE text column stores it: the compressed form (FF FE,
// then one byte per character) when compress is set, the text has more than
// two characters and every character lies in U+0001..U+00FF; UTF-16LE
// otherwise. Access stores its texts that way (it writes no mixed runs).
std::vector<std::uint8_t> EncodeText(const std::u16string& text, bool compress);

// The bytes of a memo or OLE value before they are placed (memo: UTF-16LE;
// the placement decides whether an inline memo is compressed). Throws
// DataError 3421 when the kind does not fit the column.
std::u16string MemoText(const ColumnDef& col, const Value& v);
std::vector<std::uint8_t> OleBytes(const ColumnDef& col, const Value& v);

// The 16 bytes of a GUID written as text (hex digits, with or without braces
// and hyphens) in the order of the text; nullopt when text is no GUID.
std::optional<std::array<std::uint8_t, 16>> GuidTextBytes(std::string_view text);

// The 128-bit magnitude of a run of decimal digits ('0'..'9' only) as four
// 32-bit words, most significant first; nullopt when it needs more bits.
std::optional<std::array<std::uint32_t, 4>> DecimalWords(std::string_view digits);

}  // namespace feldwerk::data::jet
