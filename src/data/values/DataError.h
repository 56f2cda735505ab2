// Errors raised by the data layer. Every failure of a database operation is a
// DataError carrying the number the rest of the program relies on (the ADO and
// Jet numbers the original reported), a source and a description.
#pragma once

#include <stdexcept>
#include <string>

namespace feldwerk::data {

// The numbers callers test. Keep them in step with resources/JetFehler.txt.
namespace errc {
inline constexpr long kPasswordRefused = -2147467259;
inline constexpr long kNoSuchTable = 3078;
inline constexpr long kNotADatabase = 3343;
inline constexpr long kCannotOpen = 3051;
inline constexpr long kReadOnly = 3027;
inline constexpr long kValueTooLong = -2147217887;
inline constexpr long kNullNotAllowed = 3315;
inline constexpr long kConversion = 3421;
inline constexpr long kSyntax = -2147217900;
inline constexpr long kNoCurrentRecord = 3021;
inline constexpr long kDuplicateKey = 3022;
inline constexpr long kEncrypted = 3031;
inline constexpr long kDamaged = 3049;
inline constexpr long kObjectClosed = 3704;
inline constexpr long kObjectOpen = 3705;
inline constexpr long kItemNotFound = 3265;
inline constexpr long kLocked = 3218;
inline constexpr long kDiskFull = 3026;
inline constexpr long kChangedMeanwhile = 3197;
inline constexpr long kKeyReferenced = 3200;
inline constexpr long kNoRelatedRecord = 3201;
inline constexpr long kOdbcFailed = 3146;
}  // namespace errc

inline constexpr const char* kDataSource = "KEMO-Feldwerk Datenschicht";

class DataError : public std::runtime_error {
  public:
    // source defaults to the data layer's own name.
    DataError(long number, std::string description, std::string source = kDataSource)
        : std::runtime_error(description),
          number_(number),
          source_(std::move(source)),
          description_(std::move(description)) {}

    long Number() const noexcept { return number_; }
    const std::string& Source() const noexcept { return source_; }
    const std::string& Description() const noexcept { return description_; }

  private:
    long number_;
    std::string source_;
    std::string description_;
};

}  // namespace feldwerk::data
