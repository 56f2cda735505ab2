// The text sort orders of Access files: which one a column's index keys
// follow (the column names it, the header names the database's), and their
// names in words for messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/jet/JetHeader.h"

namespace feldwerk::data::jet {

// A sort order as a file stores it: a Windows locale id and, in Jet 4 and
// ACE files, a version (Jet 3 has none: 0).
struct SortOrderId {
    std::uint16_t id = 0;
    std::uint8_t version = 0;
};

// The orders whose keys the engine makes.
enum class TextSortOrder : std::uint8_t {
    General,        // "General" of ACE files made by Access 2010 and later
    GeneralLegacy,  // "General" of Jet 4 files and of ACE files that keep it
    Jet3General,    // "General" of Jet 3 files (Access 97); read and checked only
};

inline constexpr std::uint16_t kGeneralSortOrder = 1033;

// The order of keys of a text column that names column in a file of format
// whose header names header; a column naming none (id 0) takes the header's.
// Returns nullopt for an order the engine does not know.
std::optional<TextSortOrder> TextSortOrderOf(JetFormat format, SortOrderId column,
                                             SortOrderId header) noexcept;

// A sort order in words, for the German and the English half of a message:
// {"Allgemein", "General"}, {"Türkisch (1055)", "Turkish (1055)"}, and for an
// id without a name {"Nummer 4711", "number 4711"}.
struct SortOrderName {
    std::string german;
    std::string english;
};
SortOrderName NameOfSortOrder(JetFormat format, SortOrderId order);

}  // namespace feldwerk::data::jet
