// The program started as a process: its console answers and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "TempFolder.h"

namespace feldwerk::app {
namespace {

#define FELDWERK_STR2(x) #x
#define FELDWERK_STR(x) FELDWERK_STR2(x)
const std::string kTitle =
    "KEMO-Feldwerk Version: " FELDWERK_STR(FELDWERK_VERSION_MAJOR) "." FELDWERK_STR(
        FELDWERK_VERSION_MINOR) "." FELDWERK_STR(FELDWERK_VERSION_PATCH);

struct Outcome {
    std::string output;
    int exitCode;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the program with the given arguments, the program folder and the
// driver manager's files in temp; userFile is the user's data source file.
Outcome RunProgram(const testing::TempFolder& temp, const std::string& arguments,
                   const std::string& userFile) {
    const auto output = temp.Path() / "stdout.txt";
    const std::string command = "env FELDWERK_HOME=" + Quoted(temp.Path().string()) +
                                " ODBCSYSINI=" + Quoted((temp.Path() / "sys").string()) +
                                " ODBCINI=" + Quoted(userFile) + " " +
                                Quoted(std::string(FELDWERK_BINARY_DIR) + "/feldwerk") + " " +
                                arguments + " >" + Quoted(output.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    return {temp.Read("stdout.txt"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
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
    const auto invalid = [](const std::string& arg) {
        return kTitle + ": " + arg +
               " ist kein gültiger Befehlszeilenparameter!\nerlaubt: /batch\n" + arg +
               " is no possible Argument!\nallowed: /batch\n";
    };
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
        testing::TempFolder temp;
        temp.Write("sys/odbcinst.ini", "[SQLite3]\nDriver=/usr/lib/sqlite.so\n");
        temp.Write("Batch.cfg", "# nur ein Kommentar\r\n");
        const auto outcome = RunProgram(temp, c.arguments, (temp.Path() / "odbc.ini").string());
        EXPECT_EQ(outcome.output, c.output) << c.arguments;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments;
    }
}

TEST(FeldwerkProcessTest, ARelativeProgramFolderIsTakenFromTheFolderTheProgramStartsIn) {
    for (const char* home : {"prog", "./prog/", "prog/../prog"}) {
        testing::TempFolder temp;
        temp.Write("sys/odbcinst.ini", "");
        temp.Write("prog/Batch.cfg", "# nur ein Kommentar\r\n");
        temp.Write("prog/Batchmodus.txt", "aus\r\n");
        const auto output = temp.Path() / "stdout.txt";
        const std::string command = "cd " + Quoted(temp.Path().string()) +
                                    " && env FELDWERK_HOME=" + Quoted(home) +
                                    " ODBCSYSINI=" + Quoted((temp.Path() / "sys").string()) +
                                    " ODBCINI=" + Quoted((temp.Path() / "odbc.ini").string()) +
                                    " " + Quoted(std::string(FELDWERK_BINARY_DIR) + "/feldwerk") +
                                    " /batch >" + Quoted(output.string()) + " 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(temp.Read("stdout.txt"), "") << home;
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << home;
    }
}

TEST(FeldwerkProcessTest, DataSourceIsRegisteredBeforeTheDispatch) {
    testing::TempFolder temp;
    temp.Write("sys/odbcinst.ini", "[Microsoft Access-Treiber (*.mdb)]\nDriver=/usr/lib/de.so\n");
    const auto outcome = RunProgram(temp, "x", (temp.Path() / "odbc.ini").string());
    EXPECT_EQ(outcome.exitCode, 2);
    const std::string written = temp.Read("odbc.ini");
    EXPECT_NE(written.find("[KEMO-Access]\nUID=\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Driver=/usr/lib/de.so\n"), std::string::npos) << written;
    EXPECT_NE(written.find("KEMO-Access=Microsoft Access Driver (*.mdb)\n"), std::string::npos);
}

TEST(FeldwerkProcessTest, UnwritableConfigurationEndsTheStartWithItsMessage) {
    testing::TempFolder temp;
    temp.Write("sys/odbcinst.ini", "[Microsoft Access Driver (*.mdb)]\nDriver=/usr/lib/en.so\n");
    temp.Write("blocked", "");
    const auto outcome = RunProgram(temp, "'/?'", (temp.Path() / "blocked/odbc.ini").string());
    EXPECT_EQ(outcome.output,
              "KEMO-Feldwerk: Der ODBC-Eintrag 'Access' konnte nicht erzeugt werden!\n"
              "Tragen Sie diesen manuell ein.\n");
    EXPECT_EQ(outcome.exitCode, 1);
}

}  // namespace
}  // namespace feldwerk::app
