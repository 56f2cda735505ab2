/*
 * Turns driver look-ups and the registration of a data source into reads and writes on a registry
 * view, all below HKEY_LOCAL_MACHINE. Driver look-ups share one length-limited read. Registration
 * writes three keys and ends with the list entry, which is the one the listed check reads.
 */
#include "app/OdbcSchluessel.h"

namespace feldwerk::app {
namespace {

constexpr std::string_view kDriverKeyPrefix = "SOFTWARE\\ODBC\\ODBCINST.INI\\";
constexpr std::string_view kSourceKeyPrefix = "SOFTWARE\\ODBC\\ODBC.INI\\";
constexpr std::string_view kSourceListKey = "SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources";

RegEntry Text(std::string name, std::string data) {
    return RegEntry{std::move(name), RegValue{std::move(data), kRegSz}};
}

RegEntry Number(std::string name, unsigned long data) {
    return RegEntry{std::move(name), RegValue{std::to_string(data), kRegDword}};
}

}  // namespace

bool OdbcSchluessel::ReadValue(std::string_view key, std::string_view name, std::string& out) {
    const auto value = registry_.ReadValue(Hive::LocalMachine, key, name);
    // The terminating zero counts towards the limit of 255: data of 254 characters passes, data of
    // 255 is refused.
    if (!value || value->data.size() + 1 > kValueBufferSize) return false;
    out = value->data;
    return true;
}

bool OdbcSchluessel::EnglishDriver(std::string& path) {
    return ReadValue(std::string(kDriverKeyPrefix) + kEnglishDriverName, "Driver", path);
}

bool OdbcSchluessel::GermanDriver(std::string& path) {
    return ReadValue(std::string(kDriverKeyPrefix) + kGermanDriverName, "Driver", path);
}

bool OdbcSchluessel::DataSourceListed(std::string_view dataSource) {
    // Asks the registry directly, so a listed value too long for ReadValue still counts as listed.
    return registry_.ReadValue(Hive::LocalMachine, kSourceListKey, dataSource).has_value();
}

bool OdbcSchluessel::CreateDataSource(std::string_view driverPath, std::string_view dataSource) {
    const std::string sourceKey = std::string(kSourceKeyPrefix) + std::string(dataSource);
    if (!registry_.WriteKey(
            Hive::LocalMachine, sourceKey,
            {Text("UID", ""), Text("Description", "Access Treiber für KEMO Programme"),
             Text("Driver", std::string(driverPath)), Text("FIL", "MS Access;"),
             Number("DriverId", 25), Number("SafeTransactions", 0)})) {
        return false;
    }
    if (!registry_.WriteKey(
            Hive::LocalMachine, sourceKey + "\\Engines\\Jet",
            {Text("ImplicitCommitSync", ""), Text("UserCommitSync", "Yes"),
             Number("MaxBufferSize", 2048), Number("PageTimeout", 5), Number("Threads", 3)})) {
        return false;
    }
    // Written last, so that a failure in either key above does not put the name on the list and
    // DataSourceListed does not report a half-written source.
    return registry_.WriteKey(Hive::LocalMachine, kSourceListKey,
                              {Text(std::string(dataSource), kEnglishDriverName)});
}

}  // namespace feldwerk::app
