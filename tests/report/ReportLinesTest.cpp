/*
 * Checks the text of single report lines without touching a file. The parameterized test goes
 * through FieldDifferenceLine, which chooses a form from the ADO type and from which side is null,
 * or returns no line. The last test calls the builders of the individual forms directly, so a
 * wrong choice and a wrong wording show up in different tests.
 */
#include "report/ReportLines.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "data/values/FieldInfo.h"

namespace feldwerk::report {
namespace {

using data::Value;

// One row of the table: the target value stands left of the slash in the line, the import value
// right of it. An empty optional in line means that no line is expected.
struct LineCase {
    const char* label;
    int adoType;
    Value ziel;
    Value import;
    std::optional<std::string> line;
};
// GoogleTest finds this overload through the argument's namespace and prints the label for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.label;
}

class FieldDifferenceLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FieldDifferenceLineTest, PicksTheFormByTypeAndNullSides) {
    const LineCase& c = GetParam();
    EXPECT_EQ(FieldDifferenceLine("17", "Preis", c.adoType, c.ziel, c.import), c.line);
}

// Numbers take a decimal comma, so 1.5 against 2.25 gives "(1,5/2,25)". Empty text leaves its side
// blank and is kept apart from <Null>. For long binary the type decides before the null sides do:
// null against a blob still gives <Bildinhalt>.
const LineCase kLineCases[] = {
    {"BothPresent", data::adtype::kVarWChar, Value::Text("alt"), Value::Text("neu"),
     "Satz 17\tPreis\t(alt/neu);"},
    {"TargetNull", data::adtype::kVarWChar, Value::Null(), Value::Text("neu"),
     "Satz 17\tPreis\t(<Null>/neu);"},
    {"ImportNull", data::adtype::kVarWChar, Value::Text("alt"), Value::Null(),
     "Satz 17\tPreis\t(alt/<Null>);"},
    {"BothNullIsNoDifference", data::adtype::kVarWChar, Value::Null(), Value::Null(), std::nullopt},
    {"NumbersInTheRegionalForm", data::adtype::kDouble, Value::Double(1.5), Value::Double(2.25),
     "Satz 17\tPreis\t(1,5/2,25);"},
    {"EmptyTextIsNotNull", data::adtype::kVarWChar, Value::Text(""), Value::Text("x"),
     "Satz 17\tPreis\t(/x);"},
    {"LongBinaryShowsNoContent", data::adtype::kLongVarBinary, Value::Blob({1, 2}),
     Value::Blob({1, 2, 3}), "Satz 17\tPreis\t(<Bildinhalt>);"},
    {"LongBinaryAgainstNull", data::adtype::kLongVarBinary, Value::Null(), Value::Blob({1}),
     "Satz 17\tPreis\t(<Bildinhalt>);"},
};

// The label becomes the end of the test name, so it must be unique in the table and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Fields, FieldDifferenceLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The present value changes sides: TargetNullLine puts "Köln" after the slash, ImportNullLine
// before it. The missing-record line has neither tabs nor a closing semicolon.
TEST(ReportLinesTest, EachFormReadsAsTheReportWritesIt) {
    const std::pair<std::string, std::string> cases[] = {
        {BinaryDifferenceLine("3", "Bild"), "Satz 3\tBild\t(<Bildinhalt>);"},
        {TargetNullLine("3", "Ort", "Köln"), "Satz 3\tOrt\t(<Null>/Köln);"},
        {ImportNullLine("3", "Ort", "Köln"), "Satz 3\tOrt\t(Köln/<Null>);"},
        {DifferenceLine("3", "Ort", "Bonn", "Köln"), "Satz 3\tOrt\t(Bonn/Köln);"},
        {MissingRecordLine("120"), "Fehlender Satz (Satznummer der Importtabelle: 120)"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace feldwerk::report
