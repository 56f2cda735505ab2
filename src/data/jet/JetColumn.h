// One column of an Access table held in memory, packed: a kind byte per row
// (Null included) and a slot per row, as wide as the column's largest slot
// needs (1, 2, 4 or 8 bytes), that holds the bits of a number, date or
// Yes/No, or for a text, decimal, GUID or binary the place of its length and
// bytes in one arena. A million rows of a text column cost their characters
// and some six bytes each, not a Value and a heap block apiece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/values/Value.h"

namespace feldwerk::data {

class JetColumn {
  public:
    std::size_t Size() const noexcept { return kinds_.size(); }
    // Room for rows without growing.
    void Reserve(std::size_t rows);

    // Appends a value; removes the last one (requires Size() > 0).
    void Push(const Value& v);
    void PopBack();
    // Replaces row's value (requires row < Size()).
    void Set(std::size_t row, const Value& v);

    // Requires row < Size().
    bool IsNull(std::size_t row) const { return kinds_[row] == kNull; }
    // row's value into out, reusing the storage of a text out holds, so
    // that a scan over many rows allocates no buffer per row.
    void Read(std::size_t row, Value& out) const;
    Value At(std::size_t row) const;

  private:
    static constexpr std::uint8_t kNull = static_cast<std::uint8_t>(Value::Kind::Null);
    // The slot of v: its bits (a narrower type's zero-extended), or for a
    // variable-width value the offset of its length in the arena, where its
    // bytes are appended.
    std::uint64_t Store(const Value& v);
    std::uint64_t Slot(std::size_t row) const;
    // Writes slot at row, widening every slot first when it needs more bytes.
    void PutSlot(std::size_t row, std::uint64_t slot);
    void Widen(std::size_t width);
    // The bytes of a variable-width value stored at offset.
    std::string_view Stored(std::uint64_t offset) const;
    // Forgets the bytes of row's value, when it has any in the arena.
    void Drop(std::size_t row);
    // Rewrites the arena without the bytes of replaced values once they
    // outweigh the live ones.
    void Compact();

    std::vector<std::uint8_t> kinds_;  // a Value::Kind by row
    std::vector<std::uint8_t> slots_;  // width_ bytes by row
    std::size_t width_ = 1;
    std::string arena_;
    std::size_t garbage_ = 0;  // arena bytes no row points to
};

}  // namespace feldwerk::data
