#include "data/jet/JetTableLoader.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/jet/JetFieldInfo.h"
#include "data/jet/JetStoredValue.h"
#include "data/values/DataError.h"

namespace feldwerk::data {

namespace {

constexpr int kOffsetMask = 0x1fff;
constexpr std::size_t kLongHeaderSize = MDB_MEMO_OVERHEAD;

[[noreturn]] void Damaged(const std::string& table) {
    throw DataError(errc::kNotADatabase, "Die Tabelle '" + table +
                                             "' der Access-Datei ist beschädigt / The table '" +
                                             table + "' of the Access file is damaged");
}

template <class T>
T Stored(const unsigned char* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

std::string GuidText(const unsigned char* b) {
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
    ~BindingReset() { column.bind_ptr = nullptr; }
};

// How one column's values are read: the type they are stored as and, for a
// calculated column, that its stored bytes wrap the result.
struct ColumnPlan {
    MdbColumn* column = nullptr;
    int type = 0;  // an Access column type code (MDB_TEXT, ...)
    bool calculated = false;
};

constexpr std::uint8_t kCalculatedFlags = 0xc0;
constexpr std::size_t kMaxDefinitionPages = 256;

// The extra flag byte of every column descriptor of an ACE table definition,
// by column number; libmdb reads the descriptors but keeps no such flag. The
// definition continues on further pages as libmdb reads it. Returns false
// when the definition cannot be read that far.
bool ExtraFlags(MdbHandle& mdb, const MdbTableDef& table, std::vector<std::uint8_t>& flags) {
    const MdbFormatConstants& fmt = *mdb.fmt;
    const auto pageSize = static_cast<std::size_t>(fmt.pg_size);
    const std::size_t first =
        fmt.tab_cols_start_offset + std::size_t{table.num_real_idxs} * fmt.tab_ridx_entry_size;
    const std::size_t end = first + std::size_t{table.num_cols} * fmt.tab_col_entry_size;
    std::vector<std::uint8_t> definition;
    unsigned long page = table.entry->table_pg;
    for (std::size_t pages = 0; definition.size() < end; ++pages) {
        if (pages == kMaxDefinitionPages || page == 0 ||
            mdb_read_pg(&mdb, page) != static_cast<ssize_t>(pageSize)) {
            return false;
        }
        definition.insert(definition.end(), mdb.pg_buf + (pages == 0 ? 0 : 8),
                          mdb.pg_buf + pageSize);
        page = static_cast<unsigned long>(Stored<std::uint32_t>(mdb.pg_buf + 4));
    }
    flags.assign(MDB_MAX_COLS + 1, 0);
    for (std::size_t at = first; at < end; at += fmt.tab_col_entry_size) {
        flags[definition[at + fmt.col_num_offset]] = definition[at + fmt.col_flags_offset + 1];
    }
    return true;
}

// The type of a calculated column's result; the type its definition names
// when it has no such property.
int ResultType(const MdbColumn& column) {
    const char* text = mdb_col_get_prop(&column, "ResultType");
    if (text == nullptr) return column.col_type;
    char* end = nullptr;
    const long type = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && type > 0 && type < 256 ? static_cast<int>(type)
                                                                 : column.col_type;
}

class RowReader {
  public:
    RowReader(MdbHandle& mdb, MdbTableDef& table, const JetHeader& header)
        : mdb_(mdb),
          table_(table),
          header_(header),
          chunk_(mdb.bind_size),
          windows1252_(header.Format() == JetFormat::Jet3 && header.CodePage() == 1252) {
        if (chunk_.size() < header.PageSize()) chunk_.resize(header.PageSize());
    }

    Value Read(const ColumnPlan& plan, const MdbField& field) {
        MdbColumn& column = *plan.column;
        if (column.col_type == MDB_BOOL && !plan.calculated) return Value::Boolean(!field.is_null);
        if (field.is_null) return Value::Null();
        const auto pageSize = static_cast<int>(header_.PageSize());
        if (field.start < 0 || field.siz < 0 || field.start + field.siz > pageSize) Damaged();
        const std::span<const std::uint8_t> inRow(mdb_.pg_buf + field.start,
                                                  static_cast<std::size_t>(field.siz));
        const bool isLong = plan.type == MDB_MEMO || plan.type == MDB_OLE;
        if (!plan.calculated) {
            if (!isLong) return Decoded(plan.type, column, inRow);
            const Bytes bytes = ReadLong(column, field);
            return Decoded(plan.type, column, bytes);
        }
        const Bytes stored = isLong ? ReadLong(column, field) : Bytes(inRow.begin(), inRow.end());
        const auto result = CalculatedResult(stored);
        if (!result) Damaged();
        // An expression that gives Null stores an empty result.
        if (result->empty() && plan.type != MDB_TEXT && plan.type != MDB_MEMO) return Value::Null();
        if (plan.type == MDB_BOOL) return Value::Boolean(result->front() != 0);
        if (plan.type == MDB_NUMERIC) {
            auto decimal = CalculatedDecimal(*result);
            if (!decimal) Damaged();
            return Value::Dec(std::move(*decimal));
        }
        return Decoded(plan.type, column, *result);
    }

    [[noreturn]] void Damaged() const { data::Damaged(table_.name); }

  private:
    // A value of the given type from its bytes (for memo and OLE: the whole
    // long value).
    Value Decoded(int type, const MdbColumn& column, std::span<const std::uint8_t> bytes) {
        const unsigned char* at = bytes.data();
        auto need = [&](std::size_t n) {
            if (bytes.size() < n) Damaged();
        };
        switch (type) {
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
            case kJetExtendedDateTime: {
                const auto date = StoredExtendedDate(bytes);
                if (!date) Damaged();
                return Value::When(*date);
            }
            case MDB_REPID:
                need(16);
                return Value::Id(Guid{GuidText(at)});
            case MDB_NUMERIC: {
                // libmdb's col_prec holds the scale the definition stores.
                auto decimal = StoredDecimal(bytes, column.col_prec);
                if (!decimal) Damaged();
                return Value::Dec(std::move(*decimal));
            }
            case MDB_TEXT:
            case MDB_MEMO:
                return Value::Text(Text(bytes));
            default:
                return Value::Blob(Bytes(bytes.begin(), bytes.end()));
        }
    }

    // Texts through libmdb's own decoding (Jet 4 UCS-2 with its compression,
    // Jet 3 code pages), into a buffer large enough for every character;
    // Jet 3 texts in Windows-1252 through ours, which keeps every byte.
    std::string Text(std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return {};
        if (windows1252_) return Windows1252Text(bytes);
        text_.resize(3 * bytes.size() + 4);
        const int length = mdb_unicode2ascii(&mdb_, reinterpret_cast<const char*>(bytes.data()),
                                             bytes.size(), text_.data(), text_.size());
        if (length < 0 || static_cast<std::size_t>(length) >= text_.size()) Damaged();
        return std::string(text_.data(), static_cast<std::size_t>(length));
    }

    // The stored bytes of a memo or OLE value, inline or on linked pages,
    // never more than the length its header declares (a damaged chain of
    // pages must not loop for ever).
    Bytes ReadLong(MdbColumn& column, const MdbField& field) {
        if (static_cast<std::size_t>(field.siz) < kLongHeaderSize) Damaged();
        std::array<unsigned char, kLongHeaderSize> head{};
        std::memcpy(head.data(), mdb_.pg_buf + field.start, head.size());
        const std::uint32_t declared = Stored<std::uint32_t>(head.data()) & 0x3fffffffu;
        if (declared > header_.FileSize()) Damaged();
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
        if (out.size() > declared) out.resize(declared);
        return out;
    }

    MdbHandle& mdb_;
    MdbTableDef& table_;
    const JetHeader& header_;
    std::vector<char> chunk_;
    std::vector<char> text_;
    bool windows1252_;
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
    if (count == 0 || count > MDB_MAX_COLS || !table->columns || table->columns->len != count) {
        Damaged(name);
    }

    // Calculated columns exist from Access 2010 on, which writes ACE files.
    std::vector<std::uint8_t> extraFlags(MDB_MAX_COLS + 1, 0);
    if (header.Format() == JetFormat::Ace && !ExtraFlags(mdb, *table, extraFlags)) Damaged(name);

    std::vector<ColumnPlan> plans(count);
    std::vector<FieldInfo> fields(count);
    std::vector<bool> calculated(count, false);
    for (unsigned i = 0; i < count; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        column->bind_ptr = nullptr;
        const auto number = static_cast<unsigned>(column->col_num);
        calculated[i] = number <= MDB_MAX_COLS && (extraFlags[number] & kCalculatedFlags) != 0;
        plans[i] = {column, calculated[i] ? ResultType(*column) : column->col_type, calculated[i]};
        fields[i] = JetFieldInfo(*column, header.Format(),
                                 calculated[i] ? std::optional<int>(plans[i].type) : std::nullopt);
    }
    auto loaded = std::make_shared<JetTable>(name, std::move(fields), std::move(calculated));
    // A damaged definition may claim any number of rows; the file bounds them.
    loaded->Reserve(std::min<std::size_t>(table->num_rows, header.FileSize() / 8));

    RowReader reader(mdb, *table, header);
    std::array<MdbField, MDB_MAX_COLS> cells{};
    std::vector<Value> row(count);
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        int start = 0;
        size_t size = 0;
        if (table->cur_row == 0 ||
            mdb_find_row(&mdb, static_cast<int>(table->cur_row - 1), &start, &size) != 0) {
            Damaged(name);
        }
        const int cracked = mdb_crack_row(table.get(), start & kOffsetMask, size, cells.data());
        if (cracked < 0) Damaged(name);
        for (unsigned i = 0; i < count; ++i) {
            const int column = cells[i].colnum;
            if (column < 0 || static_cast<unsigned>(column) >= count) Damaged(name);
            row[static_cast<unsigned>(column)] =
                reader.Read(plans[static_cast<unsigned>(column)], cells[i]);
        }
        loaded->AppendRow(row);
    }
    return loaded;
}

}  // namespace feldwerk::data
