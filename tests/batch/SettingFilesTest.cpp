/*
 * Checks three small setting files, two that hold a word and one that holds two folders. The
 * readers take a program folder and do not report errors: a missing or unusable file gives a
 * default, which is the batch message on, 0 for Fehlsatz and the program folder for each path. The
 * writers replace the file and throw when they cannot. The tables put the same content before
 * several readers, since these differ in how they judge it.
 */
#include "batch/SettingFiles.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/TextFileReader.h"

#include "StandIns.h"
#include "TempFolder.h"

namespace feldwerk::batch {
namespace {

// nullptr: no file at all.
struct WordCase {
    const char* content;
    bool batchMessage;
    // 0 or 1 for a known word, and nullopt for a first line that is neither; a missing or empty
    // file gives 0, not nullopt.
    std::optional<int> fehlsatz;
};

// The two readers disagree on purpose in some rows. "Ein" keeps the batch message on but is no
// word for Fehlsatz, while "EIN" and "ein" with a blank turn the message off. An empty first line
// counts like an empty file, even if a word follows.
const WordCase kWordCases[] = {
    {nullptr, true, 0},
    {"", true, 0},
    {"ein\r\n", true, 1},
    {"Ein\r\n", true, std::nullopt},
    {"EIN\r\n", false, std::nullopt},
    {"aus\r\n", false, 0},
    {"Aus\r\n", false, std::nullopt},
    {"ein\n", true, 1},                 // LF only
    {"ein", true, 1},                   // no line end
    {"\r\nein\r\n", true, 0},           // only the first line counts
    {"ein \r\n", false, std::nullopt},  // exact words
    {"aus\r\nein\r\n", false, 0},
};

TEST(SettingFilesTest, BatchmodusAndFehlsatzReadTheirWordsExactly) {
    for (const auto& c : kWordCases) {
        testing::TempFolder dir;
        if (c.content) {
            dir.Write(kBatchmodusFile, c.content);
            dir.Write(kFehlsatzFile, c.content);
        }
        // Building a std::string from a null pointer is undefined, so the missing case gets a name
        // of its own.
        const std::string name = c.content ? c.content : "(missing)";
        EXPECT_EQ(ReadBatchmodus(dir.Path()), c.batchMessage) << name;
        EXPECT_EQ(ReadFehlsatz(dir.Path()), c.fehlsatz) << name;
    }
}

TEST(SettingFilesTest, WhatIsNotARegularFileCountsAsMissing) {
    using testing::StandIn;
    for (const StandIn kind : {StandIn::Folder, StandIn::Pipe, StandIn::EndlessDevice}) {
        testing::TempFolder dir;
        // A pipe would feed a waiting reader "ein" (or a folder line).
        const testing::StandInFile batchmodus(kind, dir.Path() / kBatchmodusFile, "aus\r\n");
        const testing::StandInFile fehlsatz(kind, dir.Path() / kFehlsatzFile, "ein\r\n");
        const testing::StandInFile speicherpfad(kind, dir.Path() / kSpeicherpfadFile,
                                                "\"/a\"\r\n\"/b\"\r\n");
        const char* name = testing::StandInName(kind);
        // The default is true, while the "aus" meant for the pipe would give false, so a reader
        // that took the content would be noticed. Fehlsatz works the other way round: its "ein"
        // would give 1 instead of 0.
        EXPECT_TRUE(ReadBatchmodus(dir.Path())) << name;
        EXPECT_EQ(ReadFehlsatz(dir.Path()), 0) << name;
        const auto folders = ReadSpeicherpfad(dir.Path());
        EXPECT_EQ(folders.target, dir.Path().string()) << name;
        EXPECT_EQ(folders.import, dir.Path().string()) << name;
    }
}

TEST(SettingFilesTest, OnlyTheLinesNeededAreReadUpToTheLimit) {
    // Longer than the limit by itself, so the line it belongs to cannot end within the limit.
    const std::string big(app::kSettingFileLimit + 1, 'x');
    struct Case {
        const char* name;
        std::string content;
        bool batchMessage;
        std::optional<int> fehlsatz;
        std::string target;  // "" for the program folder
        std::string import;
    };
    // A file over the limit is not refused as a whole. Lines that end in time still count, so in
    // the last row the target is "ein" while the import falls back to the program folder.
    const Case cases[] = {
        // A first line longer than any setting is no word: the file counts as missing.
        {"one endless line", "ein" + big, true, 0, "", ""},
        {"a word, then much more", "aus\r\n/b\r\n" + big, false, 0, "aus", "/b"},
        {"second line endless", "ein\r\n\"/b\"" + big, true, 1, "ein", ""},
    };
    for (const auto& c : cases) {
        testing::TempFolder dir;
        dir.Write(kBatchmodusFile, c.content);
        dir.Write(kFehlsatzFile, c.content);
        dir.Write(kSpeicherpfadFile, c.content);
        EXPECT_EQ(ReadBatchmodus(dir.Path()), c.batchMessage) << c.name;
        EXPECT_EQ(ReadFehlsatz(dir.Path()), c.fehlsatz) << c.name;
        const auto folders = ReadSpeicherpfad(dir.Path());
        EXPECT_EQ(folders.target, c.target.empty() ? dir.Path().string() : c.target) << c.name;
        EXPECT_EQ(folders.import, c.import.empty() ? dir.Path().string() : c.import) << c.name;
    }
}

TEST(SettingFilesTest, WritersReplaceTheFileWithOneWord) {
    testing::TempFolder dir;
    // The old content is longer than the new word, so a writer that only overwrote the start would
    // leave a rest behind.
    dir.Write(kBatchmodusFile, "aus\r\nalter Rest\r\n");
    WriteBatchmodus(dir.Path(), true);
    EXPECT_EQ(dir.Read(kBatchmodusFile), "ein\r\n");
    WriteBatchmodus(dir.Path(), false);
    EXPECT_EQ(dir.Read(kBatchmodusFile), "aus\r\n");
    // There is no such file in this folder yet, so this call also has to create it.
    WriteFehlsatz(dir.Path(), true);
    EXPECT_EQ(dir.Read(kFehlsatzFile), "ein\r\n");
    EXPECT_EQ(ReadFehlsatz(dir.Path()), 1);
    WriteFehlsatz(dir.Path(), false);
    EXPECT_EQ(dir.Read(kFehlsatzFile), "aus\r\n");
}

TEST(SettingFilesTest, SpeicherpfadGivesTwoFoldersOrTheProgramFolder) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        std::string target;
        std::string import;
    };
    // Stands for the program folder in the table, as the path of the temporary folder is known
    // only inside the loop.
    const std::string home = "/opt/feldwerk";
    // Each line falls back on its own: an empty first line gives the program folder as target and
    // still takes the second line as import. Quotes are removed wherever they stand, so "/a""b"
    // becomes /ab, and a line of quotes alone counts as empty.
    const Case cases[] = {
        {"missing", nullptr, home, home},
        {"empty", "", home, home},
        {"quoted", "\"/daten/ziel\"\r\n\"/daten/import\"\r\n", "/daten/ziel", "/daten/import"},
        {"unquoted, LF", "/a\n/b\n", "/a", "/b"},
        {"one line", "\"/a\"\r\n", "/a", home},
        {"empty first line", "\r\n\"/b\"\r\n", home, "/b"},
        {"only quotes", "\"\"\r\n\"\"\r\n", home, home},
        {"quotes inside", "\"/a\"\"b\"\r\n/c\r\n", "/ab", "/c"},
        {"Windows-1252", "\"/d\xE4ten\"\r\n\"/b\"\r\n", "/däten", "/b"},
        {"UTF-8", "\"/d\xC3\xA4ten\"\r\n\"/b\"\r\n", "/däten", "/b"},
        {"third line ignored", "/a\r\n/b\r\n/c\r\n", "/a", "/b"},
    };
    for (const auto& c : cases) {
        testing::TempFolder dir;
        if (c.content) dir.Write(kSpeicherpfadFile, c.content);
        // The program folder stands where the table says home.
        auto expected = [&](const std::string& s) { return s == home ? dir.Path().string() : s; };
        const auto read = ReadSpeicherpfad(dir.Path());
        EXPECT_EQ(read.target, expected(c.target)) << c.name;
        EXPECT_EQ(read.import, expected(c.import)) << c.name;
    }
}

