// How messages and progress lines name a record by its key: texts in double
// quotes with control characters as \xNN, so that no key value can break a
// line or pass for another part of the text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/values/Value.h"

namespace feldwerk::forms {

// One key field's name and value.
using KeyValues = std::vector<std::pair<std::string, data::Value>>;

// The value as shown: a text in double quotes, Null as Null, any other in
// the German value text. Never throws but for memory.
std::string KeyValueText(const data::Value& value);

// " [name] = value, [name] = value" for the fields of key; "" for none.
std::string KeyText(const KeyValues& key);

}  // namespace feldwerk::forms
