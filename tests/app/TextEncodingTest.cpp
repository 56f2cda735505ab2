/*
 * Checks how text is turned into file bytes and written. EncodeForFile yields Windows-1252 with CR
 * LF, or UTF-8 for the whole text if a character does not fit; WriteTextFile stores those bytes
 * and reports failure by an exception for a string and by false for a list of lines.
 */
#include "app/TextEncoding.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"
#include "app/TextDecoding.h"

namespace feldwerk::app {
namespace {

TEST(TextEncodingTest, EncodesWindows1252WithCrLfOrTheWholeTextInUtf8) {
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
    };
    // A lone LF gains a CR, while an existing CR LF is not doubled. In the Ω row ö becomes C3 B6
    // rather than F6, since the one Ω switches the whole text to UTF-8.
    const Case cases[] = {
        {"plain lines", "ein\naus\n", "ein\r\naus\r\n"},
        {"CR LF kept, lone CR kept", "a\r\nb\rc", "a\r\nb\rc"},
        {"umlauts", "Größe\n",
         "Gr\xF6\xDF"
         "e\r\n"},
        {"the 0x80 row", "€ „“Ÿ", "\x80 \x84\x93\x9F"},
        {"a character outside: all UTF-8", "Größe Ω\n",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xCE\xA9\r\n"},
        {"four-byte character", "x\xF0\x9F\x98\x80", "x\xF0\x9F\x98\x80"},
        {"invalid bytes kept", "a\xE4\n", "a\xE4\r\n"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeForFile(c.text), c.bytes) << c.name;
}

TEST(TextEncodingTest, WrittenTextReadsBackTheSame) {
    // The first text fits Windows-1252, the second needs UTF-8 because of Ω. Both end in a line
    // feed, as the loop below adds one after each line.
    const std::string texts[] = {"\"/daten/ä\"\n\"/b\"\n", "Ω ü\n"};
    testing::TempFolder dir;
    for (const auto& text : texts) {
        WriteTextFile(dir.Path() / "f.txt", text);
        EXPECT_EQ(dir.Read("f.txt"), EncodeForFile(text));
        std::string back;
        for (const auto& line : SplitLines(DecodeFileText(dir.Read("f.txt")))) back += line + "\n";
        EXPECT_EQ(back, text);
    }
}

TEST(TextEncodingTest, AFailedWriteThrowsAndLeavesTheFolderAsItWas) {
    struct Case {
        const char* name;
        const char* target;
    };
    const Case cases[] = {
        {"missing folder", "missing/f.txt"},
        {"folder is a file", "alt.txt/f.txt"},
        {"target is a folder", "ordner"},
    };
    for (const auto& c : cases) {
        testing::TempFolder dir;
        dir.Write("alt.txt", "alt\r\n");
        dir.Write("ordner/inhalt", "x");
        EXPECT_THROW(WriteTextFile(dir.Path() / c.target, "neu\n"),
                     std::filesystem::filesystem_error)
            << c.name;
        EXPECT_EQ(dir.Read("alt.txt"), "alt\r\n") << c.name;
        // alt.txt and ordner are the two entries; a third would be a leftover of the failed write.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << c.name;
    }
}

TEST(TextEncodingTest, LinesAreWrittenWithCrLfAndAFailureIsFalse) {
    testing::TempFolder dir;
    EXPECT_TRUE(WriteTextFile(dir.Path() / "f.txt", std::vector<std::string>{"ä", "b"}));
    EXPECT_EQ(dir.Read("f.txt"), "\xE4\r\nb\r\n");
    EXPECT_FALSE(WriteTextFile(dir.Path() / "fehlt" / "f.txt", std::vector<std::string>{"x"}));
}

TEST(TextEncodingTest, AWriteProtectedFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into write-protected folders";
    testing::TempFolder dir;
    dir.Write("ro/f.txt", "alt\r\n");
    ::chmod((dir.Path() / "ro").c_str(), 0555);
    // The folder refuses new entries, but its file could still be overwritten in place. The
    // expected failure therefore requires writing by way of a new file in the folder.
    EXPECT_THROW(WriteTextFile(dir.Path() / "ro/f.txt", "neu\n"),
                 std::filesystem::filesystem_error);
    ::chmod((dir.Path() / "ro").c_str(), 0755);
    EXPECT_EQ(dir.Read("ro/f.txt"), "alt\r\n");
}

}  // namespace
}  // namespace feldwerk::app
