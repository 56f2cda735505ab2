#include "data/jet/JetColumn.h"

#include <bit>
#include <cstring>

namespace feldwerk::data {

namespace {

using Kind = Value::Kind;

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
        default: {
            const Bytes& b = v.AsBytes();
            return {reinterpret_cast<const char*>(b.data()), b.size()};
        }
    }
}

// Lengths precede the bytes as seven bits a byte, lowest first.
void AppendLength(std::string& arena, std::uint64_t n) {
    while (n >= 0x80) {
        arena.push_back(static_cast<char>(0x80 | (n & 0x7f)));
        n >>= 7;
    }
    arena.push_back(static_cast<char>(n));
}

}  // namespace

void JetColumn::Reserve(std::size_t rows) {
    kinds_.reserve(rows);
    slots_.reserve(rows);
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
        case Kind::Int32:
        case Kind::Int64:
            return static_cast<std::uint64_t>(v.IntegerValue());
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
    return {arena_.data() + at, static_cast<std::size_t>(n)};
}

void JetColumn::Push(const Value& v) {
    slots_.push_back(Store(v));
    kinds_.push_back(static_cast<std::uint8_t>(v.kind()));
}

void JetColumn::Drop(std::size_t row) {
    if (!Variable(static_cast<Kind>(kinds_[row]))) return;
    const std::string_view bytes = Stored(slots_[row]);
    const std::size_t end = static_cast<std::size_t>(bytes.data() - arena_.data()) + bytes.size();
    if (end == arena_.size()) {
        arena_.resize(static_cast<std::size_t>(slots_[row]));
    } else {
        garbage_ += end - static_cast<std::size_t>(slots_[row]);
    }
}

void JetColumn::PopBack() {
    Drop(kinds_.size() - 1);
    kinds_.pop_back();
    slots_.pop_back();
}

void JetColumn::Set(std::size_t row, const Value& v) {
    Drop(row);
    slots_[row] = Store(v);
    kinds_[row] = static_cast<std::uint8_t>(v.kind());
    // At least a byte per row: a rewrite costs a pass over the rows.
    if (garbage_ > arena_.size() / 2 && garbage_ >= kinds_.size()) Compact();
}

void JetColumn::Compact() {
    std::string live;
    live.reserve(arena_.size() - garbage_);
    for (std::size_t row = 0; row < kinds_.size(); ++row) {
        if (!Variable(static_cast<Kind>(kinds_[row]))) continue;
        const std::string_view bytes = Stored(slots_[row]);
        slots_[row] = live.size();
        AppendLength(live, bytes.size());
        live.append(bytes);
    }
    arena_ = std::move(live);
    garbage_ = 0;
}

void JetColumn::Read(std::size_t row, Value& out) const {
    const std::uint64_t slot = slots_[row];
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
