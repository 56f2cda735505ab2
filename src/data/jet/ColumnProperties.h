// The design properties Access keeps for a table's columns in the
// catalogue's LvProp value (a property block: "MR2\0", a chunk of property
// names, then one chunk of values per object): of them the writer enforces
// Required (no Null) and AllowZeroLength (no empty text when it is No), as
// the Access engine does on every write.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace feldwerk::data::jet {

class PageFile;

struct ColumnRules {
    bool required = false;
    bool allowZeroLength = true;
};

// The rules of each column of the table defined on tableDefPage, by column
// name as the catalogue spells it (columns without properties are absent).
// Throws FormatError when the catalogue or the property block cannot be read.
std::map<std::string, ColumnRules> ReadColumnRules(const PageFile& file,
                                                   std::uint32_t tableDefPage);

// The same from the bytes of a property block (for tests); empty bytes give
// no rules.
std::map<std::string, ColumnRules> ParseColumnRules(std::span<const std::uint8_t> block);

}  // namespace feldwerk::data::jet
