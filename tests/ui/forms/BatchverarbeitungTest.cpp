// The batch runner as the program runs it: "feldwerk /batch" as a process on
// a program folder of its own, checked by its output, its exit code and the
// databases afterwards.
#include "ui/forms/Batchverarbeitung.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FeldwerkProcess.h"
#include "JetFixture.h"
#include "PostgresServer.h"
#include "StandIns.h"
#include "TempFolder.h"
#include "TestDatabase.h"

namespace feldwerk::forms {
namespace {

const std::string& kTitle = testing::kProgramTitle;
// Built from kTitle, so it must stand below it: namespace-scope objects of one source file are
// initialised in the order of their definitions.
const std::string kFinalMessage =
    kTitle + ": KEMO-Feldwerk Batch-Modus beendet!\nKEMO-Feldwerk End of Batch-Modus\n";
// No PRIMARY KEY on purpose of use: the key comes from the "#Nr" of a rule, and the key check test
// inserts the same Nr twice into this table.
const std::string kTable = "CREATE TABLE T (Nr INTEGER, Name VARCHAR(20), Menge INTEGER);";
// A and B differ in Menge of record 1; each has one record the other lacks.
const std::string kRowsA = "INSERT INTO T VALUES (1, 'eins', 1), (2, 'zwei', 2);";
// Reconciling A from B therefore takes two steps, an update of record 1 and an append of record 3;
// record 2 exists in A alone and stays as it is.
const std::string kRowsB = "INSERT INTO T VALUES (1, 'eins', 10), (3, 'drei', 3);";
// The text that Rows makes of kRowsA; the two have to be changed together, and likewise
// kUntouchedB with kRowsB.
const std::string kUntouchedA = "1|eins|1;2|zwei|2;";
const std::string kUntouchedB = "1|eins|10;3|drei|3;";

// Replaces each occurrence of mark. mark must not be empty: an empty one is found at every
// position, and the loop would not end.
std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    // The search goes on behind the inserted text, so a replacement that itself contains mark is
    // not replaced again.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
        text.replace(at, mark.size(), by);
    }
    return text;
}

// Every row of the query as "a|b|c;", read with plain SQLite.
std::string Rows(const std::string& file, const std::string& query) {
    sqlite3* db = nullptr;
    std::string rows;
    // Read-only, so that a file that is not there is not created by the check; a failed open gives
    // "", which no expected row text equals.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, query.c_str(),
            [](void* out, int n, char** values, char**) {
                auto& text = *static_cast<std::string*>(out);
                // SQL NULL arrives here as a null pointer, from which no std::string may be made.
                // Queries must therefore not return NULL; the commit test wraps its memo in
                // coalesce for that reason. Two rows (1, 'eins') and (2, 'zwei') become
                // "1|eins;2|zwei;".
                for (int i = 0; i < n; ++i) text += (i ? "|" : "") + std::string(values[i]);
                text += ';';
                return 0;
            },
            &rows, nullptr);
    }
    // Also needed after a failed open, since SQLite usually hands out a handle even then; closing
    // a null handle does nothing.
    sqlite3_close(db);
    return rows;
}

// What is left of a finished run: the text of out.txt and err.txt and the decoded exit code.
struct Outcome {
    std::string out, err;
    int exitCode;
};

// A program folder with the databases A and B in their starting state. The rule file is not made
// here: a test writes Batch.cfg into home, calls Start and only then reads the rows. The loops
// make a new object for each case, because a run changes the databases and leaves files behind.
class BatchProcess {
  public:
    BatchProcess() {
        testing::RunSql(A(), kTable + kRowsA);
        testing::RunSql(B(), kTable + kRowsB);
        // odbcinst.ini is unixODBC's list of installed drivers; this one names none.
        home.Write("sys/odbcinst.ini", "");
    }
    std::string A() const { return home.File("a.sqlite"); }
    std::string B() const { return home.File("b.sqlite"); }
    // $A, $B and $H stand for the two databases and the program folder.
    std::string Expand(const std::string& text) const {
        // Works on the length of the text and not up to a NUL, so the case with a NUL in its path
        // gets through whole. "$A*$B*T#Nr" becomes the path of a.sqlite, "*", the path of b.sqlite
        // and "*T#Nr".
        return Replaced(Replaced(Replaced(text, "$A", A()), "$B", B()), "$H", home.Path().string());
    }
    // Runs the batch; with a file size limit, as on a disk that fills up:
    // no file of the process may grow beyond it (and the signal of such a
    // write is ignored, so that the write fails instead).
    Outcome Start(std::optional<rlim_t> fileSizeLimit = std::nullopt) const {
        const std::string command = testing::BatchCommandLine(home.Path().string());
        // Stays -1 when fork fails, as neither branch below then sets it.
        int status = -1;
        if (!fileSizeLimit) {
            // std::system returns a wait status, the same form that waitpid fills in below, so one
            // ExitCode call decodes both.
            status = std::system(command.c_str());
        } else if (const pid_t pid = fork(); pid == 0) {
            // An ignored signal stays ignored across execl, so the shell and the program it starts
            // inherit this. By default SIGXFSZ would end the process before it could report
            // anything.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit are equal, so the program cannot raise its limit again. It is
            // set in the child alone: set in the test process, it would hold for every later test
            // too.
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            // The same "sh -c" that std::system uses, so both ways run the command line alike. The
            // cast is needed because the argument list is variadic and must end with a null
            // pointer of type char*.
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and the buffered output
            // copied from the test process, which would otherwise run and be written twice; 127 is
            // what a shell reports for a command it cannot start.
            _exit(127);
        } else if (pid > 0) {
            waitpid(pid, &status, 0);
        }
        // The files are read after the process has ended; before that they could be incomplete.
        return {home.Read("out.txt"), home.Read("err.txt"), testing::ExitCode(status)};
    }
    // For tables with the columns of kTable. ORDER BY makes the text independent of the order in
    // which records were appended.
    std::string RowsOf(const std::string& file) const {
        return Rows(file, "SELECT Nr, Name, Menge FROM T ORDER BY Nr");
    }

