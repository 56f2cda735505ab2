// Record counting: how many records the current query of a record set
// yields, by a COUNT query, without moving the record set itself.
#pragma once

#include <string>
#include <string_view>

#include "data/ado/Session.h"

namespace feldwerk::data {

// The count query for a record set whose source is source: the whole table
// "SELECT COUNT(*) as [alias] FROM [table];" when alias is empty or the source
// does not begin with "Select * from" (any letter case), otherwise the source
// with that head rewritten to "Select count (*) from ". Nothing after the head
// is touched, so a key text holding the same words keeps them.
std::string CountQuery(std::string_view source, std::string_view alias, std::string_view table);

// Zielanzahl = the count of rsZiel's current query on conZiel; 0 without a
// query when rsZiel has no current record. table: the chosen table's name.
// Throws the data layer's errors.
void SatzzahlZiel(Session& s, std::string_view table);

// Importanzahl, the same for rsImport on conImport.
void SatzzahlImport(Session& s, std::string_view table);

// Keyanzahl = how many import records rsZiel's current query yields when run
// on conImport (through rsNeusatz, which is closed afterwards).
void SatzzahlKey(Session& s, std::string_view table);

}  // namespace feldwerk::data
