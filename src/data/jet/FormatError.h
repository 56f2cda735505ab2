// The failure of reading one structure of an Access file: the page it was
// found on and what was wrong. The reader throws it; the consistency check
// turns it into a finding and goes on with the next structure.
#pragma once

#include <cstdint>
#include <string>

#include "data/values/DataError.h"

namespace feldwerk::data::jet {

// No page: the finding concerns the file as a whole.
inline constexpr std::uint32_t kNoPage = 0xffffffffu;

class FormatError : public DataError {
  public:
    // A DataError 3343 naming the page (kNoPage for none) and the fault.
    FormatError(std::uint32_t page, std::string what)
        : DataError(errc::kNotADatabase, Describe(page, what)),
          page_(page),
          what_(std::move(what)) {}

    std::uint32_t Page() const noexcept { return page_; }
    // The fault without the page: "row 3 ends beyond the page".
    const std::string& Fault() const noexcept { return what_; }

  private:
    static std::string Describe(std::uint32_t page, const std::string& what) {
        if (page == kNoPage) return "Access file damaged: " + what;
        return "Access file damaged, page " + std::to_string(page) + ": " + what;
    }
    std::uint32_t page_;
    std::string what_;
};

}  // namespace feldwerk::data::jet
