// The INSERT of a record missing in the target: the statement that appends
// it with the import's auto values (an auto-number or GUID field keeps its
// value only through the INSERT), together with the fields the target may
// not leave empty. Text building only; nothing is executed.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "data/values/Value.h"

namespace feldwerk::compare {

// One field of the record, in column order: the import field's name and
// value (which must outlive the call), and the codes of both tables' fields.
struct InsertField {
    std::string_view name;
    const data::Value* value = nullptr;
    int importType = 0;
    long importAttributes = 0;
    int targetType = 0;
    long targetAttributes = 0;
    bool excluded = false;  // its exclude switch is on
};

struct InsertStatement {
    // "Insert into [table] ([a], [b]) VALUES ('1', 'x');": every auto-value
    // field that is not excluded and not Null and, when there is one, every
    // other such field the target may not leave empty (a binary one has no
    // text for the statement and is left out). Each value is its text as one
    // quoted literal, a quote in it written twice: the data layer converts
    // each to its column's type and binds it, so the text is never SQL.
    std::string sql;
    // The auto-value fields it carries; 0 means the record needs no INSERT
    // and is appended as a new record of the record set.
    int autoValues = 0;
};

InsertStatement BuildInsertStatement(std::string_view table, std::span<const InsertField> fields);

}  // namespace feldwerk::compare
