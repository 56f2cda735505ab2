/*
 * Runs SetUpDataSource against a table of ODBC configurations and checks the driver path it
 * returns or the exit it raises, the messages it shows and the files it leaves. Each case gets a
 * fresh TempFolder holding the driver list, the system's data sources and the user's file; the
 * call runs inside RunWithOdbcFiles and packs its result into one string. The files are read back
 * after that call, so a case fails on an unwanted write as well as on a wrong path.
 */
#include "app/OdbcSetup.h"

#include <gtest/gtest.h>

#include "IsolatedProcess.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "app/OdbcRegistry.h"
#include "app/ProgramExit.h"

namespace feldwerk::app {
namespace {

constexpr const char* kEnglish = "[Microsoft Access Driver (*.mdb)]\nDriver=/usr/lib/english.so\n";
constexpr const char* kGerman = "[Microsoft Access-Treiber (*.mdb)]\nDriver=/usr/lib/deutsch.so\n";
constexpr const char* kOther = "[SQLite3]\nDriver=/usr/lib/sqlite.so\n";

// The user's file as the driver manager writes the whole data source.
std::string Registered(const std::string& driverPath) {
    // Entry order and blank lines count, because the file is compared as a whole. The list entry
    // names the English driver even when driverPath belongs to the German one.
    return "[KEMO-Access]\nUID=\nDescription=Access Treiber für KEMO Programme\nDriver=" +
           driverPath +
           "\nFIL=MS Access;\nDriverId=25\nSafeTransactions=0\n\n"
           "[KEMO-Access\\Engines\\Jet]\nImplicitCommitSync=\nUserCommitSync=Yes\n"
           "MaxBufferSize=2048\nPageTimeout=5\nThreads=3\n\n"
           "[ODBC Data Sources]\nKEMO-Access=Microsoft Access Driver (*.mdb)\n\n";
}

constexpr const char* kCannotWrite =
    "exit=1\n17|KEMO-Feldwerk|Der ODBC-Eintrag 'Access' konnte nicht erzeugt werden!\rTragen Sie "
    "diesen manuell ein.\n";

struct Case {
    const char* name;
    std::string drivers;     // the system's odbcinst.ini
    std::string systemDsns;  // the system's odbc.ini ("" none)
    std::string userBefore;  // the user's file before ("" none)
    bool writable;           // false: the user's file cannot be created
    std::string outcome;     // "driver=<path>" or "exit=<code>", then the messages
    std::string userAfter;   // the user's file after
};

// These strings have to stand above kCases, which copies them while it is initialised; within a
// file such objects are set up in the order of their definitions.
const std::string kListedOnly = "[ODBC Data Sources]\nKEMO-Access=egal\n";
const std::string kListedWithOddValues =
    "[KEMO-Access]\nDriver=/alt.so\nDriverId=1\n\n[ODBC Data Sources]\nKEMO-Access=x\n";
// Eigenes is an entry the setup does not write itself; it has to survive, while Driver is replaced
// where it stands and the missing entries are added behind it.
const std::string kSectionNotListed = "[KEMO-Access]\nDriver=/alt.so\nEigenes=bleibt\n";

// A data source listed by the user or the system is left alone, even if its section is missing or
// differs. Otherwise a driver path is needed: no Access driver at all returns an empty path and
// writes nothing, but an entry with an empty path ends the program with code 1. The length limit
// is 254: a slash plus 253 letters is read, one letter more counts like no driver.
const Case kCases[] = {
    {"both drivers: the English one", std::string(kGerman) + kEnglish, "", "", true,
     "driver=/usr/lib/english.so\n", Registered("/usr/lib/english.so")},
    {"only the German driver", std::string(kOther) + kGerman, "", "", true,
     "driver=/usr/lib/deutsch.so\n", Registered("/usr/lib/deutsch.so")},
    {"no Access driver: built-in, nothing written", kOther, "", "", true, "driver=\n", ""},
    {"no Access driver, configuration not writable", kOther, "", "", false, "driver=\n", ""},
    {"English entry without a path value: the German one",
     std::string("[Microsoft Access Driver (*.mdb)]\nSetup=/x.so\n") + kGerman, "", "", true,
     "driver=/usr/lib/deutsch.so\n", Registered("/usr/lib/deutsch.so")},
    {"listed without its section: untouched", kEnglish, "", kListedOnly, true,
     "driver=/usr/lib/english.so\n", kListedOnly},
    {"listed with other values: untouched", kEnglish, "", kListedWithOddValues, true,
     "driver=/usr/lib/english.so\n", kListedWithOddValues},
    {"listed by the system: untouched", kEnglish, kListedOnly, "", false,
     "driver=/usr/lib/english.so\n", ""},
    {"section but not listed: written again over it", kEnglish, "", kSectionNotListed, true,
     "driver=/usr/lib/english.so\n",
     "[KEMO-Access]\nDriver=/usr/lib/english.so\nEigenes=bleibt\nUID=\n"
     "Description=Access Treiber für KEMO Programme\nFIL=MS Access;\nDriverId=25\n"
     "SafeTransactions=0\n\n[KEMO-Access\\Engines\\Jet]\nImplicitCommitSync=\nUserCommitSync=Yes\n"
     "MaxBufferSize=2048\nPageTimeout=5\nThreads=3\n\n"
     "[ODBC Data Sources]\nKEMO-Access=Microsoft Access Driver (*.mdb)\n\n"},
    {"not listed, configuration not writable", kEnglish, "", "", false, kCannotWrite, ""},
    {"driver with an empty path", "[Microsoft Access Driver (*.mdb)]\nDriver=\n", "", "", true,
     "exit=1\n17|KEMO-Feldwerk|Es wurde kein Access ODBC Treiber gefunden.\n", ""},
    {"driver with an empty path, already listed", "[Microsoft Access Driver (*.mdb)]\nDriver=\n",
     "", kListedOnly, true, "driver=\n", kListedOnly},
    {"path of 254 characters fits",
     "[Microsoft Access Driver (*.mdb)]\nDriver=/" + std::string(253, 'a') + "\n", "", "", true,
     "driver=/" + std::string(253, 'a') + "\n", Registered("/" + std::string(253, 'a'))},
    {"path of 255 characters is not read",
     "[Microsoft Access Driver (*.mdb)]\nDriver=/" + std::string(254, 'a') + "\n", "", "", true,
     "driver=\n", ""},
};

TEST(OdbcSetupTest, EachConfigurationTakesItsRoad) {
    for (const auto& c : kCases) {
        testing::TempFolder temp;
        temp.Write("sys/odbcinst.ini", c.drivers);
        // An empty text means no file is created; Read is expected to give an empty text for a
        // missing file, which lets the comparisons below serve both cases.
        if (!c.systemDsns.empty()) temp.Write("sys/odbc.ini", c.systemDsns);
        if (!c.userBefore.empty()) temp.Write("home/odbc.ini", c.userBefore);
        std::filesystem::create_directories(temp.Path() / "home");
        // A file where the user's folder should be: nothing can be created below it.
        if (!c.writable) temp.Write("blocked", "");
        const auto userFile = temp.Path() / (c.writable ? "home" : "blocked") / "odbc.ini";

        const auto outcome =
            testing::RunWithOdbcFiles((temp.Path() / "sys").string(), userFile.string(), [] {
                forms::ScriptedDialogs dialogs;
                OdbcRegistry registry;
                std::string out;
                // The exit is caught inside the callback so that the messages shown before it can
                // still be added to the result.
                try {
                    out = "driver=" + SetUpDataSource(dialogs, registry, "KEMO-Feldwerk") + "\n";
                } catch (const ProgramExit& exit) {
                    out = "exit=" + std::to_string(exit.Code()) + "\n";
                }
                for (const auto& call : dialogs.calls) {
                    out += std::to_string(call.style) + "|" + call.title + "|" + call.text + "\n";
                }
                return out;
            });
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(temp.Read("home/odbc.ini"), c.userAfter) << c.name;
        EXPECT_EQ(temp.Read("sys/odbc.ini"), c.systemDsns) << c.name;
        EXPECT_EQ(temp.Read("blocked"), "") << c.name;
    }
}

}  // namespace
}  // namespace feldwerk::app
