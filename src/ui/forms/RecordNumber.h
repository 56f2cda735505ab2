// The record number boxes of the comparison window hold plain texts; these
// read and write them the way the window's number conversion does.
#pragma once

#include <string>

namespace feldwerk::forms {

// The numeric value of a record number text: a number with a decimal comma
// or point, surrounding blanks allowed; any other text counts as 0. Never throws.
double RecordNumberValue(const std::string& text);

// The text a record number shows as (German number text). Never throws.
std::string RecordNumberText(double v);

// The text of the next record number: RecordNumberText(RecordNumberValue(text) + 1),
// counted up in place for plain digits. Never throws.
std::string NextRecordNumberText(const std::string& text);

}  // namespace feldwerk::forms
