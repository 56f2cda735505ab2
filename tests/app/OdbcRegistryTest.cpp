/*
 * Exercises registry-style reads and writes that OdbcRegistry carries out on ini files. The key
 * part after ODBCINST.INI or ODBC.INI names a section, and the value name an entry in it. Each
 * test lays out the files in a TempFolder and passes the system folder and the user's file to
 * RunWithOdbcFiles, whose callback does the registry calls and gathers the results in one string.
 * The expectations then compare that string and, after writes, the files themselves.
 */
#include "app/OdbcRegistry.h"

#include <gtest/gtest.h>

#include "IsolatedProcess.h"
#include "TempFolder.h"

namespace feldwerk::app {
namespace {

constexpr const char* kDriverKey = "SOFTWARE\\ODBC\\ODBCINST.INI\\Microsoft Access Driver (*.mdb)";
constexpr const char* kListKey = "SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources";

// The brackets keep an empty value apart from a missing one: Setup= shows as [], while the unknown
// entry Fehlt shows as none.
std::string Show(const std::optional<RegValue>& value) {
    return value ? "[" + value->data + "]" : "none";
}

TEST(OdbcRegistryTest, ReadsTheDriverListAndBothDataSourceFiles) {
    testing::TempFolder temp;
    temp.Write("sys/odbcinst.ini",
               "[Microsoft Access Driver (*.mdb)]\nDriver=/usr/lib/access.so\nSetup=\n");
    temp.Write("sys/odbc.ini", "[ODBC Data Sources]\nSystemweit=x\n");
    temp.Write("user.ini", "[ODBC Data Sources]\nKEMO-Access=egal\n[Eigene]\nUID=\n");
    const auto result = testing::RunWithOdbcFiles(
        (temp.Path() / "sys").string(), (temp.Path() / "user.ini").string(), [] {
            OdbcRegistry registry;
            const auto lm = Hive::LocalMachine;
            std::string out;
            out += Show(registry.ReadValue(lm, kDriverKey, "Driver")) + "\n";
            out += Show(registry.ReadValue(
                       lm, "software\\odbc\\odbcinst.ini\\microsoft access driver (*.mdb)",
                       "driver")) +
                   "\n";
            out += Show(registry.ReadValue(lm, kDriverKey, "Setup")) + "\n";
            out += Show(registry.ReadValue(lm, kDriverKey, "Fehlt")) + "\n";
            out += Show(registry.ReadValue(
                       lm, "SOFTWARE\\ODBC\\ODBCINST.INI\\Microsoft Access-Treiber (*.mdb)",
                       "Driver")) +
                   "\n";
            out += Show(registry.ReadValue(Hive::CurrentUser, kDriverKey, "Driver")) + "\n";
            // One key covers two files here: KEMO-Access stands in user.ini and Systemweit in
            // sys/odbc.ini, and both are found under the same list key.
            out += Show(registry.ReadValue(lm, kListKey, "KEMO-Access")) + "\n";
            out += Show(registry.ReadValue(lm, kListKey, "Systemweit")) + "\n";
            out += Show(registry.ReadValue(lm, "SOFTWARE\\ODBC\\ODBC.INI\\Eigene", "UID")) + "\n";
            out +=
                Show(registry.ReadValue(lm, "System\\CurrentControlSet\\Control", "Current User")) +
                "\n";
            return out;
        });
    EXPECT_EQ(result,
              "[/usr/lib/access.so]\n"  // the driver's path
              "[/usr/lib/access.so]\n"  // key and value names ignore letter case
              "[]\n"                    // an empty value is there
              "none\n"                  // a missing value is not
              "none\n"                  // a driver that is not installed
              "none\n"                  // only below HKEY_LOCAL_MACHINE
              "[egal]\n"                // the user's data sources
              "[x]\n"                   // the system's data sources
              "[]\n"
              "none\n");  // any other key
}

TEST(OdbcRegistryTest, WritesOnlyDataSourceKeysIntoTheUsersFile) {
    testing::TempFolder temp;
    temp.Write("sys/odbcinst.ini", "[Microsoft Access Driver (*.mdb)]\nDriver=/a.so\n");
    temp.Write("not-a-folder", "");
    const auto run = [&](const std::string& userFile) {
        return testing::RunWithOdbcFiles((temp.Path() / "sys").string(), userFile, [] {
            OdbcRegistry registry;
            // Both types end up as plain text in the file: the kRegDword entry with the data 25
            // becomes the line B=25.
            const std::vector<RegEntry> values{{"A", {"1", kRegSz}}, {"B", {"25", kRegDword}}};
            std::string out;
            out += registry.WriteKey(Hive::LocalMachine, "SOFTWARE\\ODBC\\ODBC.INI\\Neu", values)
                       ? "1"
                       : "0";
            out += registry.WriteKey(Hive::LocalMachine, kDriverKey, values) ? "1" : "0";
            out += registry.WriteKey(Hive::CurrentUser, "SOFTWARE\\ODBC\\ODBC.INI\\Neu", values)
                       ? "1"
                       : "0";
            return out;
        });
    };
    // One digit per WriteKey call: the data source key below LocalMachine is accepted and lands in
    // the user's file, while the driver key and the same data source key below CurrentUser are
    // refused.
    EXPECT_EQ(run((temp.Path() / "user.ini").string()), "100");
    EXPECT_EQ(temp.Read("user.ini"), "[Neu]\nA=1\nB=25\n\n");
    EXPECT_EQ(temp.Read("sys/odbcinst.ini"), "[Microsoft Access Driver (*.mdb)]\nDriver=/a.so\n");

    // not-a-folder is a regular file, so no user.ini can be created below it and the first write
    // has to report failure as well.
    EXPECT_EQ(run((temp.Path() / "not-a-folder" / "user.ini").string()), "000");
}

}  // namespace
}  // namespace feldwerk::app
