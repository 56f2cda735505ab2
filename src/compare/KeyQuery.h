// The key match query: the SQL text that selects the target records whose
// key fields hold the key values of the current import record, in the Access
// dialect the data layer parses. Text building only; nothing is executed.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "data/values/Value.h"

namespace feldwerk::compare {

// One usable key field by reference, for building a query without copies:
// name, ADO type code and the (non-Null) value, which must outlive the call.
struct KeyView {
    std::string_view name;
    int type = 0;
    const data::Value* value = nullptr;
};

// Replaces every "'", "^", "[" and "°" (in that order) by "%". Returns the
// prepared text; wildcard is set when any of them occurred.
std::string PrepareWildcards(std::string_view text, bool& wildcard);

// The date of a key in the form "MM/DD/YYYY HH:MM:SS". A value that is not a
// date is converted to one first; throws DataError 3421 when it cannot be.
std::string KeyDateText(const data::Value& value);

// Appends the condition of one key field to out. Numbers are written with a
// decimal point, very large and very small ones with an exponent ("1E+50"),
// in digits that read back as the same value; an infinity or NaN, which no
// SQL number can be, as its shown text ("INF") in quotes. Every value that is
// not written as a number or a date is one quoted literal, so no key value
// can add to the condition. Throws as KeyDateText; out may hold part of the
// condition then.
void AppendKeyCondition(std::string& out, std::string_view name, int type,
                        const data::Value& value);

// "Select * from [table] where <cond> and <cond>...;" for a non-empty list
// of key fields, in list order, written into out in place of what it held
// (its capacity is reused). Throws as AppendKeyCondition; out is unspecified
// then.
void WriteKeyMatchQuery(std::string& out, std::string_view table, std::span<const KeyView> keys);

}  // namespace feldwerk::compare
