/*
 * Turns the first page of an Access file into a JetHeader and refuses files without the expected
 * layout. Read tells the format from the unmasked bytes at the front, derives the page size,
 * unmasks the next stretch of the header and only then takes the key, code page and password from
 * it. The key in turn lets it decode page 2 and test that page's type. Read keeps the password but
 * does not check it; that is left to a later call of CheckPassword.
 */
#include "data/jet/JetHeader.h"

#include <glib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "data/jet/JetRc4.h"
#include "data/values/DataError.h"

namespace feldwerk::data {

namespace {

constexpr std::size_t kJet3PageSize = 2048;
constexpr std::size_t kJet4PageSize = 4096;
// The offsets below count from the start of the page, not from here. The signature and version lie
// before this point, so they can be read before unmasking.
constexpr std::size_t kMaskedStart = 0x18;
constexpr std::size_t kCodePageOffset = 0x3c;
constexpr std::size_t kKeyOffset = 0x3e;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kCreationDateOffset = 0x72;
constexpr std::array<std::uint8_t, 4> kHeaderKey = {0xc7, 0xda, 0x39, 0x6b};

// Does no bounds check: at + 3 must lie inside the page. Each byte is widened before its shift so
// that a high top byte cannot overflow a signed int.
std::uint32_t Le32(const std::vector<std::uint8_t>& page, std::size_t at) {
    return static_cast<std::uint32_t>(page[at]) | static_cast<std::uint32_t>(page[at + 1]) << 8 |
           static_cast<std::uint32_t>(page[at + 2]) << 16 |
           static_cast<std::uint32_t>(page[at + 3]) << 24;
}

[[noreturn]] void NotADatabase(const std::string& path) {
    throw DataError(errc::kNotADatabase, "Unerkanntes Datenbankformat '" + path +
                                             "' / Unrecognized database format '" + path + "'");
}

[[noreturn]] void CannotOpen(const std::string& path) {
    throw DataError(errc::kCannotOpen, "Die Datei '" + path +
                                           "' kann nicht geöffnet werden / The file '" + path +
                                           "' cannot be opened");
}

std::vector<std::uint8_t> ReadPage(std::ifstream& in, std::size_t page, std::size_t size,
                                   const std::string& path) {
    std::vector<std::uint8_t> bytes(size);
    in.seekg(static_cast<std::streamoff>(page * size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A read that ends early also sets the stream's fail state, so a partly filled page is never
    // returned.
    if (!in) CannotOpen(path);
    return bytes;
}

// Jet 3 keeps up to 20 bytes in the file's code page, Jet 4 up to 20 UCS-2
// characters masked again with the integer part of the creation date.
std::string StoredPassword(const std::vector<std::uint8_t>& page, JetFormat format) {
    if (format == JetFormat::Jet3) {
        // A password of the full 20 bytes has no terminator, so the count ends the scan as well as
        // a zero byte.
        std::size_t length = 0;
        while (length < 20 && page[kPasswordOffset + length] != 0) ++length;
        if (length == 0) return {};
        std::unique_ptr<gchar, decltype(&g_free)> text(
            g_convert(reinterpret_cast<const gchar*>(&page[kPasswordOffset]),
                      static_cast<gssize>(length), "UTF-8", "WINDOWS-1252", nullptr, nullptr,
                      nullptr),
            &g_free);
        // A password the code page cannot express matches nothing typed.
        return text ? std::string(text.get()) : std::string(1, '\0');
    }
    double created = 0;
    // Offset 0x72 is not aligned for a double, so the bytes are copied rather than read through a
    // cast pointer.
    std::memcpy(&created, &page[kCreationDateOffset], sizeof created);
    const double whole = std::isfinite(created) ? std::floor(created) : 0.0;
    // Converting a double outside the int32 range is undefined, hence the test first; such a date
    // gives mask 0. A date of 37623.5 gives 37623 = 0x92F7, whose bytes F7 92 00 00 repeat over
    // the password, so every second character is stored unchanged.
    const auto mask = static_cast<std::uint32_t>(
        whole >= -2147483648.0 && whole <= 2147483647.0 ? static_cast<std::int32_t>(whole) : 0);
    std::vector<gunichar2> units;
    for (std::size_t i = 0; i < 20; ++i) {
        std::array<std::uint8_t, 2> b{};
        for (std::size_t k = 0; k < 2; ++k) {
            const std::size_t at = 2 * i + k;
            b[k] = page[kPasswordOffset + at] ^ static_cast<std::uint8_t>(mask >> (8 * (at % 4)));
        }
        const auto unit = static_cast<gunichar2>(b[0] | b[1] << 8);
        if (unit == 0) break;
        units.push_back(unit);
    }
    if (units.empty()) return {};
    std::unique_ptr<gchar, decltype(&g_free)> text(
        g_utf16_to_utf8(units.data(), static_cast<glong>(units.size()), nullptr, nullptr, nullptr),
        &g_free);
    // Units that are not valid UTF-16 give one NUL instead of an empty text, because an empty
    // password_ would make CheckPassword accept anything.
    return text ? std::string(text.get()) : std::string(1, '\0');
}

}  // namespace

JetHeader JetHeader::Read(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) CannotOpen(path);
    if (!std::filesystem::is_regular_file(status)) NotADatabase(path);
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) CannotOpen(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) CannotOpen(path);
    // Tested before the first read, so that a file too short for a page is reported as no database
    // and not as unreadable.
    if (size < kJet3PageSize) NotADatabase(path);