    testing::TempFolder home;
};

// The line that closes a rule, for table T only; tests with other tables write it out. Summary(1,
// 2, true) gives "Regel / Rule 1: T, 2 Sätze abgeglichen / records reconciled, beendet / finished"
// and a line break.
std::string Summary(int rule, int reconciled, bool finished) {
    return "Regel / Rule " + std::to_string(rule) + ": T, " + std::to_string(reconciled) +
           " Sätze abgeglichen / records reconciled, " +
           (finished ? "beendet / finished" : "abgebrochen / stopped") + "\n";
}

// Compares the whole standard output, not parts of it, so an additional or absent message fails a
// case just as a wrong count does. The rows of both databases are checked as well, because a rule
// must change its target and leave its import alone.
TEST(BatchverarbeitungTest, RunsTheRulesOfTheFileAsAProcess) {
    // A after taking in B, and also B after then taking in A. Rule 1 writes Menge 10 into record 1
    // and appends record 3, count 2; rule 2 in the opposite direction finds only record 2 absent
    // from B, count 1.
    const std::string both = "1|eins|10;2|zwei|2;3|drei|3;";
    // In a rule the target stands first, then the import, the table and, after "#", the key. With
    // the key "nr" rule 1 stops at 0 records and A stays untouched, so rule 2 brings A's old
    // values into B: Menge of record 1 goes from 10 to 1 and record 2 is appended, count 2. The
    // two cases with identical paths expect neither a second rule nor the final message, as the
    // answer No ends the program and not just the rule.
    const struct Case {
        const char* label;
        std::optional<std::vector<std::string>> rules;  // nullopt: no rule file
        // nullopt leaves Batchmodus.txt away, and the final message is then expected; "aus"
        // suppresses it.
        std::optional<std::string> batchmodus;
        std::string out;  // $A, $B, $H expanded
        int exitCode;
        std::string rowsA, rowsB;
    } cases[] = {
        {"opposite directions, the second sees the first's changes",
         std::vector<std::string>{"$A*$B*T#Nr", "$B*$A*T#Nr"}, std::nullopt,
         Summary(1, 2, true) + Summary(2, 1, true) + kFinalMessage, 0, both, both},
        {"a key in another letter case switches nothing and the rule stops",
         std::vector<std::string>{"$A*$B*T#nr", "$B*$A*T#Nr"}, std::nullopt,
         Summary(1, 0, false) + Summary(2, 2, true) + kFinalMessage +
             "Nicht beendete Regeln / Rules not finished: 1\n",
         1, kUntouchedA, "1|eins|1;2|zwei|2;3|drei|3;"},
        {"identical paths: the default answer No ends the program",
         std::vector<std::string>{"$A*$A*T#Nr", "$A*$B*T#Nr"}, std::nullopt,
         kTitle +
             ": Warnung! Ziel- und Importdatenbank sind identisch! Fortfahren?\nDanger! Target- "
             "and Importdatabase are the same! Continue?\n" +
             kTitle + ": Programm beendet / Programm stopped\n" + Summary(1, 0, false) +
             "Nicht beendete Regeln / Rules not finished: 1\n",
         1, kUntouchedA, kUntouchedB},
        {"the same file under another spelling is asked about as well",
         std::vector<std::string>{"$A*$H/./a.sqlite*T#Nr", "$A*$B*T#Nr"}, std::nullopt,
         kTitle +
             ": Warnung! Ziel- und Importdatenbank sind identisch! Fortfahren?\nDanger! Target- "
             "and Importdatabase are the same! Continue?\n" +
             kTitle + ": Programm beendet / Programm stopped\n" + Summary(1, 0, false) +
             "Nicht beendete Regeln / Rules not finished: 1\n",
         1, kUntouchedA, kUntouchedB},
        {"Batchmodus.txt aus: no final message", std::vector<std::string>{"$A*$B*T#Nr"}, "aus\r\n",
         Summary(1, 2, true), 0, both, kUntouchedB},
        {"a malformed third line: the rules before it have run",
         std::vector<std::string>{"$A*$B*T#Nr", "$B*$A*T#Nr", "$A*$B*T", "$A*$B*T#Nr§Menge"},
         std::nullopt,
         Summary(1, 2, true) + Summary(2, 1, true) +
             "KEMO-Feldwerk: Fehler in Batchdatei / Error in Batchfile\n",
         1, both, both},
        {"a NUL in a path makes the line malformed instead of cutting the path",
         std::vector<std::string>{"$A" + std::string(1, '\0') + ".bak*$B*T#Nr", "$A*$B*T#Nr"},
         std::nullopt, "KEMO-Feldwerk: Fehler in Batchdatei / Error in Batchfile\n", 1, kUntouchedA,
         kUntouchedB},
        {"a table the target lacks is named and the next rule runs",
         std::vector<std::string>{"$A*$B*Fehlt#Nr", "$A*$B*T#Nr"}, std::nullopt,
         kTitle +
             ": Die Tabelle Fehlt ist in der Zieldatenbank $A nicht vorhanden! Regel 1 wird "
             "übergangen.\nThe table Fehlt is not in the target database $A! Rule 1 is "
             "skipped.\n" +
             "Regel / Rule 1: Fehlt, 0 Sätze abgeglichen / records reconciled, abgebrochen / "
             "stopped\n" +
             Summary(2, 2, true) + kFinalMessage +
             "Nicht beendete Regeln / Rules not finished: 1\n",
         1, both, kUntouchedB},
        {"no rule file", std::nullopt, std::nullopt,
         "KEMO-Feldwerk: $H/Batch.cfg wurde nicht gefunden!\n$H/Batch.cfg not found!\n", 1,
         kUntouchedA, kUntouchedB},
    };
    for (const auto& c : cases) {
        BatchProcess p;
        if (c.rules) {
            // The comment line does not count as a rule: the expected output still calls the line
            // after it Rule 1.
            std::string file = "# Regeln\r\n";
            for (const auto& rule : *c.rules) file += p.Expand(rule) + "\r\n";
            // Without rules no Batch.cfg is written at all, which differs from an empty one: the
            // program is to report that it was not found.
            p.home.Write("Batch.cfg", file);
        }
        if (c.batchmodus) p.home.Write("Batchmodus.txt", *c.batchmodus);
        const auto outcome = p.Start();
        EXPECT_EQ(outcome.out, p.Expand(c.out)) << c.label << "\n" << outcome.err;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.label;
        EXPECT_EQ(p.RowsOf(p.A()), c.rowsA) << c.label;
        EXPECT_EQ(p.RowsOf(p.B()), c.rowsB) << c.label;
    }
}

