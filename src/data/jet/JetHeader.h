// The database definition page of an Access file, checked before libmdb sees
// the file: libmdb trusts the header and the page layout, so a file that is
// not a sound Jet 3, Jet 4 or ACE database is refused here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace feldwerk::data {

enum class JetFormat { Jet3, Jet4, Ace };

class JetHeader {
  public:
    // Reads and checks the file at path: signature, known version, page size
    // (2048 for Jet 3, 4096 otherwise), a length that is a whole number of at
    // least three pages, and the catalogue's table definition on page 2.
    // Throws DataError 3051 when the file cannot be read, 3343 when it is not
    // such a database, 3031 when it is an encrypted ACE file.
    static JetHeader Read(const std::string& path);

    JetFormat Format() const noexcept { return format_; }
    std::size_t PageSize() const noexcept { return pageSize_; }
    std::uint64_t FileSize() const noexcept { return fileSize_; }
    // The page encoding key; non-zero for an encoded Jet 3/4 file, whose pages
    // libmdb decodes itself.
    std::uint32_t EncodingKey() const noexcept { return key_; }
    bool HasPassword() const noexcept { return !password_.empty(); }
    // The code page of the file's single-byte texts (Jet 3); 1252 for Western
    // European Windows.
    std::uint16_t CodePage() const noexcept { return codePage_; }

    // Checks a connection's password against the one in the header as the
    // Access engine does: a file without a password takes any; otherwise the
    // texts must be equal, letter case included. Throws DataError
    // -2147467259 when the password is missing or wrong.
    void CheckPassword(std::string_view password) const;

  private:
    JetFormat format_ = JetFormat::Jet4;
    std::size_t pageSize_ = 4096;
    std::uint64_t fileSize_ = 0;
    std::uint32_t key_ = 0;
    std::uint16_t codePage_ = 0;
    std::string password_;  // UTF-8; "" when the file has none
};

}  // namespace feldwerk::data
