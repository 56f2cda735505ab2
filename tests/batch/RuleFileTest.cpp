/*
 * Checks reading, creating and extending the rule file Batch.cfg at the level of its bytes.
 * Reading decodes the file, skips comments and empty lines and gives one entry per remaining line,
 * with its line number and its parse result. Creating writes a comment block and one rule;
 * appending adds a rule to whatever is there. Both writers choose between Windows-1252 and UTF-8
 * for the file as a whole, which is why the tests compare raw bytes and also read the file back.
 */
#include "batch/RuleFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "StandIns.h"
#include "TempFolder.h"
#include "app/TextDecoding.h"

namespace feldwerk::batch {
namespace {

using testing::TempFolder;

struct ReadCase {
    const char* label;
    std::string bytes;
    // Per rule line: its line number, its target and its first excluded name
    // ("" when none), or the error.
    struct Expected {
        // Counted from 1 over all lines of the file, including the comments and empty lines that
        // give no entry.
        int lineNumber;
        RuleError error;
        std::string target;
        // Compared as a whole list, so an empty one states that the line excludes nothing.
        std::vector<std::string> excluded;
    };
    std::vector<Expected> rules;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadRuleFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRuleFileTest, ReadsTheRuleLinesInFileOrder) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    const auto path = folder.Write("Batch.cfg", c.bytes);
    const auto entries = ReadRuleFile(path);
    // Both checks have to end the test on failure: the loop below dereferences the optional and
    // indexes the two lists in step.
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), c.rules.size());
    for (std::size_t i = 0; i < c.rules.size(); ++i) {
        const auto& got = (*entries)[i];
        const auto& want = c.rules[i];
        EXPECT_EQ(got.lineNumber, want.lineNumber) << i;
        EXPECT_EQ(got.parsed.error, want.error) << got.text;
        // For a malformed line only its number and error are fixed; the parts of its rule are not.
        if (want.error != RuleError::None) continue;
        EXPECT_EQ(got.parsed.rule.targetPath, want.target) << i;
        EXPECT_EQ(got.parsed.rule.excludedNames, want.excluded) << i;
    }
}

const ReadCase kReadCases[] = {
    {"OnlyCommentsAndEmptyLines", "# eins\r\n\r\n#\r\n##\r\n", {}},
    {"EmptyFile", "", {}},
    {"CrLf",
     "# Kopf\r\nz1*i*T#K\xA7U\r\n\r\nz2*i*T#K\r\n",
     {{2, RuleError::None, "z1", {"U"}}, {4, RuleError::None, "z2", {}}}},
    {"LoneCr",
     "# Kopf\rz1*i*T#K\rz2*i*T#K\r",
     {{2, RuleError::None, "z1", {}}, {3, RuleError::None, "z2", {}}}},
    {"LineFeedAndNoFinalLineEnd",
     "z1*i*T#K\nz2*i*T#K",
     {{1, RuleError::None, "z1", {}}, {2, RuleError::None, "z2", {}}}},
    {"Windows1252",
     "/d/Gr\xF6\xDF"
     "e.mdb*i*T#K\xA7Ums\xE4tze\r\n",
     {{1, RuleError::None, "/d/Größe.mdb", {"Umsätze"}}}},
    {"Utf8", "/d/Größe.mdb*i*T#K§Umsätze\r\n", {{1, RuleError::None, "/d/Größe.mdb", {"Umsätze"}}}},
    {"Utf8WithByteOrderMark", "\xEF\xBB\xBFz*i*T#K\r\n", {{1, RuleError::None, "z", {}}}},
    {"MalformedLineKeepsItsPlace",
     "z1*i*T#K\r\n # kein Kommentar\r\nz3*i*T#K\r\n",
     {{1, RuleError::None, "z1", {}},
      {2, RuleError::MissingMark, "", {}},
      {3, RuleError::None, "z3", {}}}},
};

