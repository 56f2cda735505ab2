// Test support: makes tables of chosen columns and indexes in Access files,
// laid out as the files made by Access lay out theirs (the definition page,
// a page of usage map rows, an empty leaf page per index; text columns in
// the file's sort order): a new table with its catalogue row in a copy of
// an empty file, or a table of a real file redefined (its rows dropped, its
// catalogue row and column properties kept, so that a column named as a
// Required one stays required). Not part of the program, which never
// changes a schema; every fixture it makes must pass the consistency check.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/jet/TableDef.h"

namespace feldwerk::data::jet::testing {

struct FixtureColumn {
    std::string name;
    ColumnType type = ColumnType::Int32;
    std::uint16_t length = 0;  // text: characters; binary: bytes
    bool autoNumber = false;   // Long auto-number, or GUID auto-number for a GUID column
    std::uint8_t precision = 18, scale = 0;
    bool compressed = true;  // text: Unicode compression
};

struct FixtureIndex {
    std::string name;
    std::vector<std::pair<std::string, bool>> columns;  // name, ascending
    bool primaryKey = false;
    bool unique = false;
    bool ignoreNulls = false;
    bool required = false;
};

// Replaces the definition of table in the Access file at path. Throws
// std::runtime_error when the table is missing or the definition does not
// fit one page.
void RedefineTable(const std::string& path, const std::string& table,
                   const std::vector<FixtureColumn>& columns,
                   const std::vector<FixtureIndex>& indexes);

// Adds a table of columns and indexes to the Access file at path (a copy of
// an empty one, or any Jet 4 or ACE file): its definition as RedefineTable
// lays it out on a new page, and its row in the catalogue, whose indexes
// take it. Returns the definition's page. Throws std::runtime_error when a
// table of that name exists or the definition does not fit one page, and
// what the writer throws for a catalogue it cannot extend.
std::uint32_t CreateTable(const std::string& path, const std::string& table,
                          const std::vector<FixtureColumn>& columns,
                          const std::vector<FixtureIndex>& indexes);

}  // namespace feldwerk::data::jet::testing