// The last commit of a rule fails: another program reads the target, or the
// target's disk is full. The rule does not count as finished, the summary
// counts only what was saved (nothing), and the message names the cause.
TEST(BatchverarbeitungTest, ARuleWhoseCommitFailsIsNotFinishedAndCountsOnlySavedRecords) {
    // A memo field takes the place of Menge, so that one record can be made larger than the file
    // size limit allows.
    const std::string table = "CREATE TABLE T (Nr INTEGER, Name VARCHAR(20), Notiz MEMO);";
    const std::string target = "INSERT INTO T VALUES (1, 'eins', NULL), (2, 'zwei', NULL);";
    const struct {
        const char* label;
        // Whether a second process holds a read transaction on the target during the run.
        bool reader;
        std::optional<rlim_t> fileSizeLimit;
        const char* cause;
    } cases[] = {
        {"another program reads the target", true, std::nullopt,
         "Fehler #  3218 wurde ausgelöst von KEMO-Feldwerk Datenschicht\nDie Datenbank ist von "
         "einem anderen Programm gesperrt"},
        // The target is two pages; the journal needs about as much again; the
        // appended memo would need five more.
        {"the disk is full at the commit", false, rlim_t{16384},
         "Fehler #  3026 wurde ausgelöst von KEMO-Feldwerk Datenschicht\nNicht genügend "
         "Speicherplatz auf dem Datenträger / Not enough space on disk"},
    };
    for (const auto& c : cases) {
        BatchProcess p;
        // The constructor has already made both files with another table T; without removing them
        // CREATE TABLE would fail.
        std::filesystem::remove(p.A());
        std::filesystem::remove(p.B());
        testing::RunSql(p.A(), table + target);
        // One update (EINS) and one append, so there is work to lose at the commit. The memo of
        // 20000 bytes fills five pages of 4096 bytes; with the two pages of the target that is
        // 28672 bytes, above the limit of 16384.
        testing::RunSql(p.B(), table + "INSERT INTO T VALUES (1, 'EINS', NULL), (3, 'drei', '" +
                                   std::string(20000, 'n') + "');");
        p.home.Write("Batch.cfg", p.Expand("$A*$B*T#Nr\r\n"));
        // Optional, so that only the first case starts the other program and reset() can end it
        // before the databases are checked.
        std::optional<testing::OtherProgram> reader;
        // BEGIN alone takes no lock in SQLite; the SELECT takes the shared one, and the open
        // transaction keeps it. A writer can still prepare its changes beside it and is refused
        // only at the commit, the moment this test is about.
        if (c.reader) reader.emplace(p.A(), "BEGIN; SELECT count(*) FROM T;");
        const auto outcome = p.Start(c.fileSizeLimit);
        reader.reset();
        EXPECT_EQ(outcome.exitCode, 1) << c.label << "\n" << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find(c.cause), std::string::npos) << c.label << "\n" << outcome.out;
        // The message has to name the number saved, not the two changes that were tried.
        EXPECT_NE(outcome.out.find("Gespeichert wurden 0 Sätze dieses Abgleichs"),
                  std::string::npos)
            << c.label << "\n"
            << outcome.out;
        // A failed commit stops the rule, not the program: the final message still follows, and
        // the list of unfinished rules after it.
        EXPECT_NE(outcome.out.find(Summary(1, 0, false) + kFinalMessage +
                                   "Nicht beendete Regeln / Rules not finished: 1\n"),
                  std::string::npos)
            << c.label << "\n"
            << outcome.out;
        // Lower case "eins" shows that the update was not kept, and the absent record 3 that the
        // append was not. coalesce turns the NULL memos into 0, since Rows cannot take NULL.
        EXPECT_EQ(Rows(p.A(), "SELECT Nr, Name, coalesce(length(Notiz), 0) FROM T ORDER BY Nr"),
                  "1|eins|0;2|zwei|0;")
            << c.label;
    }
}

