// The key bytes of an index entry, made from a row's values as Access makes
// them: per column a flag byte (ascending: 0x7F a value, 0x00 Null;
// descending: 0x80 / 0xFF), then the value's bytes in an order that sorts as
// unsigned bytes (big-endian, sign bits turned, every byte inverted for a
// descending column). Text keys come from a TextKeyEncoder that the caller
// plugs in; without one, a text column has no key here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/jet/JetHeader.h"
#include "data/jet/TableDef.h"
#include "data/values/Value.h"

namespace feldwerk::data::jet {

// The text part of keys, in a sort order of Access.
class TextKeyEncoder {
  public:
    virtual ~TextKeyEncoder() = default;
    // True when it makes keys of column col: a text or memo column in a sort
    // order it knows.
    virtual bool Supports(const ColumnDef& col) const = 0;
    // Appends the key bytes (flag byte included) of the non-null text utf8 in
    // column col, ascending or not. Returns false, appending nothing, when it
    // does not support the column or has no key for a character of the text.
    virtual bool Append(const ColumnDef& col, const std::string& utf8, bool ascending,
                        std::vector<std::uint8_t>& out) const = 0;
};

struct KeyColumn {
    const ColumnDef* column = nullptr;
    bool ascending = true;
};

class KeyEncoder {
  public:
    // Keys for files of format; decimal keys differ between Jet 4 and ACE.
    // text may be null; it must outlive the encoder.
    explicit KeyEncoder(JetFormat format, const TextKeyEncoder* text = nullptr)
        : legacyNumeric_(format != JetFormat::Ace), text_(text) {}

    // True when keys of column col can be made (numbers, dates, Yes/No,
    // GUIDs; text and memo when the text encoder supports the column).
    bool Supports(const ColumnDef& col) const noexcept;

    // The key of values (one per column, in the index's column order).
    // Returns nullopt when a column is not supported or the text encoder
    // has no key for a value. Throws DataError 3421 when a value's kind does not fit its
    // column (Value kinds as the reader gives them) or a decimal has more
    // digits after the point than the column's scale.
    std::optional<std::vector<std::uint8_t>> Encode(std::span<const KeyColumn> columns,
                                                    std::span<const Value> values) const;

    // Appends the key bytes of one column's value; false when not supported.
    // Throws as Encode.
    bool Append(const ColumnDef& col, bool ascending, const Value& value,
                std::vector<std::uint8_t>& out) const;

  private:
    bool legacyNumeric_;
    const TextKeyEncoder* text_;
};

}  // namespace feldwerk::data::jet
