// The catalogue (MSysObjects, whose definition is on page 2): the name, kind
// and table definition page of every object, so that a table can be found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace feldwerk::data::jet {

class PageFile;

struct CatalogEntry {
    std::string name;
    std::int32_t id = 0;
    std::int32_t parentId = 0;
    std::int16_t type = 0;    // 1 local table, 4/6 linked tables, 5 query, ...
    std::uint32_t flags = 0;  // 0x80000000 / 0x2: system objects

    bool IsLocalTable() const noexcept { return type == 1; }
    // Access's own tables: named MSys... and flagged system (0x80000000) or hidden (0x2).
    bool IsSystem() const noexcept {
        return name.rfind("MSys", 0) == 0 && (flags & 0x80000002u) != 0;
    }
    // A table's definition page: the low 24 bits of its id.
    std::uint32_t TableDefPage() const noexcept {
        return static_cast<std::uint32_t>(id) & 0xffffffu;
    }
};

// Reads every row of the catalogue. Throws FormatError when the catalogue's
// definition or rows cannot be read, or it lacks the columns Id, ParentId,
// Name, Type and Flags.
std::vector<CatalogEntry> ReadCatalog(const PageFile& file);

}  // namespace feldwerk::data::jet
