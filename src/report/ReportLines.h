// The five kinds of line of the difference report, as pure functions: three
// field differences (target Null, import Null, both present), the binary
// difference of a long binary field, and the import record without a target
// record. Columns are separated by TAB.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/values/Value.h"

namespace feldwerk::report {

// satz is the import record number as the comparison window shows it.
std::string BinaryDifferenceLine(std::string_view satz, std::string_view feldname);
std::string TargetNullLine(std::string_view satz, std::string_view feldname,
                           std::string_view importText);
std::string ImportNullLine(std::string_view satz, std::string_view feldname,
                           std::string_view zielText);
std::string DifferenceLine(std::string_view satz, std::string_view feldname,
                           std::string_view zielText, std::string_view importText);
std::string MissingRecordLine(std::string_view satz);

// The line for a field the difference check found differing: the binary form
// for a long binary field (ADO type 205), otherwise the form that fits the
// Null sides, values shown by the program's value-to-text conversion.
// nullopt when both values are Null, which is never a difference.
std::optional<std::string> FieldDifferenceLine(std::string_view satz, std::string_view feldname,
                                               int adoType, const data::Value& ziel,
                                               const data::Value& import);

}  // namespace feldwerk::report
