// The Access driver and the data source "KEMO-Access" in the registry view:
// the two driver look-ups, whether the data source is listed, and its
// creation with the fixed settings.
#pragma once

#include <string>
#include <string_view>

#include "app/RegistryView.h"

namespace feldwerk::app {

inline constexpr const char* kDataSourceName = "KEMO-Access";
inline constexpr const char* kEnglishDriverName = "Microsoft Access Driver (*.mdb)";
inline constexpr const char* kGermanDriverName = "Microsoft Access-Treiber (*.mdb)";
inline constexpr std::size_t kValueBufferSize = 255;

class OdbcSchluessel {
  public:
    // registry is not owned and must outlive this object.
    explicit OdbcSchluessel(RegistryView& registry) : registry_(registry) {}

    // Reads a value below HKEY_LOCAL_MACHINE into out. False when the key or
    // value is missing, or when the value with its terminating zero does not
    // fit the 255-character buffer (out is then unchanged).
    bool ReadValue(std::string_view key, std::string_view name, std::string& out);
    // The "Driver" path of the English or the German driver entry.
    bool EnglishDriver(std::string& path);
    bool GermanDriver(std::string& path);
    // True when the list of data sources holds a value of that name
    // (its content is not looked at).
    bool DataSourceListed(std::string_view dataSource);
    // Writes the data source key, its engine key and the list entry, in that
    // order. False as soon as one of the three keys cannot be created; what
    // was written before stays.
    bool CreateDataSource(std::string_view driverPath, std::string_view dataSource);

  private:
    RegistryView& registry_;
};

}  // namespace feldwerk::app