// Progress and result lines begin alike, "Regel / Rule 1: T". They differ in what follows: " ("
// with both paths for progress, "," for the summary. The search on the standard output therefore
// includes the parenthesis.
TEST(BatchverarbeitungTest, ProgressGoesToStandardErrorAndTheTableChoiceIsRemembered) {
    BatchProcess p;
    p.home.Write("Batch.cfg", p.Expand("$A*$B*T#Nr\r\n"));
    const auto outcome = p.Start();
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_NE(outcome.err.find(p.Expand("Regel / Rule 1: T ($A <- $B)\n")), std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.out.find("Regel / Rule 1: T ("), std::string::npos);
    // Both lines hold the program folder in quotes, each ended by CR LF.
    EXPECT_EQ(p.home.Read("Speicherpfad.txt"), p.Expand("\"$H\"\r\n\"$H\"\r\n"));
}

TEST(BatchverarbeitungTest, SettingFilesThatAreNotRegularFilesCountAsMissing) {
    BatchProcess p;
    p.home.Write("Batch.cfg", p.Expand("$A*$B*T#Nr\r\n"));
    // Pipes that would tell a waiting reader "no final message" and "do not append".
    const testing::StandInFile batchmodus(testing::StandIn::Pipe, p.home.Path() / "Batchmodus.txt",
                                          "aus\r\n");
    const testing::StandInFile fehlsatz(testing::StandIn::Pipe, p.home.Path() / "Fehlsatz.txt",
                                        "ein\r\n");
    const testing::StandInFile speicherpfad(testing::StandIn::EndlessDevice,
                                            p.home.Path() / "Speicherpfad.txt");
    const auto outcome = p.Start();
    EXPECT_EQ(outcome.out, Summary(1, 2, true) + kFinalMessage) << outcome.err;
    EXPECT_EQ(outcome.exitCode, 0);
}

// The standard output is the same as when there is no rule file; only the standard error tells the
// two apart. Both are compared whole, so the reason may not slip into the standard output.
TEST(BatchverarbeitungTest, ARuleFileThatIsNotARegularFileIsNotFoundAndSaysWhy) {
    BatchProcess p;
    std::filesystem::create_directory(p.home.Path() / "Batch.cfg");
    const auto outcome = p.Start();
    EXPECT_EQ(
        outcome.out,
        p.Expand("KEMO-Feldwerk: $H/Batch.cfg wurde nicht gefunden!\n$H/Batch.cfg not found!\n"));
    EXPECT_EQ(outcome.err,
              p.Expand("$H/Batch.cfg: keine gewöhnliche Datei / not a regular file\n"));
    EXPECT_EQ(outcome.exitCode, 1);
}

