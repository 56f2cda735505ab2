#include "data/StatementCache.h"

#include <algorithm>

namespace feldwerk::data {

std::shared_ptr<const sql::Statement> StatementCache::Get(std::string_view text) {
    Entry* oldest = &entries_.front();
    for (Entry& e : entries_) {
        if (e.statement && e.text == text) {
            e.lastUse = ++clock_;
            return e.statement;
        }
        if (e.lastUse < oldest->lastUse) oldest = &e;
    }
    // A statement still held elsewhere must not change under its holder.
    if (!spare_ || spare_.use_count() != 1) spare_ = std::make_shared<sql::Statement>();
    sql::ParseInto(text, *spare_);  // a refused text leaves the entries as they were
    oldest->text.assign(text);
    oldest->statement.swap(spare_);
    oldest->lastUse = ++clock_;
    return oldest->statement;
}

std::size_t StatementCache::Size() const noexcept {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const Entry& e) { return e.statement != nullptr; }));
}

}  // namespace feldwerk::data
