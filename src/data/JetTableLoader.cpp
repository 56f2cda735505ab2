/*
 * Copies an Access table into memory, one vector of values per column. LoadJetTable checks the
 * table definition, then has libmdb fetch and split one row after another, and RowReader turns the
 * cells into values. Cells are only positions in mdb's shared page buffer, so a row must be
 * decoded before the next one is fetched. Sizes and column numbers from the file are checked
 * before they are used as lengths or indices; a failed check throws, so no partly filled table is
 * returned.
 */
#include "data/JetTableLoader.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/DataError.h"
#include "data/JetFieldInfo.h"
#include "data/ValueText.h"

namespace feldwerk::data {

namespace {

constexpr int kOffsetMask = 0x1fff;
constexpr std::size_t kLongHeaderSize = MDB_MEMO_OVERHEAD;

[[noreturn]] void Damaged(const std::string& table) {
    throw DataError(errc::kNotADatabase, "Die Tabelle '" + table +
                                             "' der Access-Datei ist beschädigt / The table '" +
                                             table + "' of the Access file is damaged");
}

// Copies instead of casting the pointer, since stored values may lie at unaligned addresses. The
// caller must have made sure that sizeof(T) bytes are there.
template <class T>
T Stored(const unsigned char* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

std::string GuidText(const unsigned char* b) {
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters, plus the closing zero.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  Stored<std::uint32_t>(b), Stored<std::uint16_t>(b + 4),
                  Stored<std::uint16_t>(b + 6), b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                  b[15]);
    return text;
}

// Clears the temporary binding of a long column when reading it ends.
struct BindingReset {
    MdbColumn& column;
    // Being a destructor, this also runs when Damaged throws in the middle of a read, so the
    // column never keeps a pointer into chunk_.
    ~BindingReset() { column.bind_ptr = nullptr; }
};

// Decodes single cells of the current row. It holds references to the handle, table and header,
// which must outlive it, and reuses its two buffers from cell to cell.
class RowReader {
  public:
    RowReader(MdbHandle& mdb, MdbTableDef& table, const JetHeader& header)
        : mdb_(mdb), table_(table), header_(header), chunk_(mdb.bind_size) {
        // Linked values arrive in pieces of up to a page, so a chunk must hold at least one page.
        if (chunk_.size() < header.PageSize()) chunk_.resize(header.PageSize());
    }

    Value Read(MdbColumn& column, const MdbField& field) {
        // Must precede the null test: a Boolean has no bytes of its own, and its null flag carries
        // the value, with null meaning false.
        if (column.col_type == MDB_BOOL) return Value::Boolean(!field.is_null);
        if (field.is_null) return Value::Null();
        const auto pageSize = static_cast<int>(header_.PageSize());
        // The reads below rely on the cell lying wholly inside the page buffer.
        if (field.start < 0 || field.siz < 0 || field.start + field.siz > pageSize) Damaged();
        const unsigned char* at = mdb_.pg_buf + field.start;
        const auto size = static_cast<std::size_t>(field.siz);
        // The page check does not show that a cell is long enough for its type; without this a
        // short cell would yield bytes of its neighbour.
        auto need = [&](std::size_t n) {
            if (size < n) Damaged();
        };
        switch (column.col_type) {
            case MDB_BYTE:
                need(1);
                return Value::Byte(at[0]);
            case MDB_INT:
                need(2);
                return Value::Int16(Stored<std::int16_t>(at));
            case MDB_LONGINT:
                need(4);
                return Value::Int32(Stored<std::int32_t>(at));
            case MDB_FLOAT:
                need(4);
                return Value::Single(Stored<float>(at));
            case MDB_DOUBLE:
                need(8);
                return Value::Double(Stored<double>(at));
            case MDB_MONEY:
                need(8);
                return Value::Money(Currency{Stored<std::int64_t>(at)});
            case MDB_DATETIME:
                need(8);
                return Value::When(Date{Stored<double>(at)});
            case MDB_REPID:
                need(16);
                return Value::Id(Guid{GuidText(at)});
            case MDB_NUMERIC: {
                need(17);
                // libmdb reads the number from its page buffer at field.start, so that page must
                // still be loaded. No text, or one that MakeDecimal refuses, counts as damage.
                GlibText text(
                    mdb_numeric_to_string(&mdb_, field.start, column.col_scale, column.col_prec));
                auto decimal = text ? MakeDecimal(text.get()) : std::nullopt;
                if (!decimal) Damaged();
                return Value::Dec(std::move(*decimal));
            }
            case MDB_TEXT:
                return Value::Text(Decode(at, size));
            case MDB_MEMO: {
                const auto bytes = ReadLong(column, field);
                return Value::Text(Decode(bytes.data(), bytes.size()));
            }
            case MDB_OLE:
                return Value::Blob(ReadLong(column, field));
            default:
                // Types without a case of their own are kept as raw bytes rather than refused.
                return Value::Blob(Bytes(at, at + size));
        }
    }

    [[noreturn]] void Damaged() const { data::Damaged(table_.name); }

