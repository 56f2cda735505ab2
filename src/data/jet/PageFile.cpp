/*
 * Turns a Jet or ACE file into numbered, decoded pages once its header has been checked. Open
 * reads the file into memory for FromBytes, which parses the header, removes the header mask,
 * decodes the other pages and checks page 2; Over makes the same checks on a PageSource, whose
 * pages come decoded. Both run ReadHeader and TakeHeader before reading any other page, because
 * page size and key come from there. Later reads go through Page, which picks the source or the
 * object's own buffer.
 */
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
// Counted from the start of the page: 0x3e lies inside the masked area that begins at 0x18, so the
// key can be read only after unmasking.
constexpr std::size_t kKeyOffset = 0x3e;
constexpr std::array<std::uint8_t, 4> kHeaderMask = {0xc7, 0xda, 0x39, 0x6b};

[[noreturn]] void NotADatabase(const std::string& name, const std::string& why) {
    throw DataError(errc::kNotADatabase, "Unerkanntes Datenbankformat '" + name +
                                             "' / Unrecognized database format '" + name +
                                             "': " + why);
}

// Bytes are widened before the shift, since b[at + 3] << 24 would otherwise be computed as a
// signed int. The caller keeps at + 3 in range.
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

PageFile::Header PageFile::ReadHeader(std::span<const std::uint8_t> page0,
                                      const std::string& name) {
    if (page0.size() < 0x18 + 128) NotADatabase(name, "shorter than a header page");
    static constexpr std::array<std::uint8_t, 4> kMagic = {0x00, 0x01, 0x00, 0x00};
    if (!std::equal(kMagic.begin(), kMagic.end(), page0.begin())) {
        NotADatabase(name, "no database signature");
    }
    // All 16 bytes are compared, the closing zero included, which is why the literals carry an
    // explicit length.
    const std::string_view engine(reinterpret_cast<const char*>(&page0[4]), 16);
    const bool jet = engine == std::string_view("Standard Jet DB\0", 16);
    const bool ace = engine == std::string_view("Standard ACE DB\0", 16);
    Header h;
    // One byte: the bytes after it are no part of the version (ACE 14 sets 0x15).
    h.version = page0[0x14];
    // Engine name and version must agree: "Standard Jet DB" with version 2 is refused, and so is
    // "Standard ACE DB" with version 1.
    if (jet && h.version == 0) {
        h.format = JetFormat::Jet3;
    } else if (jet && h.version == 1) {
        h.format = JetFormat::Jet4;
    } else if (ace && h.version >= 2 && h.version <= 6) {
        h.format = JetFormat::Ace;
    } else {
        NotADatabase(name, "unknown version " + std::to_string(h.version));
    }
    const Layout& layout = Layout::For(h.format);
    // The header's masked area: 126 bytes in Jet 3, 128 in later versions.
    const std::size_t masked = h.format == JetFormat::Jet3 ? 126 : 128;
    // Unmasking works on a copy of the first 152 bytes, so the caller's page stays masked and
    // FromBytes can unmask it later.
    std::vector<std::uint8_t> bytes(page0.begin(), page0.begin() + kMaskedStart + 128);
    ApplyRc4(kHeaderMask, std::span(bytes).subspan(kMaskedStart, masked));
    h.key = Le32(bytes, kKeyOffset);
    if (h.key != 0 && h.format == JetFormat::Ace) {
        throw DataError(errc::kEncrypted,
                        "Verschlüsselte Access-Dateien können nicht gelesen werden / Encrypted "
                        "Access files cannot be read");
    }
    h.codePage = static_cast<std::uint16_t>(bytes[layout.headerCodePage] |
                                            bytes[layout.headerCodePage + 1] << 8);
    const std::size_t sort = layout.headerSortOrder;
    h.sortOrder = static_cast<std::uint16_t>(bytes[sort] | bytes[sort + 1] << 8);
    h.sortVersion = h.format == JetFormat::Jet3 ? 0 : bytes[sort + 3];
    return h;
}

void PageFile::TakeHeader(const Header& h) {
    layout_ = &Layout::For(h.format);
    version_ = h.version;
    key_ = h.key;
    codePage_ = h.codePage;
    sortOrder_ = h.sortOrder;
    sortVersion_ = h.sortVersion;
}

PageFile PageFile::FromBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    PageFile file;
    file.name_ = name;
    file.TakeHeader(ReadHeader(bytes, name));
    const std::size_t pageSize = file.layout_->pageSize;
    if (bytes.size() < 3 * pageSize) NotADatabase(name, "shorter than three pages");
    // Only whole pages count: with 4096-byte pages, 20000 bytes give 4 pages and 3616 trailing
    // bytes, which Page never reaches.
    file.pageCount_ = static_cast<std::uint32_t>(bytes.size() / pageSize);
    file.trailing_ = bytes.size() % pageSize;
    const std::size_t masked = file.layout_->IsJet3() ? 126 : 128;
    // RC4 undoes itself, so this must run once, and after ReadHeader, which expects masked bytes.
    // Page(0) then shows the header unmasked, unlike page 0 from a source.
    ApplyRc4(kHeaderMask, std::span(bytes).subspan(kMaskedStart, masked));
    file.bytes_ = std::move(bytes);
    file.Decode();
    // Has to follow Decode, because in a file with a key the type byte is encoded too.
    if (file.TypeOf(2) != static_cast<std::uint8_t>(PageType::TableDef)) {
        NotADatabase(name, "page 2 holds no table definition");
    }
    return file;
}

PageFile PageFile::Over(const PageSource& source, const std::string& name) {
    PageFile file;
    file.name_ = name;
    if (source.PageCount() < 3) NotADatabase(name, "shorter than three pages");
    file.TakeHeader(ReadHeader(source.PageBytes(0), name));
    if (file.layout_->pageSize != source.PageSize()) {
        NotADatabase(name, "page size does not match the version");
    }
    // Must be set before TypeOf: without a source PageCount() would still be 0 and Page(2) would
    // throw.
    file.source_ = &source;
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
        // For key 0x12345678 and page 3 this is 0x1234567b, used low byte first as 7b 56 34 12.
        const std::uint32_t pageKey = key_ ^ n;
        const std::array<std::uint8_t, 4> key = {
            static_cast<std::uint8_t>(pageKey), static_cast<std::uint8_t>(pageKey >> 8),
            static_cast<std::uint8_t>(pageKey >> 16), static_cast<std::uint8_t>(pageKey >> 24)};
        ApplyRc4(key, std::span(bytes_).subspan(n * size, size));
    }
}

PageView PageFile::Page(std::uint32_t n) const {
    const std::uint32_t count = PageCount();
    if (n >= count) {
        throw FormatError(n, "page " + std::to_string(n) + " is beyond the end of the file (" +
                                 std::to_string(count) + " pages)");
    }
    // The view points into the source's memory here, so it lasts as long as the source keeps that
    // page.
    if (source_ != nullptr) return PageView(source_->PageBytes(n), n);
    const std::size_t size = layout_->pageSize;
    return PageView(std::span(bytes_).subspan(n * size, size), n);
}

}  // namespace feldwerk::data::jet
