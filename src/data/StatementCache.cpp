#include "data/StatementCache.h"

#include <algorithm>

namespace feldwerk::data {

std::shared_ptr<const sql::Statement> StatementCache::Get(std::string_view text) {
    const auto hit = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.text == text; });
    if (hit != entries_.end()) {
        std::rotate(entries_.begin(), hit, hit + 1);
        return entries_.front().statement;
    }
    // Parse before touching the entries: a refused text leaves them as they were.
    auto statement = std::make_shared<const sql::Statement>(sql::Parse(text));
    if (entries_.capacity() < kCapacity) entries_.reserve(kCapacity);
    if (entries_.size() == kCapacity) entries_.pop_back();
    entries_.insert(entries_.begin(), Entry{std::string(text), statement});
    return statement;
}

}  // namespace feldwerk::data
