/*
 * Checks how the program's arguments become one text and how that text picks a mode. JoinArguments
 * leaves out the program name and puts one blank between the rest; ClassifyCommandLine compares
 * the joined text as a whole, so letter case and stray blanks matter. The last two tests pin the
 * bilingual texts for usage and for a refused argument, both with \r as the line break.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace feldwerk::app {
namespace {

struct DispatchCase {
    const char* text;
    CommandKind kind;
};

TEST(CommandLineTest, OnlyTheExactTextsAreRecognised) {
    const DispatchCase cases[] = {
        {"", CommandKind::Interactive},     {"/batch", CommandKind::Batch},
        {"/Batch", CommandKind::Invalid},   {"/BATCH", CommandKind::Invalid},
        {"/batch ", CommandKind::Invalid},  {" /batch", CommandKind::Invalid},
        {"/batch x", CommandKind::Invalid}, {"/?", CommandKind::Usage},
        {"/? ", CommandKind::Invalid},      {"x", CommandKind::Invalid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyCommandLine(c.text), c.kind) << '"' << c.text << '"';
    }
}

TEST(CommandLineTest, ArgumentsAreJoinedByOneBlank) {
    struct Case {
        std::vector<const char*> argv;
        const char* expected;
    };
    // An empty last argument still gets its blank: the third row gives "/batch ", a text the test
    // above expects to be Invalid, not Batch.
    const Case cases[] = {
        {{"feldwerk"}, ""},
        {{"feldwerk", "/batch"}, "/batch"},
        {{"feldwerk", "/batch", ""}, "/batch "},
        {{"feldwerk", "a b", "c"}, "a b c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
    }
}

TEST(CommandLineTest, UsageHasFourLinesWithAnEmptyOneBetweenTheLanguages) {
    EXPECT_EQ(UsageText(),
              "Sie können das Programm mit dem Parameter /batch starten\r"
              "Dadurch wird die Batchverarbeitung mittels der Datei Batch.cfg gestartet\r\r"
              "You can start the Programm with the Argument /batch\r"
              "Then the Programm will work in batch-mode defined over the file Batch.cfg");
}

TEST(CommandLineTest, InvalidArgumentTextQuotesTheWholeText) {
    EXPECT_EQ(InvalidArgumentText("/Batch x"),
              "/Batch x ist kein gültiger Befehlszeilenparameter!\rerlaubt: /batch\r"
              "/Batch x is no possible Argument!\rallowed: /batch");
}

}  // namespace
}  // namespace feldwerk::app
