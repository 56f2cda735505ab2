// An Access file held as its pages: the header (database definition page)
// with the version, page size, code page, sort order and page encoding key,
// and every page decoded where the file encodes its pages with that key. The
// pages are either the file read once into memory, or those a PageSource
// gives (the writer's pages, read on demand). All other structures are read
// through Page().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/jet/JetHeader.h"
#include "data/jet/Layout.h"
#include "data/jet/PageView.h"

namespace feldwerk::data::jet {

// The page types found in the first byte of a page.
enum class PageType : std::uint8_t {
    Header = 0x00,
    Data = 0x01,
    TableDef = 0x02,
    IndexNode = 0x03,
    IndexLeaf = 0x04,
    UsageMap = 0x05,
};

// Pages from elsewhere: page n's decoded bytes (page 0 as stored), for
// n < PageCount(). What a source gives stays valid as its owner documents.
class PageSource {
  public:
    virtual ~PageSource() = default;
    virtual std::uint32_t PageCount() const = 0;
    virtual std::size_t PageSize() const = 0;
    // Throws DataError when the page cannot be read.
    virtual std::span<const std::uint8_t> PageBytes(std::uint32_t n) const = 0;
};

class PageFile {
  public:
    // Reads the file at path. Throws DataError 3051 when it cannot be read,
    // 3343 when it is not a Jet 3, Jet 4 or ACE file or is shorter than three
    // pages, 3031 when it is an encrypted ACE file.
    static PageFile Open(const std::string& path);
    // The same from the bytes of a file; name is only used in messages.
    static PageFile FromBytes(std::vector<std::uint8_t> bytes, const std::string& name);
    // The file whose pages source gives (source must outlive the object).
    // Throws as Open for a header or page 2 that is not an Access file's.
    static PageFile Over(const PageSource& source, const std::string& name);

    // The header's fields from the stored bytes of page 0 (at least the
    // masked area); pageSize is set from the version. Throws as Open.
    struct Header {
        JetFormat format = JetFormat::Jet4;
        std::uint32_t version = 0;
        std::uint32_t key = 0;
        std::uint16_t codePage = 0;
        std::uint16_t sortOrder = 0;
        std::uint8_t sortVersion = 0;
    };
    static Header ReadHeader(std::span<const std::uint8_t> page0, const std::string& name);

    const std::string& Name() const noexcept { return name_; }
    const Layout& Format() const noexcept { return *layout_; }
    JetFormat Version() const noexcept { return layout_->format; }
    // The header's version number: 0 Jet 3, 1 Jet 4, 2 and up ACE.
    std::uint32_t VersionNumber() const noexcept { return version_; }
    std::size_t PageSize() const noexcept { return layout_->pageSize; }
    std::uint32_t PageCount() const { return source_ ? source_->PageCount() : pageCount_; }
    // Bytes after the last whole page (a cut file); 0 for a sound one.
    std::size_t TrailingBytes() const noexcept { return trailing_; }
    std::uint32_t EncodingKey() const noexcept { return key_; }
    std::uint16_t CodePage() const noexcept { return codePage_; }
    // The database's sort order id (1033 "General", ...), and its version
    // byte (Jet 4/ACE; 0 for Jet 3).
    std::uint16_t SortOrder() const noexcept { return sortOrder_; }
    std::uint8_t SortOrderVersion() const noexcept { return sortVersion_; }

    // The decoded page n. Throws FormatError when n is not a page of the file.
    // The view stays valid as long as this object.
    PageView Page(std::uint32_t n) const;
    // The page type byte of page n (any byte value, not only the known ones).
    std::uint8_t TypeOf(std::uint32_t n) const { return Page(n).U8(0); }

  private:
    PageFile() = default;
    void Decode();
    void TakeHeader(const Header& h);

    std::string name_;
    const Layout* layout_ = nullptr;
    std::vector<std::uint8_t> bytes_;
    const PageSource* source_ = nullptr;
    std::uint32_t version_ = 0;
    std::uint32_t pageCount_ = 0;
    std::size_t trailing_ = 0;
    std::uint32_t key_ = 0;
    std::uint16_t codePage_ = 0;
    std::uint16_t sortOrder_ = 0;
    std::uint8_t sortVersion_ = 0;
};

}  // namespace feldwerk::data::jet