// Neither data source is expected to connect, so the rule stops and the exit code is 1, but its
// progress line with both connection texts has been written by then. The malformed line is shown
// too, with its password covered.
TEST(BatchverarbeitungTest, NoOutputHoldsAPasswordOfTheRuleFile) {
    struct Case {
        const char* name;
        std::string rules;
        std::string shown;  // a line that stands on the standard error
    };
    // The second password is in braces and contains a semicolon. Cutting the text at every ";"
    // would leave "heim2}" standing, hence the search below for "heim2" and not for the whole
    // password.
    const Case cases[] = {
        {"a rule's progress line",
         "odbc:DSN=fehlt;PWD=geheim1*odbc:DSN=fehlt2;Password={ge;heim2}*T#Nr\r\n",
         "Regel / Rule 1: T (odbc:DSN=fehlt <- odbc:DSN=fehlt2)\n"},
        {"a malformed line", "odbc:DSN=fehlt;PWD=geheim1*T\r\n",
         "Batch.cfg, Zeile / line 1: odbc:DSN=fehlt;PWD=****T\n"},
    };
    for (const auto& c : cases) {
        BatchProcess p;
        p.home.Write("Batch.cfg", c.rules);
        const auto outcome = p.Start();
        EXPECT_NE(outcome.err.find(c.shown), std::string::npos) << c.name << "\n" << outcome.err;
        // Both words are searched in both outputs for each case; the malformed line holds only the
        // first, so the second cannot be found there anyway.
        for (const char* secret : {"geheim1", "heim2"}) {
            EXPECT_EQ(outcome.out.find(secret), std::string::npos) << c.name << "\n" << outcome.out;
            EXPECT_EQ(outcome.err.find(secret), std::string::npos) << c.name << "\n" << outcome.err;
        }
        EXPECT_EQ(outcome.exitCode, 1) << c.name;
    }
}

// Each case puts a rule with an unreadable import first and the ordinary rule "$A*$B*T#Nr" second.
// An encrypted or damaged file costs only its own rule; a folder or an empty file ends the run,
// and the second rule does not start.
TEST(BatchverarbeitungTest, ADatabaseThatCannotBeReadIsNamedForWhatItIs) {
    const std::string ace = data::testing::JetSample("ASampleDatabase.accdb");
    const std::string nwind = data::testing::JetSample("nwind.mdb");
    // JetSample gives an empty path when a sample is not there; the test is then skipped, not
    // failed.
    if (ace.empty() || nwind.empty()) GTEST_SKIP() << "shared Access samples absent";
    const std::string next = Summary(2, 2, true);
    struct Case {
        const char* name;
        std::string import;  // $H/...; made below
        std::string table;
        std::string out;  // before the second rule's summary; "" when it does not run
        int exitCode;
    };
    const Case cases[] = {
        {"an encrypted import: its message, then the next rule", "$H/geheim.accdb", "T",
         kTitle +
             ": Fehler 3031\nBedeutung: Verschlüsselte Access-Dateien können nicht gelesen "
             "werden; entschlüsseln Sie die Datei in Access / Encrypted Access files cannot be "
             "read; decrypt the file in Access\n" +
             Summary(1, 0, false),
         1},
        {"a damaged import catalogue: damaged, not missing", "$H/kaputt.mdb", "Orders",
         kTitle +
             ": Fehler 3049\nBedeutung: Die Datenbank ist beschädigt; reparieren Sie sie in "
             "Access / The database is damaged; repair it in Access\n" +
             "Regel / Rule 1: Orders, 0 Sätze abgeglichen / records reconciled, abgebrochen / "
             "stopped\n",
         1},
        {"a folder", "$H/ordner.mdb", "T",
         kTitle +
             ": Unbekanntes Datenbankformat / Unrecognized database format\n'$H/ordner.mdb' ist "
             "ein Ordner, keine Datenbank / '$H/ordner.mdb' is a folder, not a database\n" +
             Summary(1, 0, false) + "Nicht beendete Regeln / Rules not finished: 1\n",
         1},
        {"an empty file", "$H/leer.mdb", "T",
         kTitle +
             ": Unbekanntes Datenbankformat / Unrecognized database format\n'$H/leer.mdb' ist "
             "leer (0 Bytes), keine Datenbank / '$H/leer.mdb' is empty (0 bytes), not a "
             "database\n" +
             Summary(1, 0, false) + "Nicht beendete Regeln / Rules not finished: 1\n",
         1},
    };
    for (const auto& c : cases) {
        BatchProcess p;
        // The target for the damaged import. A target without the table Orders would bring the
        // message about a table the target lacks, as with Fehlt above, and not the one about the
        // damage.
        testing::RunSql(p.home.File("orders.sqlite"), "CREATE TABLE Orders (OrderID INTEGER);");
        // Marking and damaging change the file, so both work on copies; the shared samples must
        // stay as they are for other tests.
        std::filesystem::copy_file(ace, p.home.Path() / "geheim.accdb");
        data::testing::MarkEncrypted(p.home.File("geheim.accdb"));
        std::filesystem::copy_file(nwind, p.home.Path() / "kaputt.mdb");
        data::testing::DamageCatalogueRows(p.home.File("kaputt.mdb"), 2);
        // A folder with the name of a database: the name alone must not make the program take it
        // for one.
        std::filesystem::create_directory(p.home.Path() / "ordner.mdb");
        p.home.Write("leer.mdb", "");
        // Only the damaged import is asked for Orders; the other cases use T, which A has.
        const std::string target = c.table == "Orders" ? "$H/orders.sqlite" : "$A";
        p.home.Write("Batch.cfg",
                     p.Expand(target + "*" + c.import + "*" + c.table + "#Nr\r\n$A*$B*T#Nr\r\n"));
        const auto outcome = p.Start();
        // Read from the expected text itself: a case that already contains the list of unfinished
        // rules is complete. To the others the second rule's summary, the final message and that
        // list are added, the list naming rule 1 alone.
        const bool nextRuns = c.out.find("Nicht beendete") == std::string::npos;
        const std::string expected =
            nextRuns
                ? c.out + next + kFinalMessage + "Nicht beendete Regeln / Rules not finished: 1\n"
                : c.out;
        EXPECT_EQ(outcome.out, p.Expand(expected)) << c.name << "\n" << outcome.err;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name;
    }
}

