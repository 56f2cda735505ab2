/*
 * Runs a ReportFile against real files in a temporary folder and compares the bytes on disk after
 * Close. A test opens a path, adds findings as typed values or finished lines, closes, and only
 * then reads, because pending output need not be on disk earlier. The encoding is the main
 * concern: output starts as Windows-1252 and moves to UTF-8 as a whole once one character does not
 * fit. The other tests cover replaced, lost and unreachable files and an object destroyed without
 * Close.
 */
#include "report/ReportFile.h"

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "data/values/FieldInfo.h"
#include "report/ReportText.h"

namespace feldwerk::report {
namespace {

using data::Value;
using testing::TempFolder;

TEST(ReportFileTest, WritesFindingsInWindows1252WithCrLf) {
    TempFolder folder;
    const auto path = folder.Path() / "berichtstext.txt";
    ReportFile file;
    ASSERT_TRUE(file.Open(path));
    file.Abweichung("1", "Ort", data::adtype::kVarWChar, Value::Text("Köln"), Value::Null());
    // Null on both sides is no difference, so "Leer" has no line in the expected text.
    file.Abweichung("1", "Leer", data::adtype::kVarWChar, Value::Null(), Value::Null());
    file.Abweichung("1", "Bild", data::adtype::kLongVarBinary, Value::Blob({1}),
                    Value::Blob({1, 2}));
    file.Fehlsatz("2");
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(folder.Read("berichtstext.txt"),
              "Satz 1\tOrt\t(K\xF6ln/<Null>);\r\n"
              "Satz 1\tBild\t(<Bildinhalt>);\r\n"
              "Fehlender Satz (Satznummer der Importtabelle: 2)\r\n");
}

TEST(ReportFileTest, ACharacterWithoutWindows1252FormTurnsTheWholeFileToUtf8) {
    TempFolder folder;
    const auto path = folder.Path() / "berichtstext.txt";
    ReportFile file;
    ASSERT_TRUE(file.Open(path));
    // "Ã¼" in Windows-1252 is C3 BC, which is also valid UTF-8 for "ü": the
    // switch must not read it back as "ü".
    file.AppendLine("Satz 1\tA\t(Ã¼/Köln);");
    // Ω has no Windows-1252 code, so this second line forces the first one, already taken in, to
    // be converted as well.
    file.AppendLine("Satz 2\tA\t(Ω/x);");
    file.AppendLine("Satz 3\tA\t(Köln/y);");
    ASSERT_TRUE(file.Close());
    // The first line's bytes C3 BC must become C3 83 C2 BC, one pair for each of its two
    // characters. Left unconverted, they would read as a single "ü".
    EXPECT_EQ(folder.Read("berichtstext.txt"),
              "Satz 1\tA\t(\xC3\x83\xC2\xBC/K\xC3\xB6ln);\r\n"
              "Satz 2\tA\t(\xCE\xA9/x);\r\n"
              "Satz 3\tA\t(K\xC3\xB6ln/y);\r\n");
    const auto lines = ReadReportLines(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->front(), "Satz 1\tA\t(Ã¼/Köln);");
}

TEST(ReportFileTest, AFileLostWhileTurningToUtf8IsReportedIncomplete) {
    TempFolder folder;
    const auto path = folder.Path() / "berichtstext.txt";
    ReportFile file;
    ASSERT_TRUE(file.Open(path));
    file.AppendLine("Satz 1\tA\t(x/y);");
    // Something else takes the file's place: the lines so far cannot be read
    // back to be written again in UTF-8.
    std::filesystem::remove(path);
    // A directory under the same name can be neither read nor opened for writing as a file, so the
    // switch to UTF-8 that Ω triggers has to fail.
    std::filesystem::create_directory(path);
    file.AppendLine("Satz 2\tA\t(\xCE\xA9/x);");
    file.AppendLine("Satz 3\tA\t(z/y);");
    EXPECT_FALSE(file.Close());
    // The loss is reported once: the first Close returns false and leaves nothing open, so the
    // second has nothing to complain about.
    EXPECT_TRUE(file.Close()) << "closing again";
}

TEST(ReportFileTest, EachRunReplacesTheFile) {
    TempFolder folder;
    const auto path = folder.Write("berichtstext.txt", "Satz 9\tAlt\t(a/b);\r\nnoch mehr\r\n");
    ReportFile file;
    ASSERT_TRUE(file.Open(path));
    file.Fehlsatz("1");
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(folder.Read("berichtstext.txt"),
              "Fehlender Satz (Satznummer der Importtabelle: 1)\r\n");
    // The same object is opened again after Close. This run adds no line, so only emptying the
    // file on opening can remove the previous finding.
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(folder.Read("berichtstext.txt"), "") << "a run without findings leaves it empty";
}

TEST(ReportFileTest, UnwritablePlaceIsReportedAndNothingIsWritten) {
    TempFolder folder;
    ReportFile file;
    EXPECT_FALSE(file.Open(folder.Path() / "fehlt" / "berichtstext.txt"));
    file.Fehlsatz("1");  // must not crash
    // With no file open there is nothing that could be lost, hence true although Open failed.
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "fehlt"));
}

TEST(ReportFileTest, DestructionWritesWhatIsPending) {
    TempFolder folder;
    {
        // The inner block destroys the object before the file is read; Close is left out on
        // purpose.
        ReportFile file;
        ASSERT_TRUE(file.Open(folder.Path() / "berichtstext.txt"));
        file.Fehlsatz("5");
    }
    EXPECT_EQ(folder.Read("berichtstext.txt"),
              "Fehlender Satz (Satznummer der Importtabelle: 5)\r\n");
}

}  // namespace
}  // namespace feldwerk::report
