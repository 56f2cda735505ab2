// Values decoded from the bytes an Access file stores, for the types libmdb
// reads wrongly or not at all: decimals (exactly), the wrapped results of
// calculated columns, the extended date/time of Access 2019 and Jet 3 texts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "data/values/Value.h"

namespace feldwerk::data {

// The column type code of the extended date/time (Access 2019 and later).
inline constexpr int kJetExtendedDateTime = 0x14;

// A decimal column's 17 stored bytes: a sign byte (0x80 negative), then a
// 128-bit whole number as four 32-bit little-endian words, the most
// significant first; scale digits of it are the fraction. nullopt when the
// bytes are too few or the scale exceeds 28.
std::optional<Decimal> StoredDecimal(std::span<const std::uint8_t> stored, int scale);

// The result bytes of a calculated column's value: Access wraps them in a
// 16-byte header and a 32-bit length, with 3 bytes after them. nullopt when
// the value is shorter than its wrapping or its length runs past its end.
std::optional<std::span<const std::uint8_t>> CalculatedResult(std::span<const std::uint8_t> stored);

// A calculated decimal result: its own length, scale and sign, then up to 16
// bytes of the whole number in Access's order for calculated results.
// nullopt when the bytes do not form one.
std::optional<Decimal> CalculatedDecimal(std::span<const std::uint8_t> result);

// An extended date/time: 42 ASCII bytes "DDDDDDDDDDDDDDDDDDD:TTTTTTTTTTTTTTTTTTT:"
// and a precision digit, the days since 1.1.0001 and the time of day in
// 100-nanosecond units. Returns the OLE date rounded to the millisecond; nullopt
// when the bytes are not such a value.
std::optional<Date> StoredExtendedDate(std::span<const std::uint8_t> stored);

// Bytes of a Jet 3 text in Windows-1252 as UTF-8. The five bytes the code page
// leaves undefined become the C1 controls U+0081, U+008D, U+008F, U+0090 and
// U+009D, so that every byte keeps its own character.
std::string Windows1252Text(std::span<const std::uint8_t> bytes);

}  // namespace feldwerk::data
