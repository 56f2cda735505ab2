#include "app/TextFileReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "StandIns.h"
#include "TempFolder.h"

namespace feldwerk::app {
namespace {

using testing::StandIn;
using testing::StandInFile;
using testing::TempFolder;

TEST(TextFileReaderTest, OnlyARegularFileWithinTheLimitIsRead) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: nothing of that name
        std::optional<std::string> read;     // nullopt: refused
        FileReadFailure failure;
    };
    // The limit passed below is 16 bytes and is inclusive: 16 bytes are read, 17 are refused. An
    // empty file is a success with an empty string, which differs from nullopt.
    const Case cases[] = {
        {"missing", std::nullopt, std::nullopt, FileReadFailure::Missing},
        {"empty", "", "", FileReadFailure::None},
        {"at the limit", std::string(16, 'x'), std::string(16, 'x'), FileReadFailure::None},
        {"one byte more", std::string(17, 'x'), std::nullopt, FileReadFailure::TooLarge},
        {"far more", std::string(100000, 'x'), std::nullopt, FileReadFailure::TooLarge},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        if (c.content) temp.Write("f.txt", *c.content);
        // Starts at a value that no row expects, so a successful read must itself set None.
        FileReadFailure failure = FileReadFailure::Unreadable;
        EXPECT_EQ(ReadRegularFile(temp.Path() / "f.txt", 16, &failure), c.read) << c.name;
        EXPECT_EQ(failure, c.failure) << c.name;
    }
}

TEST(TextFileReaderTest, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    for (const StandIn kind : {StandIn::Folder, StandIn::Pipe, StandIn::EndlessDevice}) {
        TempFolder temp;
        const StandInFile standIn(kind, temp.Path() / "f.txt");
        // Starts at None, the opposite of what is expected, so the refusal has to write its
        // reason.
        FileReadFailure failure = FileReadFailure::None;
        EXPECT_EQ(ReadRegularFile(temp.Path() / "f.txt", 1024, &failure), std::nullopt)
            << StandInName(kind);
        EXPECT_EQ(failure, FileReadFailure::NotARegularFile) << StandInName(kind);
        EXPECT_EQ(ReadFirstLines(temp.Path() / "f.txt", 1, 1024), std::nullopt)
            << StandInName(kind);
    }
}

TEST(TextFileReaderTest, ALinkToARegularFileIsRead) {
    TempFolder temp;
    temp.Write("echt.txt", "ein\r\n");
    std::filesystem::create_symlink(temp.Path() / "echt.txt", temp.Path() / "f.txt");
    // The link is followed to its target. The line end stays in the result, and the failure
    // pointer may be left out.
    EXPECT_EQ(ReadRegularFile(temp.Path() / "f.txt", 16), "ein\r\n");
}

TEST(TextFileReaderTest, FirstLinesAreThoseThatEndWithinTheLimit) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string content;
        std::size_t count;
        std::optional<Lines> lines;
    };
    const std::string tail(100, 'x');
    // With a limit of 16, a line counts once its end lies within the first 16 bytes or the file
    // itself ends there. Fifteen characters and CR make exactly 16, so that line is given although
    // its LF is byte 17. A line cut off by the limit is dropped, and the result is then a shorter
    // list, not nullopt.
    const Case cases[] = {
        {"two of three", "a\r\nb\r\nc\r\n", 2, Lines{"a", "b"}},
        {"fewer than asked", "a", 2, Lines{"a"}},
        {"empty file", "", 1, Lines{}},
        {"long file, first line short", "ein\r\n" + tail, 1, Lines{"ein"}},
        {"long file, CR at the limit", std::string(15, 'e') + "\r\n" + tail, 1,
         Lines{std::string(15, 'e')}},
        {"long file, first line too long", tail, 1, Lines{}},
        {"long file, second line too long", "a\r\n" + tail, 2, Lines{"a"}},
        {"short file without line end", std::string(16, 'e'), 1, Lines{std::string(16, 'e')}},
        {"Windows-1252 line", "\"/d\xE4ten\"\r\n", 1, Lines{"\"/däten\""}},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        temp.Write("f.txt", c.content);
        EXPECT_EQ(ReadFirstLines(temp.Path() / "f.txt", c.count, 16), c.lines) << c.name;
    }
}

TEST(TextFileReaderTest, FailuresAreNamed) {
    EXPECT_EQ(FileReadFailureText(FileReadFailure::None, 16), "");
    // The size in the text follows the limit passed in, so the two limits give MiB and KiB from
    // the same failure code.
    EXPECT_EQ(FileReadFailureText(FileReadFailure::TooLarge, kRuleFileLimit),
              "größer als 16 MiB / larger than 16 MiB");
    EXPECT_EQ(FileReadFailureText(FileReadFailure::TooLarge, kSettingFileLimit),
              "größer als 64 KiB / larger than 64 KiB");
    EXPECT_EQ(FileReadFailureText(FileReadFailure::NotARegularFile, 16),
              "keine gewöhnliche Datei / not a regular file");
}

}  // namespace
}  // namespace feldwerk::app
