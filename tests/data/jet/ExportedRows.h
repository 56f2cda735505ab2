// Test support: rows as mdbtools (mdb-export) reads them, a second reader
// that shares no code with ours, and our values printed the way it prints
// them, so that the two can be compared cell by cell.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "MdbExport.h"
#include "data/jet/TableDef.h"
#include "data/values/DateTime.h"
#include "data/values/Value.h"

namespace feldwerk::data::jet::testing {

// Separates the cells of a row made into one text for comparison.
inline constexpr char kExportField = '\x1f';

inline bool HaveMdbExport() {
    return !data::testing::MdbExportProgram().empty();
}

// Numbers compare by value: the two readers print them with different digits.
inline std::string ExportNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

inline std::string ExportHex(const Bytes& b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto x : b) {
        out += kHex[x >> 4];
        out += kHex[x & 15];
    }
    return out;
}

// A GUID's hex digits alone: mdb-export leaves out one of the hyphens.
inline std::string GuidDigits(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c != '{' && c != '}' && c != '-') out += c;
    }
    return out;
}

// Our value as the cell mdb-export prints for it.
inline std::string ExportFormat(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Null:
            return "NULL";
        case K::Boolean:
            return v.AsBool() ? "1" : "0";
        case K::Byte:
        case K::Int16:
        case K::Int32:
        case K::Int64:
            return std::to_string(v.IntegerValue());
        case K::Currency:
            return ExportNumber(static_cast<double>(v.AsCurrency().scaled) / 10000.0);
        case K::Single:
            return ExportNumber(v.AsSingle());
        case K::Double:
            return ExportNumber(v.AsDouble());
        case K::Decimal:
            return ExportNumber(std::stod(v.AsDecimal().text));
        case K::Date:
            return FormatIsoDate(v.AsDate());
        case K::Guid:
            return GuidDigits(v.AsGuid().text);
        case K::Text:
            return v.AsText();
        case K::Bytes:
            return ExportHex(v.AsBytes());
    }
    return {};
}

inline bool IsExportNumber(std::uint8_t type) {
    switch (static_cast<ColumnType>(type)) {
        case ColumnType::Money:
        case ColumnType::Single:
        case ColumnType::Double:
        case ColumnType::Numeric:
            return true;
        default:
            return false;
    }
}

// The rows of table as mdb-export reads them, each cell as ExportFormat
// would print it (columns: their types in column-number order, for the
// numbers and GUIDs); nullopt when mdb-export does not run, error then says
// why.
inline std::optional<std::vector<std::vector<std::string>>> MdbExportRows(
    const std::string& path, const std::string& table, const std::vector<std::uint8_t>& types,
    std::string& error) {
    const auto exported = data::testing::MdbExport(path, table, error);
    if (!exported) return std::nullopt;
    std::vector<std::vector<std::string>> rows;
    for (const auto& cells : exported->rows) {
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const auto& cell = cells[i];
            if (!cell.quoted && cell.text.empty()) {
                fields.push_back("NULL");
                continue;
            }
            std::string field = cell.text;
            if (i < types.size() && IsExportNumber(types[i]))
                field = ExportNumber(std::stod(field));
            if (i < types.size() && static_cast<ColumnType>(types[i]) == ColumnType::Guid) {
                // With -b hex mdb-export prints a GUID's text as hex.
                std::string text = field;
                if (text.size() % 2 == 0 && text.rfind("7B", 0) == 0) {
                    text.clear();
                    for (std::size_t k = 0; k + 1 < field.size(); k += 2)
                        text += static_cast<char>(std::stoi(field.substr(k, 2), nullptr, 16));
                }
                field = GuidDigits(text);
            }
            fields.push_back(std::move(field));
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

}  // namespace feldwerk::data::jet::testing
