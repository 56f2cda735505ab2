/*
 * Turns one finding into one line of text, without a line end, which the writer of the file adds.
 * FieldDifferenceLine picks the form for a field and converts its values; the other functions only
 * join the texts they are given, unescaped.
 */
#include "report/ReportLines.h"

#include "data/values/FieldInfo.h"
#include "data/values/ValueText.h"

namespace feldwerk::report {
namespace {

// Ends in a TAB so that callers append the bracketed part directly: "12" and "Ort" give "Satz 12",
// TAB, "Ort", TAB.
std::string FieldPrefix(std::string_view satz, std::string_view feldname) {
    std::string line = "Satz ";
    line += satz;
    line += '\t';
    line += feldname;
    line += '\t';
    return line;
}

}  // namespace

std::string BinaryDifferenceLine(std::string_view satz, std::string_view feldname) {
    return FieldPrefix(satz, feldname) + "(<Bildinhalt>);";
}

std::string TargetNullLine(std::string_view satz, std::string_view feldname,
                           std::string_view importText) {
    return FieldPrefix(satz, feldname) + "(<Null>/" + std::string(importText) + ");";
}

std::string ImportNullLine(std::string_view satz, std::string_view feldname,
                           std::string_view zielText) {
    return FieldPrefix(satz, feldname) + "(" + std::string(zielText) + "/<Null>);";
}

std::string DifferenceLine(std::string_view satz, std::string_view feldname,
                           std::string_view zielText, std::string_view importText) {
    return FieldPrefix(satz, feldname) + "(" + std::string(zielText) + "/" +
           std::string(importText) + ");";
}

std::string MissingRecordLine(std::string_view satz) {
    return "Fehlender Satz (Satznummer der Importtabelle: " + std::string(satz) + ")";
}

std::optional<std::string> FieldDifferenceLine(std::string_view satz, std::string_view feldname,
                                               int adoType, const data::Value& ziel,
                                               const data::Value& import) {
    // Comes before the Null forms, so the content of a long binary field never goes through
    // ToText.
    if (adoType == data::adtype::kLongVarBinary) return BinaryDifferenceLine(satz, feldname);
    // Must precede the one-sided tests: ToText gives "" for Null, so two Nulls would otherwise
    // read "(<Null>/)".
    if (ziel.IsNull() && import.IsNull()) return std::nullopt;
    if (ziel.IsNull()) return TargetNullLine(satz, feldname, data::ToText(import));
    if (import.IsNull()) return ImportNullLine(satz, feldname, data::ToText(ziel));
    // Target first, then import: "Bonn" and "Ulm" end the line with "(Bonn/Ulm);".
    return DifferenceLine(satz, feldname, data::ToText(ziel), data::ToText(import));
}

}  // namespace feldwerk::report
