// The last few statements a connection parsed, keyed by their exact text: a
// comparison opens the same texts over and over (an Open and its Requery, the
// count of one record), and each is parsed once while it stays in use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/sql/Statement.h"

namespace feldwerk::data {

class StatementCache {
  public:
    static constexpr std::size_t kCapacity = 8;

    // What texts are told apart by before their bytes are compared. Equal
    // texts must give equal numbers; unequal texts may too.
    using TextHash = std::uint64_t (*)(std::string_view text);

    // hash: null for the cache's own; another only where a test needs texts
    // that collide.
    explicit StatementCache(TextHash hash = nullptr) noexcept;

    // The statement sql::ParseInto makes of text, parsed only when text (byte for
    // byte) is not among the kCapacity texts used last, which then replaces
    // the one used longest ago. The result is shared and never changes; it
    // stays valid after the cache drops it. Throws sql::ParseInto's DataError for
    // a text it refuses and keeps the texts it held, so that the same text
    // fails the same way every time.
    std::shared_ptr<const sql::Statement> Get(std::string_view text);

    // The number of texts held (at most kCapacity).
    std::size_t Size() const noexcept;

  private:
    struct Entry {
        std::string text;
        std::uint64_t hash = 0;                     // of text
        std::shared_ptr<sql::Statement> statement;  // null while the entry is free
        std::uint64_t lastUse = 0;                  // 0 while free
    };
    std::uint64_t Hash(std::string_view text) const noexcept;
    // Get for a text other than the one used last; kept apart so that a
    // repeated text costs one comparison and little else.
    [[gnu::noinline]] std::shared_ptr<const sql::Statement> GetOther(std::string_view text);

    TextHash hash_;
    std::array<Entry, kCapacity> entries_;
    std::size_t last_ = 0;  // the entry used last
    // What the next text is parsed into: a dropped statement nobody else
    // holds, so that a full cache parses without allocating.
    std::shared_ptr<sql::Statement> spare_;
    std::uint64_t clock_ = 0;
};

}  // namespace feldwerk::data
