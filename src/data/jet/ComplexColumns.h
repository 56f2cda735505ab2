// What the complex columns of an ACE file hold (attachments, multiple
// values, a memo's version history), read from Access's table of them
// (MSysComplexColumns) and the names of their type tables, so that a message
// can say why a table with one stays read-only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace feldwerk::data::jet {

class PageFile;

enum class ComplexKind { Attachments, MultipleValues, VersionHistory, Unknown };

// The kind of each complex column of the file by its complex id
// (ColumnDef::complexId). Empty for a file without complex columns, and
// where the tables cannot be read: a caller treats a missing id as Unknown.
// Never throws but for allocation.
std::map<std::uint32_t, ComplexKind> ReadComplexKinds(const PageFile& file);

// The kind in words for the reason of a message: "attachments".
std::string ComplexKindText(ComplexKind kind);

}  // namespace feldwerk::data::jet