// Both sides of the check, one rule each. Rule 2 has to run although rule 1 has stopped, so one
// process shows both messages.
TEST(BatchverarbeitungTest, AKeyCheckStopNamesTheRuleTheRecordAndItsKey) {
    BatchProcess p;
    // The import table repeats record 2's key in record 3; the target table repeats record 1's.
    testing::RunSql(
        p.home.File("doppelt.sqlite"),
        kTable + "INSERT INTO T VALUES (1, 'eins', 1), (2, 'zwei', 2), (2, 'zwei', 5);");
    testing::RunSql(p.home.File("ziel2.sqlite"),
                    kTable + "INSERT INTO T VALUES (1, 'eins', 1), (1, 'eins', 4);");
    // Rule 1 has two key fields, joined by "#". Import record 1 passes; record 2 (2, zwei) has the
    // same key as record 3, although their Menge differs, 2 against 5. In rule 2 the import is in
    // order, but its record 1 meets two target records with Nr 1. The message shows text values in
    // quotes and numbers bare.
    p.home.Write("Batch.cfg", p.Expand("$A*$H/doppelt.sqlite*T#Nr#Name\r\n"
                                       "$H/ziel2.sqlite*$B*T#Nr\r\n"));
    const auto outcome = p.Start();
    EXPECT_NE(outcome.err.find("Regel / Rule 1: T, Importsatz / import record 2, Schlüssel / key "
                               "[Nr] = 2, [Name] = \"zwei\": 2 Sätze der Importtabelle / 2 "
                               "import records\n"),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("Regel / Rule 2: T, Importsatz / import record 1, Schlüssel / key "
                               "[Nr] = 1: 2 Sätze der Zieltabelle / 2 target records\n"),
              std::string::npos)
        << outcome.err;
    // The messages themselves are as they were; both rules stop.
    EXPECT_NE(outcome.out.find("Sie können sich diese Sätze über die Navigation der "
                               "Importdatenbank\njetzt ansehen!"),
              std::string::npos);
    // Rule 2 stops at its first import record, so nothing has been counted yet.
    EXPECT_NE(outcome.out.find(Summary(2, 0, false)), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.exitCode, 1);
}

// The rule with "§" must come first: after the plain rule A would already hold B's values and the
// exclusion would have nothing to show. Record 1 differs only in Menge, so rule 1 leaves it alone
// and counts just the append of record 3.
TEST(BatchverarbeitungTest, ExcludedFieldsAreLeftOutOnlyByTheirRule) {
    BatchProcess p;
    p.home.Write("Batch.cfg", p.Expand("$A*$B*T#Nr§Menge\r\n$A*$B*T#Nr\r\n"));
    const auto outcome = p.Start();
    // The first rule reconciles only the append, which leaves Menge out too;
    // the second, without "§", excludes nothing: it updates Menge of records 1 and 3.
    EXPECT_EQ(outcome.out, Summary(1, 1, true) + Summary(2, 2, true) + kFinalMessage);
    EXPECT_EQ(outcome.exitCode, 0);
    // Menge 10 and 3 can only come from the second rule. Had the exclusion stayed in force, record
    // 1 would still show 1.
    EXPECT_EQ(Rows(p.A(), "SELECT Nr, Menge FROM T ORDER BY Nr"), "1|10;2|2;3|3;");
}

}  // namespace
}  // namespace feldwerk::forms