    // The smaller page size serves for the first look, since the format is not known yet.
    auto page = ReadPage(in, 0, kJet3PageSize, path);
    static constexpr std::array<std::uint8_t, 4> kMagic = {0x00, 0x01, 0x00, 0x00};
    if (!std::equal(kMagic.begin(), kMagic.end(), page.begin())) NotADatabase(path);
    // The view spans 15 letters and the closing NUL; the explicit 16 in the comparisons keeps that
    // NUL in the literals.
    const std::string_view engine(reinterpret_cast<const char*>(&page[4]), 16);
    const bool jetName = engine == std::string_view("Standard Jet DB\0", 16);
    const bool aceName = engine == std::string_view("Standard ACE DB\0", 16);
    // The version is one byte; Access 2010 sets the byte after it too.
    const std::uint8_t version = page[0x14];

    JetHeader header;
    if (jetName && version == 0) {
        header.format_ = JetFormat::Jet3;
    } else if (jetName && version == 1) {
        header.format_ = JetFormat::Jet4;
    } else if (aceName && version >= 2 && version <= 6) {
        header.format_ = JetFormat::Ace;
    } else {
        NotADatabase(path);
    }
    header.pageSize_ = header.format_ == JetFormat::Jet3 ? kJet3PageSize : kJet4PageSize;
    header.fileSize_ = size;
    // The smallest file accepted is thus 6144 bytes for Jet 3 and 12288 for the others, which also
    // guarantees that page 2 exists.
    if (size % header.pageSize_ != 0 || size / header.pageSize_ < 3) NotADatabase(path);
    if (header.pageSize_ != page.size()) page = ReadPage(in, 0, header.pageSize_, path);

    const std::size_t masked = header.format_ == JetFormat::Jet3 ? 126 : 128;
    // Unmasks in place. It must run once and before the key, code page or password is read, as all
    // three lie in this range.
    ApplyRc4(kHeaderKey, std::span(page).subspan(kMaskedStart, masked));
    header.key_ = Le32(page, kKeyOffset);
    header.codePage_ =
        static_cast<std::uint16_t>(page[kCodePageOffset] | page[kCodePageOffset + 1] << 8);
    if (header.key_ != 0 && header.format_ == JetFormat::Ace) {
        throw DataError(errc::kEncrypted,
                        "Verschlüsselte Access-Dateien können nicht gelesen werden / Encrypted "
                        "Access files cannot be read");
    }

    // Page 2 holds the catalogue's table definition; libmdb starts there.
    auto catalog = ReadPage(in, 2, header.pageSize_, path);
    if (header.key_ != 0) {
        // Each page has its own key: the header's key XOR the page number, lowest byte first. A
        // key of 0x12345678 gives 0x1234567A for page 2, used as 7A 56 34 12.
        const std::uint32_t pageKey = header.key_ ^ 2u;
        const std::array<std::uint8_t, 4> key = {
            static_cast<std::uint8_t>(pageKey), static_cast<std::uint8_t>(pageKey >> 8),
            static_cast<std::uint8_t>(pageKey >> 16), static_cast<std::uint8_t>(pageKey >> 24)};
        ApplyRc4(key, catalog);
    }
    // For an encoded file this also shows that the key fits, since a wrong one would hardly yield
    // this byte.
    if (catalog[0] != 0x02) NotADatabase(path);

    // ACE keeps no password in its header: a protected ACE file is encrypted.
    if (header.format_ != JetFormat::Ace) header.password_ = StoredPassword(page, header.format_);
    return header;
}

void JetHeader::CheckPassword(std::string_view password) const {
    // The comparison is byte by byte against UTF-8, so the caller must pass UTF-8 too.
    if (password_.empty() || password == password_) return;
    throw DataError(errc::kPasswordRefused, "Kein gültiges Kennwort / Not a valid password");
}

}  // namespace feldwerk::data
