// The program started as a process: its console answers and exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FeldwerkProcess.h"
#include "TempFolder.h"

namespace feldwerk::app {
namespace {

const std::string& kTitle = testing::kProgramTitle;

// What a run leaves behind for the checks: its console text and its exit code.
struct Outcome {
    std::string output;
    int exitCode;
};

// Runs the program with the given arguments, the program folder and the
// driver manager's files in temp; userFile is the user's data source file.
Outcome RunProgram(const testing::TempFolder& temp, const std::string& arguments,
                   const std::string& userFile) {
    // The command goes through the shell, and the output goes to a file in temp, because
    // std::system hands back only a status. testing::ExitCode gets the program's own code out of
    // that status.
    const int status = std::system(testing::CommandLine({
                                                            .home = temp.Path().string(),
                                                            .odbcSysIni = temp.File("sys"),
                                                            .odbcIni = userFile,
                                                            .arguments = arguments,
                                                            .out = temp.File("stdout.txt"),
                                                        })
                                       .c_str());
    return {temp.Read("stdout.txt"), testing::ExitCode(status)};
}

TEST(FeldwerkProcessTest, CommandLineAnswersAndExitCodes) {
    struct Case {
        const char* arguments;
        std::string output;
        int exitCode;
    };
    const std::string usage =
        kTitle +
        ": Sie können das Programm mit dem Parameter /batch starten\n"
        "Dadurch wird die Batchverarbeitung mittels der Datei Batch.cfg gestartet\n\n"
        "You can start the Programm with the Argument /batch\n"
        "Then the Programm will work in batch-mode defined over the file Batch.cfg\n";
    // The refused text stands once in each language, so it is put in twice.
    const auto invalid = [](const std::string& arg) {
        return kTitle + ": " + arg +
               " ist kein gültiger Befehlszeilenparameter!\nerlaubt: /batch\n" + arg +
               " is no possible Argument!\nallowed: /batch\n";
    };
    // The arguments are shell text. The single quotes keep the shell from matching /? against file
    // names and from dropping the blank after /batch. "/batch x" goes without quotes and arrives
    // as two arguments, yet the answer quotes it as one text, since the program joins them again.
    const Case cases[] = {
        {"'/?'", usage, 0},
        {"x", invalid("x"), 2},
        {"/Batch", invalid("/Batch"), 2},
        {"'/batch '", invalid("/batch "), 2},
        {"/batch x", invalid("/batch x"), 2},
        // A rule file without rules: nothing runs, the final message ends it.
        {"/batch",
         kTitle + ": KEMO-Feldwerk Batch-Modus beendet!\nKEMO-Feldwerk End of Batch-Modus\n", 0},
    };
    for (const auto& c : cases) {
        // A start may write the user's odbc.ini, so each row gets a folder of its own.
        testing::TempFolder temp;
        temp.Write("sys/odbcinst.ini", "[SQLite3]\nDriver=/usr/lib/sqlite.so\n");
        temp.Write("Batch.cfg", "# nur ein Kommentar\r\n");
        const auto outcome = RunProgram(temp, c.arguments, (temp.Path() / "odbc.ini").string());
        EXPECT_EQ(outcome.output, c.output) << c.arguments;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments;
    }
}

TEST(FeldwerkProcessTest, ARelativeProgramFolderIsTakenFromTheFolderTheProgramStartsIn) {
    // All three spellings mean the folder prog inside temp, where the program is started. The
    // proof is the empty output: with a rule file just as empty but no Batchmodus.txt, the test
    // above expects the final message.
    for (const char* home : {"prog", "./prog/", "prog/../prog"}) {
        testing::TempFolder temp;
        temp.Write("sys/odbcinst.ini", "");
        temp.Write("prog/Batch.cfg", "# nur ein Kommentar\r\n");
        temp.Write("prog/Batchmodus.txt", "aus\r\n");
        // RunProgram does not fit here: it passes the path of temp as the program folder and sets
        // no folder to start in.
        const int status = std::system(testing::CommandLine({
                                                                .home = home,
                                                                .odbcSysIni = temp.File("sys"),
                                                                .odbcIni = temp.File("odbc.ini"),
                                                                .arguments = "/batch",
                                                                .out = temp.File("stdout.txt"),
                                                                .folder = temp.Path().string(),
                                                            })
                                           .c_str());
        EXPECT_EQ(temp.Read("stdout.txt"), "") << home;
        EXPECT_EQ(testing::ExitCode(status), 0) << home;
    }
}

TEST(FeldwerkProcessTest, DataSourceIsRegisteredBeforeTheDispatch) {
    testing::TempFolder temp;
    // The driver is installed under its German name only. The entry has to take its Driver path
    // from there, while the list of data sources names the English one.
    temp.Write("sys/odbcinst.ini", "[Microsoft Access-Treiber (*.mdb)]\nDriver=/usr/lib/de.so\n");
    // The argument x is refused with code 2, so an odbc.ini found afterwards must have been
    // written before the arguments were judged.
    const auto outcome = RunProgram(temp, "x", (temp.Path() / "odbc.ini").string());
    EXPECT_EQ(outcome.exitCode, 2);
    const std::string written = temp.Read("odbc.ini");
    // Searching for parts leaves further keys and the order of the sections open; only UID has to
    // follow its section's head directly.
    EXPECT_NE(written.find("[KEMO-Access]\nUID=\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Driver=/usr/lib/de.so\n"), std::string::npos) << written;
    EXPECT_NE(written.find("KEMO-Access=Microsoft Access Driver (*.mdb)\n"), std::string::npos);
}

TEST(FeldwerkProcessTest, UnwritableConfigurationEndsTheStartWithItsMessage) {
    testing::TempFolder temp;
    temp.Write("sys/odbcinst.ini", "[Microsoft Access Driver (*.mdb)]\nDriver=/usr/lib/en.so\n");
    // blocked is a plain file, so blocked/odbc.ini cannot be created under it, not even when the
    // test runs as root.
    temp.Write("blocked", "");
    // Without the failure /? would print the usage and end with 0. Here only the message about the
    // entry may appear, and the code is 1.
    const auto outcome = RunProgram(temp, "'/?'", (temp.Path() / "blocked/odbc.ini").string());
    EXPECT_EQ(outcome.output,
              "KEMO-Feldwerk: Der ODBC-Eintrag 'Access' konnte nicht erzeugt werden!\n"
              "Tragen Sie diesen manuell ein.\n");
    EXPECT_EQ(outcome.exitCode, 1);
}

}  // namespace
}  // namespace feldwerk::app
