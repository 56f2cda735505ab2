/*
 * Works out what each complex column holds by joining the catalogue with the rows of
 * MSysComplexColumns: a row pairs a complex id with the object id of a type table, and that
 * table's name decides the kind. A DataError ends the reading quietly, and the kinds found before
 * it stay in the result.
 */
#include "data/jet/ComplexColumns.h"

#include "data/jet/Catalog.h"
#include "data/jet/FormatError.h"
#include "data/jet/TableScan.h"
#include "data/jet/ValueDecoder.h"

namespace feldwerk::data::jet {

std::map<std::uint32_t, ComplexKind> ReadComplexKinds(const PageFile& file) {
    std::map<std::uint32_t, ComplexKind> kinds;
    try {
        std::map<std::int32_t, std::string> names;
        std::uint32_t columnsTable = 0;
        for (const auto& e : ReadCatalog(file)) {
            names[e.id] = e.name;
            if (e.IsLocalTable() && e.name == "MSysComplexColumns") columnsTable = e.TableDefPage();
        }
        if (columnsTable == 0) return kinds;
        const TableDef def = ReadTableDef(file, columnsTable);
        const ColumnDef *id = nullptr, *type = nullptr;
        for (const auto& c : def.columns) {
            if (c.name == "ComplexID") id = &c;
            if (c.name == "ComplexTypeObjectID") type = &c;
        }
        if (id == nullptr || type == nullptr) return kinds;
        ScanTable(file, def, [&](const TableRow&, const RowView& row) {
            const Value i = DecodeValue(file, columnsTable, *id, row.Get(*id));
            const Value t = DecodeValue(file, columnsTable, *type, row.Get(*type));
            // A row whose id or type is not an integer, Null included, is passed over, and the
            // scan goes on.
            if (!i.IsInteger() || !t.IsInteger()) return;
            // The type tables: MSysComplexType_Attachment, _Text, _Long, ...
            // and MSysComplexTypeVH_... for a memo's history.
            const std::string& name = names[static_cast<std::int32_t>(t.IntegerValue())];
            // An object id the catalogue lacks gives an empty name, which matches no prefix below
            // and so stays Unknown.
            ComplexKind kind = ComplexKind::Unknown;
            // The exact name has to be tested before the general prefix MSysComplexType_, which it
            // also begins with and which would make it MultipleValues.
            if (name == "MSysComplexType_Attachment") {
                kind = ComplexKind::Attachments;
            } else if (name.rfind("MSysComplexTypeVH_", 0) == 0) {
                kind = ComplexKind::VersionHistory;
            } else if (name.rfind("MSysComplexType_", 0) == 0) {
                kind = ComplexKind::MultipleValues;
            }
            kinds[static_cast<std::uint32_t>(i.IntegerValue())] = kind;
        });
    } catch (const DataError&) {
        // A damaged table of complex columns: every kind stays unknown.
    }
    return kinds;
}

std::string ComplexKindText(ComplexKind kind) {
    switch (kind) {
        case ComplexKind::Attachments:
            return "attachments";
        case ComplexKind::MultipleValues:
            return "multiple values";
        case ComplexKind::VersionHistory:
            return "a memo's version history";
        case ComplexKind::Unknown:
            // Unknown leaves the switch for the wording that names both possibilities.
            break;
    }
    return "attachments or multiple values";
}

}  // namespace feldwerk::data::jet