INSTANTIATE_TEST_SUITE_P(Files, ReadRuleFileTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(RuleFileTest, MissingOrUnreadableFileIsNotFoundAndSaysWhy) {
    using testing::StandIn;
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        app::FileReadFailure failure;
    };
    std::vector<std::unique_ptr<testing::StandInFile>> standIns;
    const auto standIn = [&standIns](StandIn kind) {
        // The inner capture refers to the vector itself, not to the outer lambda, so the returned
        // function stays valid after standIn has returned.
        return [&standIns, kind](const std::filesystem::path& p) {
            standIns.push_back(std::make_unique<testing::StandInFile>(kind, p, "z*i*T#K\r\n"));
        };
    };
    const Case cases[] = {
        {"missing", [](const std::filesystem::path&) {}, app::FileReadFailure::Missing},
        {"folder", standIn(StandIn::Folder), app::FileReadFailure::NotARegularFile},
        {"pipe", standIn(StandIn::Pipe), app::FileReadFailure::NotARegularFile},
        {"endless device", standIn(StandIn::EndlessDevice), app::FileReadFailure::NotARegularFile},
        {"too large",
         [](const std::filesystem::path& p) {
             // The first line is a valid rule, so only the size can cause the refusal: 9 bytes
             // plus the limit. The temporary stream closes at the end of the statement, before the
             // file is read.
             std::ofstream(p, std::ios::binary) << "z*i*T#K\r\n"
                                                << std::string(app::kRuleFileLimit, '#');
         },
         app::FileReadFailure::TooLarge},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const auto path = folder.Path() / "Batch.cfg";
        c.make(path);
        app::FileReadFailure failure = app::FileReadFailure::None;
        EXPECT_FALSE(ReadRuleFile(path, &failure).has_value()) << c.name;
        EXPECT_EQ(failure, c.failure) << c.name;
        // A missing file is left out because appending to it is allowed and creates it. What
        // exists but cannot be read is refused by the append as well.
        if (c.failure != app::FileReadFailure::Missing) {
            EXPECT_FALSE(AppendRuleLine(path, "z*i*T#K")) << c.name << ": nothing to append to";
        }
        standIns.clear();
    }
}

TEST(RuleFileTest, PathIsInTheProgramFolder) {
    EXPECT_EQ(RuleFilePath("/opt/feldwerk"), std::filesystem::path("/opt/feldwerk/Batch.cfg"));
}

TEST(RuleFileTest, NewFileHasTheCommentBlockInWindows1252WithCrLf) {
    TempFolder folder;
    const auto path = folder.Path() / "Batch.cfg";
    ASSERT_TRUE(WriteNewRuleFile(path, "/d/z.mdb*/d/i.mdb*T#K§Umsatz"));
    const std::string bytes = folder.Read("Batch.cfg");
    std::vector<std::string> lines;
    // Cuts the file at each CR LF and moves 2 bytes past it. A rest without CR LF stops the test,
    // so the last line must be ended too.
    for (std::size_t start = 0; start < bytes.size();) {
        const auto end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    // Must hold before the lines are indexed: 31 comment lines and the rule, at index 31.
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "# Diese Datei dient zur Verarbeitung im Batch-Modus;");
    EXPECT_EQ(lines[1],
              "# dabei m\xFCssen die Argumente Zieldatenbank, Importdatenbank und Tabellenname "
              "getrennt");
    EXPECT_EQ(lines[12],
              "# Beispiel: c:\\Programme\\KEMO-Feldwerk\\Artikelstamm 1 "
              "Acc2000.mdb*c:\\Programme\\KEMO-Feldwerk\\Artikelstamm 2 "
              "Acc2000.mdb*Firmenprofile#Satz\xA7Umsatz");
    EXPECT_EQ(lines[23],
              "# Nachfolgend ein Beispiel f\xFCr aufeinanderfolgenden Vergleich in beiden "
              "Richtungen");
    EXPECT_EQ(lines[28],
              "#          in der Reihenfolge ein, wie Sie auch in der abzugleichende "
              "Tabelle");
    EXPECT_EQ(lines[29], "#          stehen!!");
    EXPECT_EQ(lines[30], "#");
    for (std::size_t i = 0; i < 31; ++i) EXPECT_EQ(lines[i].front(), '#') << i;
    EXPECT_EQ(lines[31], "/d/z.mdb*/d/i.mdb*T#K\xA7Umsatz");

    const auto entries = ReadRuleFile(path);
    ASSERT_TRUE(entries && entries->size() == 1u) << "the comment block is skipped";
    // The comment lines are skipped but still counted, so the single entry has number 32. The
    // example rule within the block begins with # and gives no entry.
    EXPECT_EQ((*entries)[0].lineNumber, 32);
    EXPECT_EQ((*entries)[0].parsed.rule.excludedNames, std::vector<std::string>{"Umsatz"});
}