TEST(SettingFilesTest, SpeicherpfadIsWrittenQuotedInWindows1252AndReadBack) {
    testing::TempFolder dir;
    WriteSpeicherpfad(dir.Path(), {"/daten/zäh", "/"});
    // The ä is the single byte E4 in the file, and reading turns it back into UTF-8.
    EXPECT_EQ(dir.Read(kSpeicherpfadFile), "\"/daten/z\xE4h\"\r\n\"/\"\r\n");
    const auto back = ReadSpeicherpfad(dir.Path());
    EXPECT_EQ(back.target, "/daten/zäh");
    EXPECT_EQ(back.import, "/");
}

TEST(SettingFilesTest, AFileThatCannotBeWrittenThrowsAndKeepsTheOldOne) {
    testing::TempFolder dir;
    dir.Write(kSpeicherpfadFile, "\"/alt\"\r\n");
    // The folder "fehlt" does not exist. Unlike the rule file functions, which return false, these
    // writers throw, so a caller has to catch filesystem_error.
    EXPECT_THROW(WriteSpeicherpfad(dir.Path() / "fehlt", {"/a", "/b"}),
                 std::filesystem::filesystem_error);
    EXPECT_THROW(WriteBatchmodus(dir.Path() / "fehlt", true), std::filesystem::filesystem_error);
    EXPECT_THROW(WriteFehlsatz(dir.Path() / "fehlt", true), std::filesystem::filesystem_error);
    EXPECT_EQ(dir.Read(kSpeicherpfadFile), "\"/alt\"\r\n");
    const std::string text = WriteFailureText(dir.Path() / kSpeicherpfadFile);
    // Only the file name is required in the message; its wording is left open.
    EXPECT_NE(text.find("Speicherpfad.txt"), std::string::npos);
}

}  // namespace
}  // namespace feldwerk::batch
