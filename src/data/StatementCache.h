// The last few statements a connection parsed, keyed by their exact text: a
// comparison opens the same texts over and over (an Open and its Requery, the
// count of one record), and each is parsed once while it stays in use.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/AccessSql.h"

namespace feldwerk::data {

class StatementCache {
  public:
    static constexpr std::size_t kCapacity = 8;

    // The statement sql::Parse makes of text, parsed only when text (byte for
    // byte) is not among the kCapacity texts used last. The result is shared
    // and never changes; it stays valid after the cache drops it. Throws
    // sql::Parse's DataError for a text it refuses and keeps nothing then, so
    // that the same text fails the same way every time.
    std::shared_ptr<const sql::Statement> Get(std::string_view text);

    // The number of texts held (at most kCapacity).
    std::size_t Size() const noexcept { return entries_.size(); }

  private:
    struct Entry {
        std::string text;
        std::shared_ptr<const sql::Statement> statement;
    };
    std::vector<Entry> entries_;  // the one used last first
};

}  // namespace feldwerk::data
