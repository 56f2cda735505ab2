// Text index keys as Access makes them in its "General" sort orders: the
// newer one, its legacy form and the Jet 3 one. A key is the text's inline
// codes, then the extra codes of accents and letter forms, the kana flags and
// the unprintable characters, as SortCodes gives them per character; the text
// is cut to the 255 characters Access indexes and its trailing spaces left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/jet/KeyEncoder.h"
#include "data/jet/SortOrder.h"

namespace feldwerk::data::jet {

class PageFile;

class SortOrderEncoder final : public TextKeyEncoder {
  public:
    // Keys of the columns of a file of format whose header names header as
    // the database's sort order (taken by columns that name none).
    SortOrderEncoder(JetFormat format, SortOrderId header) noexcept
        : format_(format), header_(header) {}
    // The same for file.
    static SortOrderEncoder ForFile(const PageFile& file) noexcept;

    // The order of column col's keys; nullopt for a column that is no text or
    // memo column, or whose sort order the engine does not know.
    std::optional<TextSortOrder> OrderOf(const ColumnDef& col) const noexcept;

    bool Supports(const ColumnDef& col) const override { return OrderOf(col).has_value(); }
    bool Append(const ColumnDef& col, const std::string& utf8, bool ascending,
                std::vector<std::uint8_t>& out) const override;

    // Appends the key bytes (flag byte included) of the non-null text of
    // UTF-16 units in order. Returns false, appending nothing, when a unit
    // has no key in the order (Jet 3: a character no Jet 3 text holds; the
    // legacy order: a surrogate, whose key no file shows).
    static bool AppendText(TextSortOrder order, std::u16string_view text, bool ascending,
                           std::vector<std::uint8_t>& out);

    // The message of the 3027 that keeps table read-only when the keys of
    // its index over column col cannot be made, naming the index, the field
    // and the sort order in words (German / English); "" when they can.
    std::string Refusal(std::string_view table, std::string_view index, const ColumnDef& col) const;

    // The number of UTF-16 units of a text that Access puts into its key.
    static constexpr std::size_t kIndexedUnits = 255;

  private:
    JetFormat format_;
    SortOrderId header_;
};

}  // namespace feldwerk::data::jet
