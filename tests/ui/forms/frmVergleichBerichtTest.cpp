// The report run of the comparison window: berichtstext.txt, the unchanged
// databases, the switches afterwards and the report window.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "VergleichFixture.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

using testing::VergleichFixture;

const char* kTable =
    "CREATE TABLE R (Nr INTEGER, Name VARCHAR(20), Menge INTEGER, Bild BLOB, "
    "Notiz VARCHAR(20));";
// Record 1 differs in Menge; record 2 has no target Menge and a larger Bild;
// record 3 has no target record; record 4 has no import Menge and a
// different Notiz, which is excluded.
const char* kZiel =
    "INSERT INTO R VALUES (1, 'a', 1, x'01', 'n'), (2, 'b', NULL, x'0102', 'n'), "
    "(4, 'd', 4, NULL, 'e');";
const char* kImport =
    "INSERT INTO R VALUES (1, 'a', 5, x'01', 'n'), (2, 'b', 2, x'010203', 'n'), "
    "(3, 'c', 3, NULL, NULL), (4, 'd', NULL, NULL, 'f');";
const char* kSame = "INSERT INTO R VALUES (1, 'a', 1, x'01', 'n'), (2, 'b', 2, NULL, NULL);";

std::string Rows(const std::string& file) {
    sqlite3* db = nullptr;
    std::string rows;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(
        db, "SELECT Nr, quote(Menge), Notiz FROM R ORDER BY Nr",
        [](void* out, int n, char** values, char**) {
            for (int i = 0; i < n; ++i) {
                *static_cast<std::string*>(out) += std::string(values[i] ? values[i] : "-") + "|";
            }
            *static_cast<std::string*>(out) += ';';
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

TEST(frmVergleichBerichtTest, ReportRunWritesTheFileAndChangesNothing) {
    const struct Case {
        const char* label;
        const char *ziel, *import;
        bool key;  // Nr switched on as key
        std::string report;
        int windows;
    } cases[] = {
        {"differences, missing record, Null sides, binary size, excluded field", kZiel, kImport,
         true,
         "Satz 1\tMenge\t(1/5);\r\n"
         "Satz 2\tMenge\t(<Null>/2);\r\n"
         "Satz 2\tBild\t(<Bildinhalt>);\r\n"
         "Fehlender Satz (Satznummer der Importtabelle: 3)\r\n"
         "Satz 4\tMenge\t(4/<Null>);\r\n",
         1},
        {"a pair without differences", kSame, kSame, true, "", 1},
        {"no usable key: the run stops, no window", kZiel, kImport, false, "", 0},
    };
    for (const auto& c : cases) {
        VergleichFixture f;
        f.Build(std::string(kTable) + c.ziel, std::string(kTable) + c.import, "R");
        auto& form = f.Make();
        form.Show();
        if (c.key) form.Row(0).fldSchalter.SetValue(1);
        form.Row(4).fldSchalter2.SetValue(1);
        // A report of an earlier run is replaced.
        f.dir.Write("berichtstext.txt", "alt\r\nalt\r\n");
        form.fldAuto.SetValue(1);
        const std::string zielBefore = Rows(f.dir.File("ziel.sqlite"));
        const std::string importBefore = Rows(f.dir.File("import.sqlite"));

        form.abweichungen.Press();

        EXPECT_EQ(f.dir.Read("berichtstext.txt"), c.report) << c.label;
        EXPECT_EQ(f.reportsShown, c.windows) << c.label;
        EXPECT_EQ(Rows(f.dir.File("ziel.sqlite")), zielBefore) << c.label;
        EXPECT_EQ(Rows(f.dir.File("import.sqlite")), importBefore) << c.label;
        EXPECT_EQ(form.fldAuto.Value(), 0) << c.label;
        EXPECT_EQ(form.fldanfuegen.Value(), 0) << c.label;
        EXPECT_EQ(form.Berichtslauf, 0) << c.label;
        EXPECT_EQ(form.fldAutomatikmodus.BackColor(), colour::kYellow) << c.label;
    }
}

TEST(frmVergleichBerichtTest, SecondRunReplacesTheFileAndStartsAtTheFirstRecord) {
    VergleichFixture f;
    f.Build(std::string(kTable) + kZiel, std::string(kTable) + kImport, "R");
    auto& form = f.Make();
    form.Show();
    form.Row(0).fldSchalter.SetValue(1);
    form.abweichungen.Press();
    const std::string first = f.dir.Read("berichtstext.txt");
    // The import side stands on its last record now; the next report still covers all.
    form.abweichungen.Press();
    EXPECT_EQ(f.dir.Read("berichtstext.txt"), first);
    EXPECT_EQ(f.reportsShown, 2);
    EXPECT_NE(first.find("Fehlender Satz"), std::string::npos);
}

}  // namespace
}  // namespace feldwerk::forms
