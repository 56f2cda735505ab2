/*
 * Turns values into a kind byte and a fixed-width slot per row, and back again. Push and Set get
 * the slot from Store, which appends the bytes of a variable-width value to the arena and returns
 * their offset; Read goes the other way and lets the row's kind decide what the slot means. Kinds,
 * slots and arena therefore have to change in step. Bytes that a replaced value leaves behind are
 * counted as garbage until Set calls for a Compact.
 */
#include "data/jet/JetColumn.h"

#include <bit>
#include <cstring>

namespace feldwerk::data {

namespace {

using Kind = Value::Kind;

// These four kinds must be the ones that reach the default case of Store: Drop and Compact take
// such a row's slot for an arena offset.
bool Variable(Kind k) noexcept {
    return k == Kind::Decimal || k == Kind::Guid || k == Kind::Text || k == Kind::Bytes;
}

// The bytes a variable-width value keeps.
std::string_view BytesOf(const Value& v) {
    switch (v.kind()) {
        case Kind::Decimal:
            return v.AsDecimal().text;
        case Kind::Guid:
            return v.AsGuid().text;
        case Kind::Text:
            return v.AsText();
        // Bytes lands here; Null and the fixed-width kinds must not be passed in.
        default: {
            const Bytes& b = v.AsBytes();
            return {reinterpret_cast<const char*>(b.data()), b.size()};
        }
    }
}

// Lengths precede the bytes as seven bits a byte, lowest first.
void AppendLength(std::string& arena, std::uint64_t n) {
    // A set high bit says another byte follows. A length of 300 is stored as 0xac (the low seven
    // bits, 0x2c, with the high bit) and 0x02.
    while (n >= 0x80) {
        arena.push_back(static_cast<char>(0x80 | (n & 0x7f)));
        n >>= 7;
    }
    arena.push_back(static_cast<char>(n));
}

// The bytes a slot needs.
std::size_t WidthOf(std::uint64_t slot) noexcept {
    if (slot <= 0xff) return 1;
    if (slot <= 0xffff) return 2;
    if (slot <= 0xffffffff) return 4;
    return 8;
}

template <class T>
std::uint64_t Load(const std::uint8_t* at) noexcept {
    T v;
    // Copying the bytes reads the slot as a T without a misaligned or mistyped pointer.
    std::memcpy(&v, at, sizeof v);
    return v;
}

template <class T>
void Put(std::uint8_t* at, std::uint64_t slot) noexcept {
    const auto v = static_cast<T>(slot);
    std::memcpy(at, &v, sizeof v);
}

std::uint64_t LoadSlot(const std::uint8_t* at, std::size_t width) noexcept {
    switch (width) {
        case 1:
            return *at;
        case 2:
            return Load<std::uint16_t>(at);
        case 4:
            return Load<std::uint32_t>(at);
        default:
            return Load<std::uint64_t>(at);
    }
}

void PutSlotAt(std::uint8_t* at, std::size_t width, std::uint64_t slot) noexcept {
    switch (width) {
        case 1:
            *at = static_cast<std::uint8_t>(slot);
            break;
        case 2:
            Put<std::uint16_t>(at, slot);
            break;
        case 4:
            Put<std::uint32_t>(at, slot);
            break;
        default:
            Put<std::uint64_t>(at, slot);
            break;
    }
}

}  // namespace

void JetColumn::Reserve(std::size_t rows) {
    kinds_.reserve(rows);
    slots_.reserve(rows * width_);
}

std::uint64_t JetColumn::Slot(std::size_t row) const {
    return LoadSlot(slots_.data() + row * width_, width_);
}

void JetColumn::Widen(std::size_t width) {
    std::vector<std::uint8_t> wider(kinds_.size() * width);
    // Keeps the room Reserve made, counted in rows: a capacity of 100 bytes at width 1 becomes at
    // least 200 at width 2.
    wider.reserve(slots_.capacity() / width_ * width);
    for (std::size_t row = 0; row < kinds_.size(); ++row) {
        PutSlotAt(wider.data() + row * width, width, Slot(row));
    }
    slots_ = std::move(wider);
    width_ = width;
}

void JetColumn::PutSlot(std::size_t row, std::uint64_t slot) {
    // Slots only ever widen. In a column of width 1, a slot of 300 moves all rows to two bytes.
    if (const std::size_t width = WidthOf(slot); width > width_) Widen(width);
    PutSlotAt(slots_.data() + row * width_, width_, slot);
}

std::uint64_t JetColumn::Store(const Value& v) {
    switch (v.kind()) {
        case Kind::Null:
            return 0;
        case Kind::Boolean:
            return v.AsBool() ? 1 : 0;
        case Kind::Byte:
            return v.AsByte();
        case Kind::Int16:
            // The cast through the unsigned type of the same size keeps a negative value narrow:
            // -1 becomes 0xffff and fits two bytes, where sign extension would take eight.
            return static_cast<std::uint16_t>(v.AsInt16());
        case Kind::Int32:
            return static_cast<std::uint32_t>(v.AsInt32());
        case Kind::Int64:
            return static_cast<std::uint64_t>(v.AsInt64());
        case Kind::Single:
            return std::bit_cast<std::uint32_t>(v.AsSingle());
        case Kind::Double:
            return std::bit_cast<std::uint64_t>(v.AsDouble());
        case Kind::Currency:
            return static_cast<std::uint64_t>(v.AsCurrency().scaled);
        case Kind::Date:
            return std::bit_cast<std::uint64_t>(v.AsDate().days);
        default: {
            const std::string_view bytes = BytesOf(v);
            const std::uint64_t offset = arena_.size();
            AppendLength(arena_, bytes.size());
            arena_.append(bytes);
            // The offset names the length, not the first byte of the value, so Stored can find
            // both.
            return offset;
        }
    }
}

std::string_view JetColumn::Stored(std::uint64_t offset) const {
    std::uint64_t n = 0;
    int shift = 0;
    auto at = static_cast<std::size_t>(offset);
    for (;; shift += 7) {
        const auto b = static_cast<unsigned char>(arena_[at++]);
        n |= std::uint64_t{b & 0x7fu} << shift;
        if ((b & 0x80) == 0) break;
    }
    // The view points into the arena and holds only until the arena next changes.
    return {arena_.data() + at, static_cast<std::size_t>(n)};
}

void JetColumn::Push(const Value& v) {
    const std::uint64_t slot = Store(v);
    // The row gets its slot and kind before PutSlot, because Widen copies as many slots as there
    // are kinds and would otherwise read past the end.
    slots_.resize(slots_.size() + width_);
    kinds_.push_back(static_cast<std::uint8_t>(v.kind()));
    PutSlot(kinds_.size() - 1, slot);
}

void JetColumn::Drop(std::size_t row) {
    if (!Variable(static_cast<Kind>(kinds_[row]))) return;
    const auto offset = static_cast<std::size_t>(Slot(row));
    const std::string_view bytes = Stored(offset);
    const std::size_t end = static_cast<std::size_t>(bytes.data() - arena_.data()) + bytes.size();
    // A value at the end of the arena is cut off at once, its length bytes included; one further
    // in can only be counted. The row's slot is left as it was, so the caller must overwrite or
    // remove it.
    if (end == arena_.size()) {
        arena_.resize(offset);
    } else {
        garbage_ += end - offset;
    }
}

void JetColumn::PopBack() {
    Drop(kinds_.size() - 1);
    kinds_.pop_back();
    slots_.resize(slots_.size() - width_);
}

void JetColumn::Set(std::size_t row, const Value& v) {
    // Dropping first lets a value at the arena's end be replaced in its own place. The kind
    // changes last but before Compact, which tells by it which slots are offsets.
    Drop(row);
    PutSlot(row, Store(v));
    kinds_[row] = static_cast<std::uint8_t>(v.kind());
    // At least a byte per row: a rewrite costs a pass over the rows.
    if (garbage_ > arena_.size() / 2 && garbage_ >= kinds_.size()) Compact();
}

void JetColumn::Compact() {
    std::string live;
    live.reserve(arena_.size() - garbage_);
    for (std::size_t row = 0; row < kinds_.size(); ++row) {
        if (!Variable(static_cast<Kind>(kinds_[row]))) continue;
        const std::string_view bytes = Stored(Slot(row));
        // No widening is needed, as garbage outweighs the live bytes here. If the arena's last
        // value is live, all the garbage lies before it; if it is dead, all the live bytes do.
        // Either way the new offsets stay within one the width has already held.
        PutSlotAt(slots_.data() + row * width_, width_, live.size());
        AppendLength(live, bytes.size());
        live.append(bytes);
    }
    arena_ = std::move(live);
    garbage_ = 0;
}

void JetColumn::Read(std::size_t row, Value& out) const {
    const std::uint64_t slot = Slot(row);
    switch (static_cast<Kind>(kinds_[row])) {
        case Kind::Null:
            out = Value::Null();
            return;
        case Kind::Boolean:
            out = Value::Boolean(slot != 0);
            return;
        case Kind::Byte:
            out = Value::Byte(static_cast<std::uint8_t>(slot));
            return;
        case Kind::Int16:
            // Narrowing brings the sign back: 0xffff becomes -1.
            out = Value::Int16(static_cast<std::int16_t>(slot));
            return;
        case Kind::Int32:
            out = Value::Int32(static_cast<std::int32_t>(slot));
            return;
        case Kind::Int64:
            out = Value::Int64(static_cast<std::int64_t>(slot));
            return;
        case Kind::Single:
            out = Value::Single(std::bit_cast<float>(static_cast<std::uint32_t>(slot)));
            return;
        case Kind::Double:
            out = Value::Double(std::bit_cast<double>(slot));
            return;
        case Kind::Currency:
            out = Value::Money(Currency{static_cast<std::int64_t>(slot)});
            return;
        case Kind::Date:
            out = Value::When(Date{std::bit_cast<double>(slot)});
            return;
        case Kind::Decimal:
            out = Value::Dec(Decimal{std::string(Stored(slot))});
            return;
        case Kind::Guid:
            out = Value::Id(Guid{std::string(Stored(slot))});
            return;
        case Kind::Text:
            out.AssignText(Stored(slot));
            return;
        case Kind::Bytes: {
            const std::string_view bytes = Stored(slot);
            out = Value::Blob(Bytes(bytes.begin(), bytes.end()));
            return;
        }
    }
}

Value JetColumn::At(std::size_t row) const {
    Value v;
    Read(row, v);
    return v;
}

}  // namespace feldwerk::data