TEST(RuleFileTest, NewFileIsAllUtf8WhenTheRuleNeedsIt) {
    TempFolder folder;
    const auto path = folder.Path() / "Batch.cfg";
    // Windows-1252 has no Ω, so one character in the rule decides the encoding of the whole file.
    ASSERT_TRUE(WriteNewRuleFile(path, "/d/Ω.mdb*/d/i.mdb*T#K"));
    const std::string bytes = folder.Read("Batch.cfg");
    // Fails if the comment block were left in Windows-1252, because its ü would be the lone byte
    // FC, which is not valid UTF-8.
    EXPECT_TRUE(app::IsValidUtf8(bytes));
    EXPECT_NE(bytes.find("m\xC3\xBCssen"), std::string::npos) << "comment in UTF-8 too";
    const auto entries = ReadRuleFile(path);
    ASSERT_TRUE(entries && entries->size() == 1u);
    EXPECT_EQ((*entries)[0].parsed.rule.targetPath, "/d/Ω.mdb");
}

struct AppendCase {
    const char* label;
    std::string before;  // bytes; "<none>" for no file
    std::string rule;
    std::string after;
};
void PrintTo(const AppendCase& c, std::ostream* os) {
    *os << c.label;
}

class AppendRuleLineTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendRuleLineTest, AppendsWithoutHarmingTheFile) {
    const AppendCase& c = GetParam();
    TempFolder folder;
    // The marker keeps a file that does not exist apart from an empty one, which would be "".
    if (c.before != "<none>") folder.Write("Batch.cfg", c.before);
    ASSERT_TRUE(AppendRuleLine(folder.Path() / "Batch.cfg", c.rule));
    EXPECT_EQ(folder.Read("Batch.cfg"), c.after);
}

// The rule is handed over in UTF-8 and takes on the encoding of the file: § is C2 A7 in the
// argument and A7 in a Windows-1252 file. If the last line has no end, CR LF is put in first, or
// the two rules would run together; a lone CR counts as an end and stays. A character that
// Windows-1252 lacks turns the whole file into UTF-8, and in that case the LF line ends become CR
// LF.
const AppendCase kAppendCases[] = {
    {"NoFile", "<none>", "z*i*T#K", "z*i*T#K\r\n"},
    {"Windows1252StaysWindows1252", "# f\xFCr\r\nz*i*T#K\r\n",
     "z*i*T#K\xC2\xA7Gr\xC3\xB6\xC3\x9F"
     "e",
     "# f\xFCr\r\nz*i*T#K\r\nz*i*T#K\xA7Gr\xF6\xDF"
     "e\r\n"},
    {"Utf8StaysUtf8", "# f\xC3\xBCr\r\n", "z*i*T#K\xC2\xA7U",
     "# f\xC3\xBCr\r\nz*i*T#K\xC2\xA7U\r\n"},
    {"LastLineWithoutLineEnd", "z*i*T#K", "z2*i*T#K", "z*i*T#K\r\nz2*i*T#K\r\n"},
    {"LastLineEndedByLoneCr", "z*i*T#K\r", "z2*i*T#K", "z*i*T#K\rz2*i*T#K\r\n"},
    {"Windows1252BecomesUtf8ForACharacterItLacks", "# f\xFCr\nz*i*T#K\n", "z*i*T#\xCE\xA9",
     "# f\xC3\xBCr\r\nz*i*T#K\r\nz*i*T#\xCE\xA9\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, AppendRuleLineTest, ::testing::ValuesIn(kAppendCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(RuleFileTest, UnwritablePlaceIsReportedAndLeavesNothing) {
    TempFolder folder;
    // The parent folder does not exist. Both writers report false and must not create it on the
    // way.
    const auto path = folder.Path() / "fehlt" / "Batch.cfg";
    EXPECT_FALSE(WriteNewRuleFile(path, "z*i*T#K"));
    EXPECT_FALSE(AppendRuleLine(path, "z*i*T#K"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "fehlt"));
}

}  // namespace
}  // namespace feldwerk::batch