namespace feldwerk::forms {
namespace {

// Runs the batch of home against the server; the password comes from the
// driver's own password file, never from the rule file. Returns the exit status.
int RunAgainst(const testing::PostgresServer& server, const testing::TempFolder& home) {
    // One line of a libpq password file, host:port:database:user:password; "*" matches any host
    // and any database.
    home.Write("pgpass",
               "*:" + server.Port() + ":*:" + server.User() + ":" + server.Password() + "\n");
    // libpq ignores a password file that the group or others may access, so the rights must be
    // narrowed before the run.
    std::filesystem::permissions(home.File("pgpass"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write);
    // The result is the raw wait status, so callers need WIFEXITED and WEXITSTATUS. The ODBC
    // settings are those of the test's own environment, in contrast to the empty driver list of
    // BatchProcess.
    return std::system(
        testing::CommandLine({
                                 .home = home.Path().string(),
                                 .odbcSysIni = std::getenv("ODBCSYSINI"),
                                 .odbcIni = std::getenv("ODBCINI"),
                                 .environment = {{"PGPASSFILE", home.File("pgpass")}},
                                 .arguments = "/batch",
                                 .out = home.File("out.txt"),
                                 .err = home.File("err.txt"),
                             })
            .c_str());
}

// A server table reconciled from a SQLite file.
TEST(BatchverarbeitungTest, SyncsAServerTableFromASqliteFile) {
    std::string whyNot;
    auto server = testing::PostgresServer::Find(whyNot);
    // Without a usable server the test is skipped and shows the reason that Find left in whyNot.
    if (!server) GTEST_SKIP() << whyNot;
    server->CreateDatabase("batchziel");
    // Names are in lower case throughout because PostgreSQL folds unquoted names to it, and a key
    // in another letter case stops a rule. The table on the SQLite side and the "#nr" of the rule
    // follow suit.
    server->Psql("batchziel",
                 "CREATE TABLE t (nr integer PRIMARY KEY, name varchar(20), menge integer);"
                 "INSERT INTO t VALUES (1, 'eins', 1), (2, 'zwei', 2);");
    testing::TempFolder home;
    testing::RunSql(home.File("import.sqlite"),
                    "CREATE TABLE t (nr INTEGER, name VARCHAR(20), menge INTEGER);"
                    "INSERT INTO t VALUES (1, 'eins', 10), (3, 'drei', 3);");
    home.Write("Batch.cfg",
               server->OdbcText("batchziel") + "*" + home.File("import.sqlite") + "*t#nr\r\n");
    const int status = RunAgainst(*server, home);
    // An assertion that ends the test, since WEXITSTATUS means something only for a process that
    // ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << home.Read("out.txt") << home.Read("err.txt");
    EXPECT_EQ(home.Read("out.txt"),
              "Regel / Rule 1: t, 2 Sätze abgeglichen / records reconciled, beendet / finished\n" +
                  kFinalMessage);
    // Psql puts each row on a line of its own, unlike Rows, which ends rows with ";".
    EXPECT_EQ(server->Psql("batchziel", "SELECT nr, name, menge FROM t ORDER BY nr;"),
              "1|eins|10\n2|zwei|2\n3|drei|3\n");
    EXPECT_EQ(home.Read("out.txt").find(server->Password()), std::string::npos);
    EXPECT_EQ(home.Read("err.txt").find(server->Password()), std::string::npos);
}

// A password written into the rule file by hand connects, and no output of
// the run, nor any file it writes, holds it.
TEST(BatchverarbeitungTest, APasswordInTheRuleFileConnectsAndIsShownNowhere) {
    std::string whyNot;
    auto server = testing::PostgresServer::Find(whyNot);
    if (!server) GTEST_SKIP() << whyNot;
    server->CreateDatabase("batchpwd");
    // t is for a rule that succeeds. d has no primary key, so that the server accepts the same nr
    // twice and the second rule has something to stop at.
    server->Psql("batchpwd",
                 "CREATE TABLE t (nr integer PRIMARY KEY, name varchar(20));"
                 "INSERT INTO t VALUES (1, 'eins'), (2, 'zwei'), (3, 'drei');"
                 "CREATE TABLE d (nr integer, name varchar(20));"
                 "INSERT INTO d VALUES (1, 'eins'), (1, 'eins');");
    testing::TempFolder home;
    testing::RunSql(home.File("import.sqlite"),
                    "CREATE TABLE t (nr INTEGER, name VARCHAR(20));"
                    "INSERT INTO t VALUES (1, 'EINS'), (4, 'vier');"
                    "CREATE TABLE d (nr INTEGER, name VARCHAR(20));"
                    "INSERT INTO d VALUES (1, 'eins');");
    // The password is now part of the rule file, which RunAgainst and its tests avoid.
    const std::string serverText = server->OdbcText("batchpwd") + ";PWD=" + server->Password();
    // The second rule stops at the key check on the server's duplicates.
    home.Write("Batch.cfg", serverText + "*" + home.File("import.sqlite") + "*t#nr\r\n" +
                                serverText + "*" + home.File("import.sqlite") + "*d#nr\r\n");
    // RunAgainst is not used here: it would write the password into a pgpass file, which would let
    // the connection succeed without the rule's PWD and would also be found by the search of the
    // folder below. /dev/null serves as a password file without entries.
    const int status =
        std::system(testing::CommandLine({
                                             .home = home.Path().string(),
                                             .odbcSysIni = std::getenv("ODBCSYSINI"),
                                             .odbcIni = std::getenv("ODBCINI"),
                                             .environment = {{"PGPASSFILE", "/dev/null"}},
                                             .arguments = "/batch",
                                             .out = home.File("out.txt"),
                                             .err = home.File("err.txt"),
                                         })
                        .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // 1 because of the second rule; the first one is finished, as its summary and the rows of t
    // show.
    EXPECT_EQ(WEXITSTATUS(status), 1) << home.Read("out.txt") << home.Read("err.txt");
    // 81 is the length of the expected line in bytes: 80 characters with the line break, of which
    // "ä" takes two bytes in UTF-8. The messages of the second rule come after it.
    EXPECT_EQ(home.Read("out.txt").substr(0, 81),
              "Regel / Rule 1: t, 2 Sätze abgeglichen / records reconciled, beendet / finished\n")
        << home.Read("out.txt");
    EXPECT_EQ(server->Psql("batchpwd", "SELECT nr, name FROM t ORDER BY nr;"),
              "1|EINS\n2|zwei\n3|drei\n4|vier\n");
    const std::string err = home.Read("err.txt");
    EXPECT_NE(err.find("Regel / Rule 2: d, Importsatz / import record 1, Schlüssel / key [nr] = "
                       "1: 2 Sätze der Zieltabelle / 2 target records\n"),
              std::string::npos)
        << err;
    // Goes through whatever the run left directly in the folder, so a file the program starts to
    // write later is covered without a change here; out.txt and err.txt are among them.
    for (const auto& entry : std::filesystem::directory_iterator(home.Path())) {
        // The one file that holds the password by design, as the test has written it there.
        if (entry.path().filename() == "Batch.cfg") continue;
        EXPECT_EQ(home.Read(entry.path().filename()).find(server->Password()), std::string::npos)
            << entry.path();
    }
}

// A server table with an identity key and fields that may not be empty: the
// record missing there is appended under the import's own number.
TEST(BatchverarbeitungTest, AppendsIntoAServerTableWithFieldsThatMayNotBeEmpty) {
    std::string whyNot;
    auto server = testing::PostgresServer::Find(whyNot);
    if (!server) GTEST_SKIP() << whyNot;
    server->CreateDatabase("batchpflicht");
    // PostgreSQL refuses a given value for a GENERATED ALWAYS column unless the INSERT says
    // OVERRIDING SYSTEM VALUE. The existing record gets nr 1 from the sequence; a record numbered
    // by the server would be 2 next, so the 5 expected below proves that the import's number was
    // kept.
    server->Psql("batchpflicht",
                 "CREATE TABLE t (nr integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name "
                 "varchar(20) NOT NULL, menge integer NOT NULL, notiz text);"
                 "INSERT INTO t (name, menge) VALUES ('eins', 1);");
    testing::TempFolder home;
    // Record 1 equals the server's, its empty notiz included, so only record 5 is counted. The
    // apostrophe in O'Neil checks that a text value reaches the server unharmed.
    testing::RunSql(home.File("import.sqlite"),
                    "CREATE TABLE t (nr INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL, menge "
                    "INTEGER NOT NULL, notiz TEXT);"
                    "INSERT INTO t VALUES (1, 'eins', 1, NULL), (5, 'O''Neil', 5, 'x');");
    home.Write("Batch.cfg",
               server->OdbcText("batchpflicht") + "*" + home.File("import.sqlite") + "*t#nr\r\n");
    const int status = RunAgainst(*server, home);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << home.Read("out.txt") << home.Read("err.txt");
    EXPECT_EQ(home.Read("out.txt"),
              "Regel / Rule 1: t, 1 Sätze abgeglichen / records reconciled, beendet / finished\n" +
                  kFinalMessage);
    // psql prints NULL as nothing, hence the line that ends in "|" for record 1.
    EXPECT_EQ(server->Psql("batchpflicht", "SELECT nr, name, menge, notiz FROM t ORDER BY nr;"),
              "1|eins|1|\n5|O'Neil|5|x\n");
}

}  // namespace
}  // namespace feldwerk::forms
