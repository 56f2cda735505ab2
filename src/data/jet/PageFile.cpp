#include "data/jet/PageFile.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

#include "data/jet/JetRc4.h"
#include "data/values/DataError.h"

namespace feldwerk::data::jet {

namespace {

constexpr std::size_t kMaskedStart = 0x18;
constexpr std::size_t kKeyOffset = 0x3e;
constexpr std::array<std::uint8_t, 4> kHeaderMask = {0xc7, 0xda, 0x39, 0x6b};

[[noreturn]] void NotADatabase(const std::string& name, const std::string& why) {
    throw DataError(errc::kNotADatabase, "Unerkanntes Datenbankformat '" + name +
                                             "' / Unrecognized database format '" + name +
                                             "': " + why);
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

PageFile PageFile::Open(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw DataError(errc::kCannotOpen, "Die Datei '" + path +
                                               "' kann nicht geöffnet werden / The file '" + path +
                                               "' cannot be opened");
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw DataError(errc::kCannotOpen, "Die Datei '" + path +
                                               "' kann nicht gelesen werden / The file '" + path +
                                               "' cannot be read");
    }
    return FromBytes(std::move(bytes), path);
}

PageFile PageFile::FromBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    PageFile file;
    file.name_ = name;
    if (bytes.size() < 0x18 + 128) NotADatabase(name, "shorter than a header page");
    static constexpr std::array<std::uint8_t, 4> kMagic = {0x00, 0x01, 0x00, 0x00};
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        NotADatabase(name, "no database signature");
    }
    const std::string_view engine(reinterpret_cast<const char*>(&bytes[4]), 16);
    const bool jet = engine == std::string_view("Standard Jet DB\0", 16);
    const bool ace = engine == std::string_view("Standard ACE DB\0", 16);
    // One byte: the bytes after it are no part of the version (ACE 14 sets 0x15).
    file.version_ = bytes[0x14];
    JetFormat format;
    if (jet && file.version_ == 0) {
        format = JetFormat::Jet3;
    } else if (jet && file.version_ == 1) {
        format = JetFormat::Jet4;
    } else if (ace && file.version_ >= 2 && file.version_ <= 6) {
        format = JetFormat::Ace;
    } else {
        NotADatabase(name, "unknown version " + std::to_string(file.version_));
    }
    file.layout_ = &Layout::For(format);
    const std::size_t pageSize = file.layout_->pageSize;
    if (bytes.size() < 3 * pageSize) NotADatabase(name, "shorter than three pages");
    file.pageCount_ = static_cast<std::uint32_t>(bytes.size() / pageSize);
    file.trailing_ = bytes.size() % pageSize;

    // The header's masked area: 126 bytes in Jet 3, 128 in later versions.
    const std::size_t masked = format == JetFormat::Jet3 ? 126 : 128;
    ApplyRc4(kHeaderMask, std::span(bytes).subspan(kMaskedStart, masked));
    file.key_ = Le32(bytes, kKeyOffset);
    if (file.key_ != 0 && format == JetFormat::Ace) {
        throw DataError(errc::kEncrypted,
                        "Verschlüsselte Access-Dateien können nicht gelesen werden / Encrypted "
                        "Access files cannot be read");
    }
    file.codePage_ = static_cast<std::uint16_t>(bytes[file.layout_->headerCodePage] |
                                                bytes[file.layout_->headerCodePage + 1] << 8);
    const std::size_t sort = file.layout_->headerSortOrder;
    file.sortOrder_ = static_cast<std::uint16_t>(bytes[sort] | bytes[sort + 1] << 8);
    file.sortVersion_ = format == JetFormat::Jet3 ? 0 : bytes[sort + 3];
    file.bytes_ = std::move(bytes);
    file.Decode();
    if (file.TypeOf(2) != static_cast<std::uint8_t>(PageType::TableDef)) {
        NotADatabase(name, "page 2 holds no table definition");
    }
    return file;
}

void PageFile::Decode() {
    if (key_ == 0) return;
    // Each page but the header is encoded with the file's key xor its number.
    const std::size_t size = layout_->pageSize;
    for (std::uint32_t n = 1; n < pageCount_; ++n) {
        const std::uint32_t pageKey = key_ ^ n;
        const std::array<std::uint8_t, 4> key = {
            static_cast<std::uint8_t>(pageKey), static_cast<std::uint8_t>(pageKey >> 8),
            static_cast<std::uint8_t>(pageKey >> 16), static_cast<std::uint8_t>(pageKey >> 24)};
        ApplyRc4(key, std::span(bytes_).subspan(n * size, size));
    }
}

PageView PageFile::Page(std::uint32_t n) const {
    if (n >= pageCount_) {
        throw FormatError(n, "page " + std::to_string(n) + " is beyond the end of the file (" +
                                 std::to_string(pageCount_) + " pages)");
    }
    const std::size_t size = layout_->pageSize;
    return PageView(std::span(bytes_).subspan(n * size, size), n);
}

}  // namespace feldwerk::data::jet