  private:
    // Texts through libmdb's own decoding (Jet 3 code page, Jet 4 UCS-2 with
    // its compression), into a buffer large enough for every character.
    std::string Decode(const unsigned char* bytes, std::size_t size) {
        if (size == 0) return {};
        // Leaves three bytes of output for each stored byte: 10 bytes get a buffer of 34.
        text_.resize(3 * size + 4);
        const int length = mdb_unicode2ascii(&mdb_, reinterpret_cast<const char*>(bytes), size,
                                             text_.data(), text_.size());
        // A result that fills the buffer may have been cut off, so it is treated as damage too.
        if (length < 0 || static_cast<std::size_t>(length) >= text_.size()) Damaged();
        return std::string(text_.data(), static_cast<std::size_t>(length));
    }

    // The stored bytes of a memo or OLE value, inline or on linked pages,
    // never more than the length its header declares (a damaged chain of
    // pages must not loop for ever).
    Bytes ReadLong(MdbColumn& column, const MdbField& field) {
        // The header must fit in the cell before it is copied out.
        if (static_cast<std::size_t>(field.siz) < kLongHeaderSize) Damaged();
        std::array<unsigned char, kLongHeaderSize> head{};
        std::memcpy(head.data(), mdb_.pg_buf + field.start, head.size());
        // The top two bits are not part of the length and are masked off.
        const std::uint32_t declared = Stored<std::uint32_t>(head.data()) & 0x3fffffffu;
        // Checked before reserve, so that a false length cannot ask for more memory than the file
        // is large.
        if (declared > header_.FileSize()) Damaged();
        // mdb_ole_read finds the value through these column fields and writes to bind_ptr, so they
        // must be set before the call.
        column.cur_value_start = field.start;
        column.cur_value_len = field.siz;
        column.bind_ptr = chunk_.data();
        BindingReset reset{column};
        Bytes out;
        out.reserve(declared);
        std::size_t got = mdb_ole_read(&mdb_, &column, head.data(), chunk_.size());
        while (got > 0) {
            if (got > chunk_.size()) Damaged();
            out.insert(out.end(), chunk_.begin(), chunk_.begin() + static_cast<long>(got));
            if (out.size() >= declared) break;
            got = mdb_ole_read_next(&mdb_, &column, head.data());
        }
        // The last piece may overshoot the declared length and is cut; a chain that ends early
        // simply gives a shorter value.
        if (out.size() > declared) out.resize(declared);
        return out;
    }

    MdbHandle& mdb_;
    MdbTableDef& table_;
    const JetHeader& header_;
    std::vector<char> chunk_;
    std::vector<char> text_;
};

}  // namespace

std::shared_ptr<JetTable> LoadJetTable(MdbHandle& mdb, MdbCatalogEntry& entry,
                                       const JetHeader& header) {
    const std::string name = entry.object_name;
    MdbTablePtr table(mdb_read_table(&entry));
    if (!table || !mdb_read_columns(table.get())) Damaged(name);
    // libmdb walks the data pages through the usage map without checking it.
    if (!table->usage_map || table->map_sz == 0) Damaged(name);
    const unsigned count = table->num_cols;
    // cells holds MDB_MAX_COLS entries, and g_ptr_array_index checks no bounds, so the count must
    // agree with both before the loops.
    if (count == 0 || count > MDB_MAX_COLS || !table->columns || table->columns->len != count) {
        Damaged(name);
    }

    std::vector<MdbColumn*> mdbColumns(count);
    std::vector<FieldInfo> fields(count);
    for (unsigned i = 0; i < count; ++i) {
        mdbColumns[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        // With no column bound, mdb_fetch_row converts no values itself and only moves to the next
        // row.
        mdbColumns[i]->bind_ptr = nullptr;
        fields[i] = JetFieldInfo(*mdbColumns[i], header.Format());
    }
    std::vector<std::vector<Value>> columns(count);
    // A damaged definition may claim any number of rows; the file bounds them.
    const std::size_t expected = std::min<std::size_t>(table->num_rows, header.FileSize() / 8);
    // For a file of 8000 bytes at most 1000 values per column are reserved, whatever the
    // definition says.
    for (auto& column : columns) column.reserve(expected);

    RowReader reader(mdb, *table, header);
    std::array<MdbField, MDB_MAX_COLS> cells{};
    std::vector<Value> row(count);
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        int start = 0;
        size_t size = 0;
        // After a fetch cur_row already points past the row, which is therefore cur_row - 1; a
        // zero would make that index negative.
        if (table->cur_row == 0 ||
            mdb_find_row(&mdb, static_cast<int>(table->cur_row - 1), &start, &size) != 0) {
            Damaged(name);
        }
        // The offset can carry flag bits above the low 13, which must be masked off before it is
        // used as a position.
        const int cracked = mdb_crack_row(table.get(), start & kOffsetMask, size, cells.data());
        if (cracked < 0) Damaged(name);
        for (unsigned i = 0; i < count; ++i) {
            // The cell itself names its column, so the value is filed under that number and not
            // under i.
            const int column = cells[i].colnum;
            if (column < 0 || static_cast<unsigned>(column) >= count) Damaged(name);
            row[static_cast<unsigned>(column)] =
                reader.Read(*mdbColumns[static_cast<unsigned>(column)], cells[i]);
        }
        // Moving empties the slots of row, which the next record assigns again.
        for (unsigned i = 0; i < count; ++i) columns[i].push_back(std::move(row[i]));
    }
    return std::make_shared<JetTable>(name, std::move(fields), std::move(columns));
}

}  // namespace feldwerk::data
