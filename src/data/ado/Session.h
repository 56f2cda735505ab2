// The shared state of one program run: the values every window and procedure
// reads and writes (command line, logon name, the two connections, the record
// sets, the counts). One object, created in main() and passed to whoever needs it.
#pragma once

#include <cstdint>
#include <string>

#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"

namespace feldwerk::data {

struct Session {
    // Both connections open the same statement texts; they are parsed once.
    Session() { conImport.ShareStatements(conZiel); }

    std::string Befehlszeile;    // command line text; not empty during a batch run
    std::int16_t Batchlauf = 0;  // 1 once the batch runner has started
    std::string Anmeldename;     // logon name shown in the main window

    Connection conZiel;    // target
    Connection conImport;  // import
    Recordset rsZiel;      // target records matching the key
    Recordset rsImport;    // import table
    Recordset rsNeusatz;   // insertion checks and key counts

    double Zielanzahl = 0;  // record counts of the current queries
    double Importanzahl = 0;
    double Keyanzahl = 0;

    std::string Autowertfeld;  // count column alias
    std::int16_t Autowertanzahl = 0;
    std::int16_t Anzeige = 0;  // 1: field rows refreshed; 0: notice only
    double Zielposition = 0;   // 1-based current record numbers
    double Importposition = 0;
    double Abgeglichen = 0;  // records updated or appended in this run
};

}  // namespace feldwerk::data
