// Turns the stored bytes of a column into a Value: numbers, currency, dates
// (OLE days), decimals (exact text), GUIDs (braced upper-case text), text
// (UTF-16, the compressed form of Jet 4, or the code page of Jet 3), and long
// values read in full.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "data/jet/RowView.h"
#include "data/jet/TableDef.h"
#include "data/values/Value.h"

namespace feldwerk::data::jet {

class PageFile;

// The value of field in column col of the table whose definition is on page
// owner. Throws FormatError when the bytes do not fit the column's type or a
// long value cannot be read in full.
Value DecodeValue(const PageFile& file, std::uint32_t owner, const ColumnDef& col,
                  const Field& field);

// Text bytes of a Jet 4/ACE column: UTF-16LE, or the compressed form that
// starts with FF FE and toggles between one-byte and two-byte characters at
// each 0x00.
std::string DecodeJet4Text(std::span<const std::uint8_t> bytes);

// The braced text form of a GUID's 16 stored bytes (the first three groups
// little-endian).
std::string GuidText(std::span<const std::uint8_t> bytes);

// The canonical text of a decimal: a sign byte (non-zero: negative), then a
// 128-bit magnitude stored as four little-endian 32-bit words, most
// significant word first; scale digits after the point.
std::string DecimalText(std::span<const std::uint8_t> bytes17, std::uint8_t scale);

}  // namespace feldwerk::data::jet
