// Bounds-checked little-endian reads over the bytes of one page (or of a
// table definition joined from several pages). Every read past the end throws
// FormatError naming the page, so no parser can read outside its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "data/jet/FormatError.h"

namespace feldwerk::data::jet {

class PageView {
  public:
    PageView() = default;
    // Views bytes (not owned: they must outlive the view) of page number page.
    PageView(std::span<const std::uint8_t> bytes, std::uint32_t page)
        : bytes_(bytes), page_(page) {}

    std::uint32_t Number() const noexcept { return page_; }
    std::size_t Size() const noexcept { return bytes_.size(); }
    std::span<const std::uint8_t> Bytes() const noexcept { return bytes_; }

    // True when [at, at + n) lies inside the view.
    bool Holds(std::size_t at, std::size_t n) const noexcept {
        return at <= bytes_.size() && n <= bytes_.size() - at;
    }
    std::uint8_t U8(std::size_t at) const { return Span(at, 1)[0]; }
    std::uint16_t U16(std::size_t at) const {
        auto b = Span(at, 2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::uint32_t U24(std::size_t at) const {
        auto b = Span(at, 3);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16;
    }
    std::uint32_t U32(std::size_t at) const {
        auto b = Span(at, 4);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    // Big-endian, as index entries keep their row pointers.
    std::uint32_t Be24(std::size_t at) const {
        auto b = Span(at, 3);
        return static_cast<std::uint32_t>(b[0]) << 16 | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]);
    }
    std::uint32_t Be32(std::size_t at) const {
        auto b = Span(at, 4);
        return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
               static_cast<std::uint32_t>(b[2]) << 8 | static_cast<std::uint32_t>(b[3]);
    }
    // The n bytes at at; throws FormatError when they leave the view.
    std::span<const std::uint8_t> Span(std::size_t at, std::size_t n) const {
        if (!Holds(at, n))
            Fail("read of " + std::to_string(n) + " bytes at " + std::to_string(at) +
                 " leaves the " + std::to_string(bytes_.size()) + " bytes");
        return bytes_.subspan(at, n);
    }
    // A view of the n bytes at at, same page number.
    PageView Sub(std::size_t at, std::size_t n) const { return PageView(Span(at, n), page_); }

    [[noreturn]] void Fail(const std::string& what) const { throw FormatError(page_, what); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::uint32_t page_ = kNoPage;
};

}  // namespace feldwerk::data::jet
