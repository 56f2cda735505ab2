/*
 * Runs the start-up sequence of driver look-up, list check and creation, ending either in a driver
 * path or in a message followed by ProgramExit.
 */
#include "app/OdbcSetup.h"

#include "app/MessageStyle.h"
#include "app/OdbcSchluessel.h"
#include "app/ProgramExit.h"

namespace feldwerk::app {

std::string SetUpDataSource(Dialogs& dialogs, RegistryView& registry,
                            std::string_view defaultTitle) {
    OdbcSchluessel keys(registry);
    std::string driverPath;
    // A failed look-up leaves driverPath unchanged, so the German one is tried only after the
    // English one fails.
    if (!keys.EnglishDriver(driverPath) && !keys.GermanDriver(driverPath)) {
        return {};  // the built-in driver: no other program could use such a data source
    }
    if (keys.DataSourceListed(kDataSourceName)) return driverPath;
    // Reached when a driver entry exists but its "Driver" value is empty.
    if (driverPath.empty()) {
        dialogs.MsgBox("Es wurde kein Access ODBC Treiber gefunden.", kOkCancel + kCritical,
                       defaultTitle);
        throw ProgramExit(kExitFatal);
    }
    if (!keys.CreateDataSource(driverPath, kDataSourceName)) {
        dialogs.MsgBox(
            "Der ODBC-Eintrag 'Access' konnte nicht erzeugt werden!\rTragen Sie diesen manuell "
            "ein.",
            kOkCancel + kCritical, defaultTitle);
        throw ProgramExit(kExitFatal);
    }
    return driverPath;
}

}  // namespace feldwerk::app
