// The comparison run, the update, the insertion, the key check and the
// editing of import cells, on small SQLite pairs. After each run the files
// are read back with plain SQLite, not through the program's data layer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FullDisk.h"
#include "VergleichFixture.h"
#include "ui/forms/RecordNumber.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

using testing::kTable;
using testing::VergleichFixture;
// Row indexes follow the column order of T. Notiz (4) and Bild (5) have no name here because no
// test in this file switches them.
constexpr int kNr = 0, kName = 1, kMenge = 2, kId = 3, kAktiv = 6;
constexpr int Y = app::kAnswerYes, N = app::kAnswerNo, C = app::kAnswerCancel, OK = app::kAnswerOk;

// Every row of a query, columns joined by "|", Null as "NULL".
std::vector<std::string> Rows(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    // Opened read-only, so that a missing file is an error and is not created empty, and so that
    // reading back cannot change what is being checked.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and that handle has to be
        // closed too. Closing a null one does nothing.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // only recorded. The statement stays null, the loop is skipped and finalizing null does
        // nothing.
        ADD_FAILURE() << sqlite3_errmsg(db);
    }
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            if (c > 0) row += '|';
            // SQLite returns a null pointer for Null but a valid pointer for an empty text, so the
            // two stay apart: "NULL" against nothing between two bars.
            const auto* text = sqlite3_column_text(st, c);
            row += text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        rows.push_back(row);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has open
    // statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// hex makes the picture comparable as text and turns a Null into an empty text, which is why rows
// without a picture show "||". The order by Nr makes the list independent of storage order.
const std::string kSelect =
    "SELECT Nr, Name, Menge, Id, Notiz, hex(Bild), Aktiv FROM T ORDER BY Nr";
// Record 1 differs between the files in Name and Bild: an update turns abc into ABC and 010203
// into 090909 and leaves the rest.
const std::string kRow1Before = std::string("1|abc|5|") + testing::kGuid1 + "|n|010203|1";
const std::string kRow1After = std::string("1|ABC|5|") + testing::kGuid1 + "|n|090909|1";
// Record 2 differs only in Menge, where the import holds Null: an update has to empty the 7 and
// not skip it.
const std::string kRow2Before = std::string("2|Meier|7|") + testing::kGuid2 + "|NULL||0";
const std::string kRow2After = std::string("2|Meier|NULL|") + testing::kGuid2 + "|NULL||0";
// Record 3 exists only in the import and is the one to append.
const std::string kRow3 = "3|neu|3|NULL|NULL||1";
// Record 4 exists only in the target. A run goes through the import records, so this one has to
// come out unchanged.
const std::string kRow4 = "4|vier|4|NULL|NULL||0";
const char* kEndOfFile = "Ende der Datei erreicht! / End of File arrived!";

struct RunFixture : VergleichFixture {
    std::vector<std::string> Target(const std::string& sql = kSelect) {
        return Rows(dir.File("ziel.sqlite"), sql);
    }
    std::vector<std::string> Import(const std::string& sql) {
        return Rows(dir.File("import.sqlite"), sql);
    }
    // Compares only the start of each message, wherever it stands in the list.
    bool Shown(const std::string& prefix) const {
        for (const auto& t : dialogs.Texts()) {
            if (t.starts_with(prefix)) return true;
        }
        return false;
    }
    // Reopens one side read-only, as an Access file would be.
    void ReadOnly(data::Connection& c, data::Recordset& rs, const std::string& file) {
        // The recordset is closed before its connection and opened after it. The lock type still
        // asks for an editable recordset, so a refusal comes from the connection's Mode=Read.
        rs.Close();
        c.Close();
        c.SetConnectionString("DBQ=" + dir.File(file) + ";Mode=Read;pwd=;");
        c.Open();
        rs.Open("[T]", &c, data::kOpenDynamic, data::kLockOptimistic, -1);
    }
};

// Lets single tests use the helpers as members. Tests with a table of cases make a local
// RunFixture per case instead, so that no case sees the files or messages of another.
class frmVergleichRunTest : public ::testing::Test, public RunFixture {};

// --- manual and automatic runs ---

TEST_F(frmVergleichRunTest, ManualRunFollowsTheAnswers) {
    // Yes everywhere needs seven answers: question and notice for records 1 and 2, question and
    // notice for the missing record 3, and the end notice. A No brings no notice, so three
    // questions and the end make four. A Cancel ends the run at once without an end notice.
    const struct {
        const char* label;
        std::vector<int> answers;  // questions and the OK of each notice, in order
        std::vector<std::string> rows;
        double counter;
        RunOutcome outcome;
    } cases[] = {
        {"Yes everywhere",
         {Y, OK, Y, OK, Y, OK, OK},
         {kRow1After, kRow2After, kRow3, kRow4},
         3,
         RunOutcome::Finished},
        {"No everywhere",
         {N, N, N, OK},
         {kRow1Before, kRow2Before, kRow4},
         0,
         RunOutcome::Finished},
        {"Cancel at the first pair",
         {C},
         {kRow1Before, kRow2Before, kRow4},
         0,
         RunOutcome::Stopped},
        {"Cancel at the missing record",
         {Y, OK, Y, OK, C},
         {kRow1After, kRow2After, kRow4},
         2,
         RunOutcome::Stopped},
    };
    for (const auto& c : cases) {
        RunFixture f;
        f.BuildUsual();
        auto& form = f.Make();
        form.Show();
        f.dialogs.answers.assign(c.answers.begin(), c.answers.end());
        form.Vergleich_Start.Press(ClickableControl::Origin::Person);
        // Reads over a second connection, which sees only committed data. Updates made before a
        // Cancel must therefore be committed: in the last case records 1 and 2 stay changed and
        // the counter stays at 2.
        EXPECT_EQ(f.Target(), c.rows) << c.label;
        EXPECT_EQ(f.session.Abgeglichen, c.counter) << c.label;
        EXPECT_EQ(form.LastRunOutcome(), c.outcome) << c.label;
        EXPECT_EQ(f.Shown(kEndOfFile), c.outcome == RunOutcome::Finished) << c.label;
        // An answer left over means that a question or notice did not come, even if the rows
        // happen to be right.
        EXPECT_TRUE(f.dialogs.answers.empty()) << c.label << ": fewer messages than expected";
        EXPECT_EQ(form.fldAuto.Value(), 0) << c.label;
        // The last pointer set has to be the default one, whichever way the run ended.
        EXPECT_EQ(f.dialogs.pointers.back(), app::kPointerDefault) << c.label;
    }
    // The texts and styles of the missing-record question and the notices.
    RunFixture f;
    // The same run as the first case, now for the wording. By position: 0 and 2 are the questions
    // for records 1 and 2, 1 and 3 their notices, 4 the question for the missing record, 5 its
    // notice, 6 the end.
    f.BuildUsual();
    auto& form = f.Make();
    form.Show();
    f.dialogs.answers = {Y, OK, Y, OK, Y, OK, OK};
    form.Vergleich_Start.Press(ClickableControl::Origin::Person);
    ASSERT_EQ(f.dialogs.calls.size(), 7u);
    EXPECT_EQ(f.dialogs.calls[1].text, "Satz wurde übernommen / entree was transfered!");
    EXPECT_EQ(f.dialogs.calls[1].style, 65536);
    EXPECT_EQ(f.dialogs.calls[4].text,
              "Kein passender Satz in Zieldatenbank gefunden! Soll der Satz aus der "
              "Importdatenbank angefügt werden?\rFound no corresponding entree in "
              "target-database! Would you like to make a new entree from the importdatabase?");
    EXPECT_EQ(f.dialogs.calls[4].style, 259);
    // The notice after an append lacks the exclamation mark of the one after an update; the two
    // texts are compared as they are.
    EXPECT_EQ(f.dialogs.calls[5].text, "Eintrag wurde übernommen / entree was transfered");
    EXPECT_EQ(f.dialogs.calls[6].style, 64);
    // The counter is a double, but the caption has to show it as a whole number.
    EXPECT_EQ(form.Label4.Caption(), "Sätze abgeglichen: 3");
}

// Watches the form from inside the run: the observers record what a cell and the progress bar went
// through, which their state afterwards would not tell.
TEST_F(frmVergleichRunTest, AutomaticRunUpdatesAndAppendsWithoutQuestionsOrRowRefresh) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    std::vector<std::string> shown;  // the texts the Name import cell showed during the run
    TextBox& cell = form.Row(kName).fldFeld2;
    cell.SetObserver([&] {
        // The observer may be called without a new text, so repeats are dropped and the list holds
        // the changes only.
        if (shown.empty() || shown.back() != cell.Text()) shown.push_back(cell.Text());
    });
    std::vector<double> progress;
    form.RunProgress.SetObserver([&] {
        // Values set while the bar is hidden do not count; the last entry is thus what a person
        // saw last.
        if (form.RunProgress.Visible()) progress.push_back(form.RunProgress.Value());
    });
    form.fldAuto.SetValue(1);
    form.Vergleich_Start.Press(ClickableControl::Origin::Person);
    // The form outlives these local lists, so the observers are taken off before the references
    // they hold become invalid.
    cell.SetObserver(nullptr);
    form.RunProgress.SetObserver(nullptr);

    EXPECT_EQ(Target(), (std::vector<std::string>{kRow1After, kRow2After, kRow3, kRow4}))
        << "the appended record keeps the import's number 3";
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{kEndOfFile});
    EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Finished);
    EXPECT_EQ(form.Label4.Caption(), "Sätze abgeglichen: 3");
    // "neu" is the name in import record 3, the last one. Had the rows been refreshed during the
    // run, ABC and Meier would come before it.
    EXPECT_EQ(shown, std::vector<std::string>{"neu"}) << "only the final refresh";
    // The bar reaches its maximum while still visible and is hidden only after that.
    EXPECT_EQ(progress.back(), 3);
    EXPECT_EQ(form.RunProgress.Max(), 3);
    EXPECT_FALSE(form.RunProgress.Visible());
    EXPECT_EQ(form.Abbruch, 0);
    // The run switches automatic mode off again, so a further automatic run has to set it anew, as
    // the tests below do.
    EXPECT_EQ(form.fldAuto.Value(), 0);
    EXPECT_TRUE(form.Text1.Locked()) << "a run that reached the end keeps the lock";
    EXPECT_EQ(session.Importposition, 3);
    // One call for each of the three import records. The tests that act in the middle of a run
    // count these calls to find their record.
    EXPECT_EQ(dialogs.doEvents, 3);
}

// The automatic run writes dates with their milliseconds and decimals as
// SQLite's NUMERIC columns store them (a real, never bytes), so that a second
// run finds every record equal and changes nothing.
TEST_F(frmVergleichRunTest, UpdatesKeepMillisecondsAndWriteDecimalsAsNumbers) {
    const std::string table =
        "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name VARCHAR(10), Datum DATETIME, "
        "Betrag DECIMAL(20,6));";
    // Record 1 differs only in Name, since 0.000001 and 1e-06 are the same number. Record 2
    // differs in a quarter of a second and in the amount, and record 3 is missing in the target.
    Build(table +
              "INSERT INTO T VALUES (1, 'alt', '2020-01-01 10:00:00.500', 0.000001), "
              "(2, 'x', '2021-06-01 08:00:00', 0);",
          table +
              "INSERT INTO T VALUES (1, 'neu', '2020-01-01 10:00:00.500', 1e-06), "
              "(2, 'x', '2021-06-01 08:00:00.250', '102030405060.654321'), "
              "(3, 'neu', '2022-02-02 02:02:02.002', 1e-06);");
    // typeof shows whether a real was stored rather than a text or bytes. The "!" lets SQLite's
    // printf give all 17 digits, where it would otherwise stop at 16.
    const std::string select =
        "SELECT Nr, Name, Datum, typeof(Betrag), printf('%!.17g', Betrag) FROM T ORDER BY Nr";
    // Near 1e11 neighbouring doubles lie 2^-16 apart, so 102030405060.654321 is held as about
    // .654327 and prints as .65433. This is the nearest double, not a loss in the update.
    const std::vector<std::string> after = {
        "1|neu|2020-01-01 10:00:00.500|real|9.9999999999999995e-07",
        "2|x|2021-06-01 08:00:00.250|real|102030405060.65433",
        "3|neu|2022-02-02 02:02:02.002|real|9.9999999999999995e-07"};
    auto& form = Make();
    form.Show();
    form.fldAuto.SetValue(1);
    form.Vergleich_Start.Press();
    EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Finished);
    // Two updates and one append.
    EXPECT_EQ(session.Abgeglichen, 3);
    EXPECT_EQ(Target(select), after);

    // The counter is set back by hand, so that the zero expected below can only come from the
    // second run.
    session.Abgeglichen = 0;
    form.fldAuto.SetValue(1);
    form.Vergleich_Start.Press();
    EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Finished);
    EXPECT_EQ(session.Abgeglichen, 0) << "a second run finds every record equal";
    EXPECT_EQ(Target(select), after);
}

// Keys at the edges of their types, and texts holding the words of the
// count query, update exactly their own record in an automatic run: no
// record is appended, the neighbour keeps its value.
TEST_F(frmVergleichRunTest, HostileKeysUpdateExactlyTheirRecords) {
    // Each neighbour is a value that a lossy step could confuse with the key. 4294967296 cut to 32
    // bits is 0; the largest 64-bit integer and the one below it become equal as doubles;
    // 0.30000000000000004 rounds to 0.3 at 15 digits. 9e999 overflows to infinity. The texts
    // contain the words of a query, once with a doubled blank and once with a quote.
    const struct {
        const char* declared;
        const char* key;  // SQL literals
        const char* neighbour;
    } cases[] = {
        {"INTEGER", "2147483648", "2147483647"},
        {"INTEGER", "-2147483649", "-2147483648"},
        {"INTEGER", "4294967296", "0"},
        {"INTEGER", "1700000000000", "1700000000001"},
        {"INTEGER", "9223372036854775807", "9223372036854775806"},
        {"INTEGER", "-9223372036854775808", "-9223372036854775807"},
        {"DOUBLE", "1e50", "1e49"},
        {"DOUBLE", "-1e-50", "-1e-49"},
        {"DOUBLE", "1e200", "1e201"},
        {"DOUBLE", "4.9406564584124654e-324", "1e-323"},
        {"DOUBLE", "1.7976931348623157e308", "1e308"},
        {"DOUBLE", "0.30000000000000004", "0.3"},
        {"DOUBLE", "9e999", "-9e999"},
        {"VARCHAR(40)", "'xSelect * fromage'", "'xSelect * from'"},
        {"VARCHAR(40)", "'SELECT * FROM T'", "'SELECT * FROM'"},
        {"VARCHAR(40)", "'select * from'", "'select  * from'"},
        {"VARCHAR(40)", "'O''Neil Select * from'", "'O''Neil'"},
    };
    for (const auto& c : cases) {
        // Names the declared type and key in each failure below, so the checks need no label of
        // their own.
        SCOPED_TRACE(std::string(c.declared) + " " + c.key);
        // k is not declared as a primary key, so the test chooses the key field itself. The column
        // type is the only thing that changes between the tables.
        const std::string table = std::string("CREATE TABLE T (k ") + c.declared + ", v TEXT);";
        RunFixture f;
        // The import holds only the key's record. If the search missed it, the run would append a
        // third record; if it matched too widely, it would find two.
        f.Build(
            table + "INSERT INTO T VALUES (" + c.key + ", 'alt'), (" + c.neighbour + ", 'bleibt');",
            table + "INSERT INTO T VALUES (" + c.key + ", 'neu');");
        auto& form = f.Make();
        form.Show();
        form.Row(0).fldSchalter.SetValue(1);
        // v has to stay out of the key: 'alt' and 'neu' differ, so with v in it the target record
        // would not be found.
        form.Row(1).fldSchalter.SetValue(0);
        form.fldAuto.SetValue(1);
        form.Vergleich_Start.Press();
        EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Finished);
        EXPECT_EQ(f.dialogs.Texts(), std::vector<std::string>{kEndOfFile});
        EXPECT_EQ(f.session.Abgeglichen, 1);
        // SQLite evaluates the same literal here as at insertion, so the check does not depend on
        // how the program writes the key.
        EXPECT_EQ(f.Target(std::string("SELECT v FROM T WHERE k = ") + c.key),
                  std::vector<std::string>{"neu"});
        EXPECT_EQ(f.Target(std::string("SELECT v FROM T WHERE k = ") + c.neighbour),
                  std::vector<std::string>{"bleibt"});
        EXPECT_EQ(f.Target("SELECT count(*) FROM T"), std::vector<std::string>{"2"});
    }
}

// The value 1 in fldanfuegen turns appending off. A manual run says so once at the start and then
// passes over record 3 without a question; an automatic run leaves out even that notice.
TEST_F(frmVergleichRunTest, MissingRecordsAreSkippedWhenAppendingIsOff) {
    const struct {
        int automatic;
        std::vector<int> answers;
        std::vector<std::string> texts;  // prefixes of every message, in order
    } cases[] = {
        {1, {}, {kEndOfFile}},
        {0,
         {OK, N, N, OK},
         {"Fehlende Sätze werden nicht übernommen", "abweichende Felder", "abweichende Felder",
          kEndOfFile}},
    };
    for (const auto& c : cases) {
        RunFixture f;
        f.BuildUsual();
        auto& form = f.Make();
        form.Show();
        form.fldanfuegen.SetValue(1);
        form.fldAuto.SetValue(c.automatic);
        f.dialogs.answers.assign(c.answers.begin(), c.answers.end());
        form.Vergleich_Start.Press();
        // Has to hold before the loop, which reads the messages by the index of the expected
        // texts.
        ASSERT_EQ(f.dialogs.calls.size(), c.texts.size()) << c.automatic;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_TRUE(f.dialogs.calls[i].text.starts_with(c.texts[i])) << c.automatic << i;
        }
        if (!c.automatic) {
            EXPECT_EQ(f.dialogs.calls[0].style, 65536);
        }
        EXPECT_EQ(f.Target("SELECT count(*) FROM T WHERE Nr = 3"), std::vector<std::string>{"0"})
            << c.automatic;
        EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Finished) << c.automatic;
    }
}

// The press comes from inside the run, through the fake's DoEvents hook, as a click would while
// the program is busy.
TEST_F(frmVergleichRunTest, StopButtonEndsAnAutomaticRunAtTheNextPass) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    dialogs.onDoEvents = [&] {
        // The second call belongs to the pass for record 2. Record 1 is written by then, and the
        // stop has to take effect before record 2 is touched.
        if (dialogs.doEvents == 2) form.Abbruchschalter.Press(ClickableControl::Origin::Person);
    };
    form.fldAuto.SetValue(1);
    form.Vergleich_Start.Press(ClickableControl::Origin::Person);
    EXPECT_FALSE(form.Abbruchschalter.Visible());
    // The update made before the stop is kept and committed; a stop is no rollback.
    EXPECT_EQ(Target(), (std::vector<std::string>{kRow1After, kRow2Before, kRow4}));
    EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Stopped);
    EXPECT_EQ(form.fldAuto.Value(), 0);
    // A stopped run gives the field free again, unlike one that reached the end.
    EXPECT_FALSE(form.Text1.Locked());
    EXPECT_EQ(form.Abbruch, 0);
    EXPECT_TRUE(dialogs.calls.empty()) << "no end-of-file message";
    // Meier is the name in import record 2, so the window shows the record at which the run
    // stopped and not the last one written.
    EXPECT_EQ(form.Row(kName).fldFeld2.Text(), "Meier") << "the stop refreshes the rows";
}

// The target starts empty, so the numbers appended show directly where the run began.
TEST_F(frmVergleichRunTest, StartPositionDependsOnTheImportSource) {
    const std::string table = "CREATE TABLE T (Nr INTEGER PRIMARY KEY, v INTEGER);";
    // Counts x from 1 to 10 and stores each as number and value, so a record's number equals its
    // position in the import.
    const std::string ten =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10)"
        "INSERT INTO T SELECT x, x FROM c;";
    // The same start value 5 gives two results. Straight after the table choice the run still
    // takes all ten records; once a run has gone before, it begins at the fifth and leaves out 1
    // to 4.
    const struct {
        const char* label;
        bool firstRun;
        const char* appended;
    } cases[] = {
        {"after the table choice", false, "1,2,3,4,5,6,7,8,9,10"},
        {"after a first run", true, "5,6,7,8,9,10"},
    };
    for (const auto& c : cases) {
        RunFixture f;
        f.Build(table, table + ten);
        auto& form = f.Make();
        form.Show();
        if (c.firstRun) {  // appends nothing, but leaves the whole table as the import side
            form.fldanfuegen.SetValue(1);
            form.fldAuto.SetValue(1);
            form.Vergleich_Start.Press();
            // Appending is switched on again, because the second run is to show its start through
            // the records it adds.
            form.fldanfuegen.SetValue(0);
        }
        form.Text2.SetText("5");
        form.fldAuto.SetValue(1);
        form.Vergleich_Start.Press();
        // The inner query sorts first, so that the joined list comes out in the order of the
        // numbers.
        EXPECT_EQ(f.Target("SELECT group_concat(Nr) FROM (SELECT Nr FROM T ORDER BY Nr)"),
                  std::vector<std::string>{c.appended})
            << c.label;
        EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Finished) << c.label;
    }
}

// Builds the form by hand instead of through the fixture, because it needs its own stream for the
// progress lines and a clock that the test moves.
TEST_F(frmVergleichRunTest, BatchRunWritesProgressLinesAndShowsNoStopButton) {
    const std::string table = "CREATE TABLE T (Nr INTEGER PRIMARY KEY, v INTEGER);";
    Build(table, table +
                     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10)"
                     "INSERT INTO T SELECT x, x FROM c;");
    std::ostringstream err;
    // The clock stands still except where the test advances it, so the number of lines does not
    // depend on the speed of the machine.
    auto now = std::chrono::steady_clock::time_point{};
    auto batch = std::make_unique<frmVergleich>(VergleichInputs{
        session, context, dialogs, navigation, 15360, 11520, &err, [&] { return now; }});
    batch->Show();
    // The command line is what makes this a batch run; clearing it further down makes the same
    // form an ordinary one.
    session.Befehlszeile = "/batch";
    bool stopShown = false;
    dialogs.onDoEvents = [&] {
        // Two seconds pass per record. The expected lines for records 4, 7 and 10 are three
        // records apart, which is six seconds.
        now += std::chrono::seconds(2);
        // Remembers a visible button from any pass; a look after the run would miss one that had
        // been hidden again.
        stopShown = stopShown || batch->Abbruchschalter.Visible();
    };
    batch->fldAuto.SetValue(1);
    batch->Vergleich_Start.Press();
    EXPECT_EQ(err.str(),
              "T: Satz 4 von 10 / record 4 of 10\nT: Satz 7 von 10 / record 7 of 10\n"
              "T: Satz 10 von 10 / record 10 of 10\n");
    EXPECT_FALSE(stopShown);
    EXPECT_TRUE(dialogs.calls.empty()) << "no end-of-file message in a batch";
    EXPECT_EQ(batch->LastRunOutcome(), RunOutcome::Finished);
    EXPECT_EQ(Target("SELECT count(*) FROM T"), std::vector<std::string>{"10"});

    // Outside a batch no line is written.
    err.str("");
    session.Befehlszeile.clear();
    // The clock still moves on in this run, so the time for a line would come again. That none
    // appears is due to the empty command line alone.
    batch->fldAuto.SetValue(1);
    batch->Command6.Press();
    batch->Vergleich_Start.Press();
    EXPECT_EQ(err.str(), "");
}

// --- update ---

TEST_F(frmVergleichRunTest, UpdateSkipsExcludedFieldsAndWritesNull) {
    const std::string table = "CREATE TABLE T (Nr INTEGER PRIMARY KEY, a TEXT, b TEXT);";
    // Both fields differ in record 1, so one update shows at once that a is left out and that b is
    // emptied.
    Build(table + "INSERT INTO T VALUES (1, 'x', 'y');",
          table + "INSERT INTO T VALUES (1, 'X2', NULL);");
    auto& form = Make();
    form.Show();
    form.Row(1).fldSchalter2.SetValue(1);
    // Painted red beforehand, so that the white found afterwards must have been set by the run.
    form.Row(1).fldFeld.SetBackColor(colour::kRed);
    form.fldAuto.SetValue(1);
    form.Vergleich_Start.Press();
    EXPECT_EQ(Target("SELECT Nr, a, b FROM T"), std::vector<std::string>{"1|x|NULL"})
        << "the excluded field keeps its value, the Null is written";
    // A record counts as updated even though one of its differing fields was left out.
    EXPECT_EQ(session.Abgeglichen, 1);
    EXPECT_EQ(form.Row(1).fldFeld.BackColor(), colour::kWhite);
}

// Calls the update directly on a pair that does not belong together. Number and GUID differ
// between the two records, which they would not in a run that matched them by key.
TEST_F(frmVergleichRunTest, UpdateNeverWritesAutoNumberOrGuidFields) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    form.fldAuto.SetValue(1);                // no GUID message
    form.Row(kId).fldSchalter2.SetValue(0);  // the GUID takes part, coupled as a key
    form.Text2.SetText("2");
    form.Command5.Press();  // the whole target table: target record 1 beside import record 2
    // A precondition: if the target stood on another record, the comparison below would say
    // nothing about the number and GUID fields.
    ASSERT_EQ(session.rsZiel.GetFields().Item(kNr).GetValue().IntegerValue(), 1);
    // Outside a run nothing has counted the target records, so the count is set by hand; the
    // target holds records 1, 2 and 4.
    session.Zielanzahl = 3;
    form.cmdTransfer_Click();
    session.conZiel.Commit();  // a run commits when it ends
    // Everything but the number and the GUID comes from import record 2: the name Meier, the Null
    // quantity, the empty picture and the 0. The number 1 and the first GUID stay.
    EXPECT_EQ(Target()[0], std::string("1|Meier|NULL|") + testing::kGuid1 + "|NULL||0");
    EXPECT_EQ(session.Abgeglichen, 1);
    EXPECT_TRUE(dialogs.calls.empty()) << "automatic: no message";
}

// --- insertion ---

TEST_F(frmVergleichRunTest, AppendsWithAndWithoutAutoValueFields) {
    // The insert statement carries the auto-value fields that take part, plus fields that may not
    // be empty. Where there are none it is an empty insert, and the rest of the append fills in
    // the values.
    const struct {
        const char* label;
        std::string ziel, import;
        std::function<void(frmVergleich&)> switches;
        std::string select;
        std::vector<std::string> rows;
        const char* statement;
    } cases[] = {
        {"no auto-value fields",
         "CREATE TABLE T (k VARCHAR(10), v INTEGER); INSERT INTO T VALUES ('a', 1);",
         "CREATE TABLE T (k VARCHAR(10), v INTEGER); INSERT INTO T VALUES ('a', 2), ('b', 3);",
         [](frmVergleich& f) { f.Row(0).fldSchalter.SetValue(1); },
         "SELECT k, v FROM T ORDER BY k",
         {"a|2", "b|3"},
         "Insert into [T] () VALUES ();"},
        {"excluded auto-number",
         std::string(kTable) + testing::ZielRows(),
         std::string(kTable) + testing::ImportRows(),
         [](frmVergleich& f) {
             // With Nr excluded, Name has to serve as the key. The appended record then gets a new
             // number, 5 after the highest existing 4, and not the import's 3.
             f.Row(kNr).fldSchalter2.SetValue(1);
             f.Row(kName).fldSchalter.SetValue(1);
         },
         "SELECT Nr, Name FROM T ORDER BY Nr",
         {"1|ABC", "2|Meier", "4|vier", "5|neu"},
         "Insert into [T] () VALUES ();"},
        {"auto-number key",
         std::string(kTable) + testing::ZielRows(),
         std::string(kTable) + testing::ImportRows(),
         [](frmVergleich&) {},
         "SELECT Nr, Name FROM T ORDER BY Nr",
         {"1|ABC", "2|Meier", "3|neu", "4|vier"},
         // A Yes/No field may not be empty: the statement carries it too.
         "Insert into [T] ([Nr], [Aktiv]) VALUES ('3', 'Wahr');"},
    };
    for (const auto& c : cases) {
        RunFixture f;
        f.Build(c.ziel, c.import);
        auto& form = f.Make();
        form.Show();
        // Automatic mode is already on while the switches change, so that switching does not ask
        // anything. It is set once more before the start, whatever the switching did to it.
        form.fldAuto.SetValue(1);
        c.switches(form);
        form.fldAuto.SetValue(1);
        form.Vergleich_Start.Press();
        EXPECT_EQ(f.Target(c.select), c.rows) << c.label;
        // The form keeps the text of its last insert. Each case appends a single record, so this
        // is the statement for that one.
        EXPECT_EQ(form.Neusatzsql, c.statement) << c.label;
        EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Finished) << c.label;
        EXPECT_EQ(f.dialogs.Texts(), std::vector<std::string>{kEndOfFile}) << c.label;
    }
}

// The INSERT of the auto-value fields carries the fields that may not be
// empty too, so that the target accepts it; the rest of the append writes
// every field as before. A record the target refuses is named.
TEST_F(frmVergleichRunTest, AppendsIntoTablesWithFieldsThatMayNotBeEmpty) {
    // Name, Menge and Seit may not be empty, while Bild and Notiz may. This splits the fields
    // between the insert and the later writing.
    const std::string table =
        "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name VARCHAR(20) NOT NULL, Menge DOUBLE NOT "
        "NULL, Seit DATETIME NOT NULL, Bild BLOB, Notiz MEMO);";
    // The same record on both sides: it is found equal, and the run's only work is to append
    // record 2.
    const std::string first =
        "INSERT INTO T VALUES (1, 'a', 1.5, '2020-01-01 00:00:00', NULL, 'x');";
    // In the first case the statement holds the values as German text: 2.25 as '2,25', the date
    // with the day first, the quote in O'Neil doubled. Bild and Notiz are not in it but still
    // arrive. In the second, the import has no Menge, so the statement leaves it out and the
    // target refuses with 3315.
    const struct {
        const char* label;
        std::string import;  // record 2 is missing in the target
        std::vector<std::string> rows;
        const char* statement;
        RunOutcome outcome;
        const char* message;  // the start of the one message; "" for none but the end
    } cases[] = {
        {"every such field has a value",
         "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name VARCHAR(20) NOT NULL, Menge DOUBLE NOT "
         "NULL, Seit DATETIME NOT NULL, Bild BLOB, Notiz MEMO);" +
             first +
             "INSERT INTO T VALUES (2, 'O''Neil', 2.25, '2021-12-31 13:45:00', x'01', 'n');",
         {"1|a|1.5|2020-01-01 00:00:00||x", "2|O'Neil|2.25|2021-12-31 13:45:00|01|n"},
         "Insert into [T] ([Nr], [Name], [Menge], [Seit]) VALUES ('2', 'O''Neil', '2,25', "
         "'31.12.2021 13:45:00');",
         RunOutcome::Finished,
         ""},
        {"the import leaves one empty",
         "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name VARCHAR(20), Menge DOUBLE, Seit "
         "DATETIME, Bild BLOB, Notiz MEMO);" +
             first + "INSERT INTO T VALUES (2, 'b', NULL, '2021-12-31 13:45:00', NULL, NULL);",
         {"1|a|1.5|2020-01-01 00:00:00||x"},
         "Insert into [T] ([Nr], [Name], [Seit]) VALUES ('2', 'b', '31.12.2021 13:45:00');",
         RunOutcome::Failed,
         "Der Satz konnte nicht angefügt werden! / The entree could not be appended!\r"
         "Importsatz / import record 2, Schlüssel / key [Nr] = 2\rDer Abgleich wurde angehalten. / "
         "The "
         "comparison was stopped.\r\rFehler #  3315"},
    };
    for (const auto& c : cases) {
        RunFixture f;
        f.Build(table + first, c.import);
        auto& form = f.Make();
        form.Show();
        form.fldAuto.SetValue(1);
        form.Vergleich_Start.Press();
        // In the refused case only record 1 may be there: nothing of the half-appended record
        // stays.
        EXPECT_EQ(f.Target("SELECT Nr, Name, Menge, Seit, hex(Bild), Notiz FROM T ORDER BY Nr"),
                  c.rows)
            << c.label;
        EXPECT_EQ(form.Neusatzsql, c.statement) << c.label;
        EXPECT_EQ(form.LastRunOutcome(), c.outcome) << c.label;
        // A failed run shows its error in place of the end notice, so there is one message either
        // way.
        ASSERT_EQ(f.dialogs.calls.size(), 1u) << c.label;
        if (*c.message != 0) {
            EXPECT_TRUE(f.dialogs.calls[0].text.starts_with(c.message))
                << c.label << ": " << f.dialogs.calls[0].text;
        }
    }
}

// The sample shop's invoices have an auto-number key, fields that may not
// be empty and an index on CustomerId. The invoices missing in the target
// are appended in the import's own order: with their own numbers, or, with
// the number left out, under new ones that follow that order.
TEST_F(frmVergleichRunTest, AppendsTheMissingInvoicesOfTheSampleShopInTheImportsOrder) {
    constexpr int kInvoiceId = 0, kCustomerId = 1, kInvoiceDate = 2;
    // Picks 20 of the 412 invoices: the twelve from 401 to 412, and eight below that, 7, 57 and so
    // on up to 357. The gaps in the middle show whether order is kept there and not just at the
    // end.
    const std::string missing = "InvoiceId > 400 OR InvoiceId % 50 = 7";
    const struct {
        const char* label;
        std::function<void(frmVergleich&)> switches;
        std::string target, import;  // the appended invoices, in the order of their numbers
    } cases[] = {
        {"by the invoice number", [](frmVergleich&) {},
         "SELECT * FROM Invoice WHERE " + missing + " ORDER BY InvoiceId",
         "SELECT * FROM Invoice WHERE " + missing + " ORDER BY InvoiceId"},
        {"by customer and date, the number left out",
         [](frmVergleich& f) {
             // Without the number, customer and date together identify an invoice. After the
             // deletion the highest number left is 400, so every number above it in the target is
             // a newly given one.
             f.Row(kInvoiceId).fldSchalter2.SetValue(1);
             f.Row(kCustomerId).fldSchalter.SetValue(1);
             f.Row(kInvoiceDate).fldSchalter.SetValue(1);
         },
         "SELECT CustomerId, InvoiceDate, Total FROM Invoice WHERE InvoiceId > 400 ORDER BY "
         "InvoiceId",
         "SELECT CustomerId, InvoiceDate, Total FROM Invoice WHERE " + missing +
             " ORDER BY InvoiceId"},
    };
    for (const auto& c : cases) {
        RunFixture f;
        // The shared database is not part of the test's own data; where it is absent the test is
        // skipped and does not fail.
        if (!f.BuildFromChinook("DELETE FROM Invoice WHERE " + missing + ";", "", "Invoice")) {
            GTEST_SKIP() << "shared sample shop absent";
        }
        auto& form = f.Make();
        form.Show();
        c.switches(form);
        form.fldAuto.SetValue(1);
        form.Vergleich_Start.Press();
        // The text behind the expectation is evaluated only on failure, where it gives the run's
        // last message as the reason.
        EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Finished)
            << c.label << ": " << f.dialogs.Texts().back();
        EXPECT_EQ(f.session.Abgeglichen, 20) << c.label;
        EXPECT_EQ(f.Target("SELECT count(*) FROM Invoice"), std::vector<std::string>{"412"})
            << c.label;
        // Target and import are sorted by number each on its own side. In the second case the
        // numbers differ, so equal lists mean that the new numbers follow the import's order.
        EXPECT_EQ(f.Target(c.target), f.Import(c.import)) << c.label;
    }
}

// One case fails while appending and one while updating. In both, the failing record must leave no
// trace, and the records finished before it must be saved.
TEST_F(frmVergleichRunTest, FailingRecordIsRolledBackAndTheOnesBeforeStay) {
    // Name takes four characters here. SQLite does not enforce the length, so the fixture can
    // store Meier all the same; the refusal comes when the program writes the five characters back
    // while updating record 2.
    const std::string shortName =
        "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name VARCHAR(4), Menge INTEGER, Id GUID, "
        "Notiz MEMO, Bild BLOB, Aktiv BIT);";
    const struct {
        const char* label;
        std::string ziel;
        std::function<void(frmVergleich&)> switches;
        std::vector<std::string> rows;
        const char* message;  // its start
        const char* end;
    } cases[] = {
        {"key outside the auto-value fields",
         std::string(kTable) + testing::ZielRows(),
         [](frmVergleich& f) { f.Row(kName).fldSchalter.SetValue(1); },
         {kRow1After, kRow2After, kRow4},
         "Der Satz konnte nicht angefügt werden! / The entree could not be appended!\r"
         "Importsatz / import record 3, Schlüssel / key [Nr] = 3, [Name] = \"neu\"\rDer "
         "Abgleich wurde angehalten. / The comparison was stopped.\r\rFehler #  3021 wurde "
         "ausgelöst von "
         "KEMO-Feldwerk Datenschicht\rDer eingefügte Satz",
         "Gespeichert wurden 2 Sätze dieses Abgleichs / 2 records of this comparison were saved."},
        {"a value the target refuses",
         shortName + testing::ZielRows(),
         [](frmVergleich&) {},
         {kRow1After, kRow2Before, kRow4},
         "Der Satz konnte nicht angepasst werden! / The entree could not be updated!\r"
         "Importsatz / import record 2, Schlüssel / key [Nr] = 2\rDer Abgleich wurde angehalten. / "
         "The "
         "comparison was stopped.\r\rFehler # -2147217887",
         "Gespeichert wurden 1 Sätze dieses Abgleichs / 1 records of this comparison were saved."},
    };
    for (const auto& c : cases) {
        RunFixture f;
        f.Build(c.ziel, std::string(kTable) + testing::ImportRows());
        auto& form = f.Make();
        form.Show();
        c.switches(form);
        form.fldAuto.SetValue(1);
        form.Vergleich_Start.Press();  // returns: the program goes on
        // Two saved records in the first case and one in the second, which has to agree with the
        // number at the end of the message.
        EXPECT_EQ(f.Target(), c.rows) << c.label;
        EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Failed) << c.label;
        ASSERT_EQ(f.dialogs.calls.size(), 1u) << c.label;
        // Start and end are compared separately, because the error's own description stands
        // between them.
        EXPECT_TRUE(f.dialogs.calls[0].text.starts_with(c.message))
            << c.label << ": " << f.dialogs.calls[0].text;
        EXPECT_TRUE(f.dialogs.calls[0].text.ends_with(c.end))
            << c.label << ": " << f.dialogs.calls[0].text;
        EXPECT_EQ(f.dialogs.calls[0].style, 16) << c.label;
        EXPECT_EQ(form.fldAuto.Value(), 0) << c.label;
        EXPECT_FALSE(form.Text1.Locked()) << c.label;
        // The window still works: the next run starts and reaches the end.
        f.dialogs.calls.clear();
        // Removes the cause of both failures: Name no longer takes part, and record 3 is not
        // appended. The run can then reach the end on the same form.
        form.Row(kName).fldSchalter2.SetValue(1);
        form.fldanfuegen.SetValue(1);
        form.fldAuto.SetValue(1);
        form.Vergleich_Start.Press();
        EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Finished) << c.label;
    }
}

// The disk fills during a run: at the final commit of an automatic run, in
// the middle of a manual one, or at the commit before a question, which can
// only note the failure. Each time the run stops with 3026, nothing of the
// lost group is in the file, and the counter and the message count exactly
// the records that were saved.
TEST_F(frmVergleichRunTest, AFullDiskStopsTheRunAndOnlySavedRecordsCount) {
    const std::string table =
        "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name VARCHAR(20), Notiz MEMO);";
    // 20000 characters do not fit on one database page of the usual size, so storing them makes
    // the file grow, which is what a full disk prevents.
    const std::string big = "'" + std::string(20000, 'n') + "'";
    // A group that fails takes all its records along. In the first two cases record 1 is lost too,
    // and nothing counts as saved. In the third, record 1 was committed before the second
    // question, so it stays and the count is 1.
    const struct {
        const char* label;
        std::string import;
        bool manual;
        int fullFromPass;  // the disk fills at the start of this pass; 0 before the run
        bool groupDue;     // the write group is due for its commit by then
        testing::FullDisk::Files full;
        std::vector<int> answers;
        std::vector<std::string> rows;
        const char* saved;
    } cases[] = {
        {"at the final commit of an automatic run",
         "INSERT INTO T VALUES (1, 'A', NULL), (2, 'B', NULL), (3, 'c', " + big + ");",
         false,
         0,
         false,
         testing::FullDisk::Files::Database,
         {},
         {"1|a", "2|b"},
         "0"},
        {"at the commit of a group that is due, in the middle of an automatic run",
         "INSERT INTO T VALUES (1, 'A', NULL), (2, 'B', " + big + "), (3, 'c', NULL);",
         false,
         2,
         true,
         testing::FullDisk::Files::Database,
         {},
         {"1|a", "2|b"},
         "0"},
        {"while the second record is written",
         "INSERT INTO T VALUES (1, 'A', NULL), (2, 'B', NULL);",
         true,
         2,
         false,
         testing::FullDisk::Files::Both,
         {Y, OK, Y},
         {"1|A", "2|b"},
         "1"},
        {"at the commit before a question",
         "INSERT INTO T VALUES (1, 'A', " + big + "), (2, 'B', NULL);",
         true,
         1,
         false,
         testing::FullDisk::Files::Database,
         {Y, OK, Y},
         {"1|a", "2|b"},
         "0"},
    };
    for (const auto& c : cases) {
        testing::FullDisk disk;
        RunFixture f;
        // The target's names are lower case and the import's upper case where a record is to
        // change, so the file shows for each record whether its update arrived.
        f.Build(table + "INSERT INTO T VALUES (1, 'a', NULL), (2, 'b', NULL);", table + c.import);
        auto& form = f.MakeCommitting();
        form.Show();
        const std::string target = f.dir.File("ziel.sqlite");
        int pass = 0;
        f.dialogs.onDoEvents = [&] {
            // The counter is raised before it is compared and so starts at 1. A case with 0 never
            // matches here and has its disk filled before the run.
            if (++pass != c.fullFromPass) return;
            // Groups are committed once they are a second old.
            if (c.groupDue) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
            disk.Fill(target, c.full);
        };
        if (c.fullFromPass == 0) disk.Fill(target, c.full);
        f.dialogs.answers.assign(c.answers.begin(), c.answers.end());
        form.fldAuto.SetValue(c.manual ? 0 : 1);
        form.Vergleich_Start.Press();
        // Space is given back before the file is read, so that SQLite can open it and see the
        // state that was really committed.
        disk.Free();
        EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Failed) << c.label;
        EXPECT_EQ(f.Target("SELECT Nr, Name FROM T ORDER BY Nr"), c.rows) << c.label;
        // Turned into text as the window does it, so that counter, caption and message are
        // compared with the same expected number.
        EXPECT_EQ(RecordNumberText(f.session.Abgeglichen), c.saved) << c.label;
        EXPECT_EQ(form.Label4.Caption(), std::string("Sätze abgeglichen: ") + c.saved) << c.label;
        EXPECT_FALSE(f.Shown(kEndOfFile)) << c.label;
        ASSERT_FALSE(f.dialogs.calls.empty()) << c.label;
        const std::string& message = f.dialogs.calls.back().text;
        // Two blanks stand before a positive number, where one place is left for the sign; the
        // negative number in the test above has only one.
        EXPECT_NE(message.find("Fehler #  3026"), std::string::npos) << c.label << ": " << message;
        EXPECT_NE(message.find("Nicht genügend Speicherplatz auf dem Datenträger"),
                  std::string::npos)
            << c.label << ": " << message;
        EXPECT_NE(message.find(std::string("Gespeichert wurden ") + c.saved + " Sätze"),
                  std::string::npos)
            << c.label << ": " << message;
    }
}

// --- key check ---

TEST_F(frmVergleichRunTest, DuplicateKeysStopTheRunWithTheirMessage) {
    const std::string table = "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name VARCHAR(10));";
    // Both cases use Name as the key and hold 'x' twice, once on each side. The first finds two
    // import records for the key, the second finds one there but two in the target.
    const struct {
        const char* label;
        std::string ziel, import;
        std::string message;
        double importCount;
        bool redNotice;
        KeyFinding::Kind finding;
    } cases[] = {
        {"two import records", table + "INSERT INTO T VALUES (1, 'x');",
         table + "INSERT INTO T VALUES (1, 'x'), (2, 'x'), (3, 'y');",
         "Es sind nach Ihrer Keyfeldauswahl mehrere, gleichlautende Sätze\rin der "
         "Importdatenbank gegeben!\r\rDies kann auch die Ursache haben, dass bei einem Satz "
         "eines der Keyfelder\reinen leeren Inhalt hat, was zu einer uneindeutigen "
         "Keyfeldvorgabe im Bezug\rauf die restlichen Sätze führen würde!\r\rSie können sich "
         "diese Sätze über die Navigation der Importdatenbank\rjetzt ansehen!\r\rYour selection "
         "over the Keyfields found more,\rthan one identical entry in the importdatabase! "
         "Maybe one of the Keyfields is empty",
         2, false, KeyFinding::Kind::SeveralImportRecords},
        {"two target records", table + "INSERT INTO T VALUES (1, 'x'), (2, 'x');",
         table + "INSERT INTO T VALUES (1, 'x');",
         "Es sind nach Ihrer Keyfeldauswahl mehrere, gleichlautende Sätze\rin der "
         "Zieldatenbank gegeben!\r\rBeachten Sie dabei, dass das bestimmte Sonderzeichen nicht "
         "eindeutig\rin der SQL-Logik unterschieden werden können (diese müssen für \rdie "
         "Abfrage durch Platzhalter ersetzt werden) und führen evtl.\rzu diesem "
         "Zustand!\r\rYour selection over the Keyfields found more,\rthan one identical entry "
         "in the Targetdatabase!",
         1, true, KeyFinding::Kind::SeveralTargetRecords},
    };
    for (const auto& c : cases) {
        RunFixture f;
        f.Build(c.ziel, c.import);
        auto& form = f.Make();
        form.Show();
        form.Row(0).fldSchalter.SetValue(0);  // Nr out of the key (and excluded)
        form.Row(1).fldSchalter.SetValue(1);
        form.fldAuto.SetValue(1);
        form.Vergleich_Start.Press();
        // The duplicate message is the only one: the run stops without an end notice.
        ASSERT_EQ(f.dialogs.calls.size(), 1u) << c.label;
        EXPECT_EQ(f.dialogs.calls[0].text, c.message) << c.label;
        EXPECT_EQ(f.dialogs.calls[0].style, 16) << c.label;
        EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Stopped) << c.label;
        // The import side is narrowed to the records with the duplicate key, so that they can be
        // looked at. Of three import records in the first case, two remain.
        EXPECT_EQ(f.session.Importanzahl, c.importCount) << c.label;
        EXPECT_EQ(form.Text2.Text(), "1") << c.label;
        EXPECT_EQ(form.fldAutomatikmodus.Visible(), c.redNotice) << c.label;
        if (c.redNotice) {
            EXPECT_EQ(form.fldAutomatikmodus.BackColor(), colour::kRed);
        }
        EXPECT_EQ(f.Target("SELECT count(*) FROM T WHERE Nr = 3"), std::vector<std::string>{"0"});
        // What stopped the run, for a batch run to name: taken before the import side narrowed.
        const auto& finding = form.LastKeyFinding();
        // An empty optional must not be read through, so the test stops here if there is no
        // finding.
        ASSERT_TRUE(finding.has_value()) << c.label;
        EXPECT_EQ(finding->kind, c.finding) << c.label;
        // The position in the whole import table, taken from record 1, where the run met the
        // duplicate.
        EXPECT_EQ(finding->importRecord, 1) << c.label;
        EXPECT_EQ(finding->count, 2) << c.label;
        ASSERT_EQ(finding->key.size(), 1u) << c.label;
        EXPECT_EQ(finding->key[0].first, "Name") << c.label;
        EXPECT_EQ(finding->key[0].second, data::Value::Text("x")) << c.label;
        // The next run starts without it.
        form.Row(1).fldSchalter.SetValue(0);
        // With the unique Nr as the only key there are no duplicates, and the old finding must not
        // be carried into this run's result.
        form.Row(0).fldSchalter.SetValue(1);
        form.fldAuto.SetValue(1);
        form.Vergleich_Start.Press();
        EXPECT_FALSE(form.LastKeyFinding().has_value()) << c.label;
    }
}

// --- read-only databases ---

TEST_F(frmVergleichRunTest, ReadOnlyDatabasesRefuseWritingWith3027) {
    BuildUsual();
    // Reopened before the form is made, so that the form works on the read-only recordset from the
    // start.
    ReadOnly(session.conZiel, session.rsZiel, "ziel.sqlite");
    auto& form = Make();
    form.Show();
    form.fldAuto.SetValue(1);
    form.Vergleich_Start.Press();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    const std::string& text = dialogs.calls[0].text;
    // The message names the database by its path, which tells the person which of the two files
    // cannot be written.
    EXPECT_NE(text.find(dir.File("ziel")), std::string::npos) << text;
    EXPECT_NE(text.find("3027"), std::string::npos) << text;
    EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Failed);
    EXPECT_EQ(Target(), (std::vector<std::string>{kRow1Before, kRow2Before, kRow4}));

    // The report run only reads and works on a read-only target.
    dialogs.calls.clear();
    // Report mode belongs to this object and lasts until the end of the test. The run below then
    // reports its findings to the sink.
    const frmVergleich::ReportMode report(form, sink);
    form.fldAuto.SetValue(1);
    // Appending is off, yet the missing record 3 still has to be reported.
    form.fldanfuegen.SetValue(1);
    form.Vergleich_Start.Press();
    EXPECT_EQ(form.LastRunOutcome(), RunOutcome::Finished);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.missing, std::vector<std::string>{"3"});
}

// The same refusal for edits in the window, on the import side.
TEST_F(frmVergleichRunTest, SavingIntoAReadOnlyImportIsRefused) {
    BuildUsual();
    ReadOnly(session.conImport, session.rsImport, "import.sqlite");
    auto& form = Make();
    form.Show();
    // A new text and an emptied cell are both tried, since either one would end in a write.
    for (const char* typed : {"Neu", ""}) {
        dialogs.calls.clear();
        form.Row(kName).fldFeld2.SetText(typed);
        form.fldFeld2_LostFocus(kName);
        // No answer is queued and one message appears: the refusal comes in place of the question
        // about saving.
        ASSERT_EQ(dialogs.calls.size(), 1u) << typed;
        EXPECT_NE(dialogs.calls[0].text.find(dir.File("import")), std::string::npos);
        EXPECT_NE(dialogs.calls[0].text.find("3027"), std::string::npos);
        // The cell goes back to the stored value, so the window does not show a change that was
        // not saved.
        EXPECT_EQ(form.Row(kName).fldFeld2.Text(), "ABC") << typed;
    }
    EXPECT_EQ(Import("SELECT Name FROM T WHERE Nr = 1"), std::vector<std::string>{"ABC"});
}

// --- editing import values ---

TEST_F(frmVergleichRunTest, EditedImportCellsAreCheckedAskedAndSaved) {
    const std::string table =
        "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name VARCHAR(5), Datum DATETIME, Aktiv BIT, "
        "Menge INTEGER); INSERT INTO T VALUES (1, 'abc', '2004-03-05 00:00:00', 0, 5), "
        "(2, 'zwei', NULL, 1, 2);";
    constexpr int kEName = 1, kEDatum = 2, kEAktiv = 3, kEMenge = 4;
    // The cases below hold pointers into this string, so it has to live as long as they do.
    const std::string unchanged = "abc|2004-03-05 00:00:00|0|5";
    const char* kQuestion =
        "Felder wurden geändert! In Importdatenbank speichern?\rFields where changed! Save "
        "changes in Importdatabase?";
    const char* kRefused = "Diese Änderung ist nicht erlaubt / change is not allowed";
    const char* kJump =
        "Achtung: Es wird zum ersten Satz der Tabelle gesprungen!\rAttention: Programm will "
        "jump to the first recordset now!";
    // An emptied text is stored as Null and shown as two blanks, and a blank with one letter is
    // treated the same. A date text of six or seven characters is refused, counted in characters
    // and not bytes. "5.3.04" passes because it means the date already stored. A value that fails
    // on saving brings the error, then the jump to the first record, and the file keeps what it
    // had.
    const struct {
        const char* label;
        int row;
        const char* typed;
        std::vector<int> answers;
        std::vector<std::string> messages;  // prefixes
        const char* stored;                 // record 1 in the import file afterwards
        const char* cell;                   // the cell afterwards
    } cases[] = {
        {"emptied text, Yes", kEName, "", {Y}, {kQuestion}, "NULL|2004-03-05 00:00:00|0|5", "  "},
        {"emptied text, No", kEName, "", {N}, {kQuestion}, unchanged.c_str(), "abc"},
        // Two characters, three bytes: still a blank and a letter.
        {"blank and umlaut, Yes",
         kEName,
         " \xC3\xA4",
         {Y},
         {kQuestion},
         "NULL|2004-03-05 00:00:00|0|5",
         "  "},
        {"emptied Yes/No", kEAktiv, "", {}, {kRefused}, unchanged.c_str(), "Falsch"},
        {"wahr", kEAktiv, "wahr", {Y}, {kQuestion}, "abc|2004-03-05 00:00:00|1|5", "Wahr"},
        {"short date", kEDatum, "1.1.04", {}, {kRefused}, unchanged.c_str(), "05.03.2004"},
        // Seven characters in eight bytes.
        {"short text with umlaut",
         kEDatum,
         "1.1.04\xC3\xA4",
         {},
         {kRefused},
         unchanged.c_str(),
         "05.03.2004"},
        {"full date",
         kEDatum,
         "01.01.2004",
         {Y},
         {kQuestion},
         "abc|2004-01-01 00:00:00|0|5",
         "01.01.2004"},
        {"same date typed short", kEDatum, "5.3.04", {}, {}, unchanged.c_str(), "5.3.04"},
        {"too long",
         kEName,
         "abcdefgh",
         {Y, OK, OK},
         {kQuestion,
          "Feldinhalt von Name übersteigt die zulässige Länge!\rContent of Field Name "
          "to long!",
          kJump},
         unchanged.c_str(),
         "abc"},
        {"not a number",
         kEMenge,
         "abc",
         {Y, OK, OK},
         {kQuestion, "Fehler #  3421 wurde ausgelöst von ", kJump},
         unchanged.c_str(),
         "5"},
        {"nothing changed", kEName, "abc", {}, {}, unchanged.c_str(), "abc"},
    };
    for (const auto& c : cases) {
        RunFixture f;
        f.Build(table, table);
        auto& form = f.Make();
        form.Show();
        f.dialogs.answers.assign(c.answers.begin(), c.answers.end());
        form.Row(c.row).fldFeld2.SetText(c.typed);
        std::vector<std::string> seen;  // the texts the cell showed while checked
        TextBox& cell = form.Row(c.row).fldFeld2;
        // Set after the typing, so that the list begins with the first text the check itself puts
        // into the cell.
        cell.SetObserver([&] { seen.push_back(cell.Text()); });
        form.fldFeld2_LostFocus(c.row);
        ASSERT_EQ(f.dialogs.calls.size(), c.messages.size()) << c.label;
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_TRUE(f.dialogs.calls[i].text.starts_with(c.messages[i]))
                << c.label << ": " << f.dialogs.calls[i].text;
        }
        EXPECT_EQ(f.Import("SELECT Name, Datum, Aktiv, Menge FROM T WHERE Nr = 1"),
                  std::vector<std::string>{c.stored})
            << c.label;
        // The list is destroyed before the fixture, so the observer that refers to it has to go
        // first.
        cell.SetObserver(nullptr);
        EXPECT_EQ(form.Row(c.row).fldFeld2.Text(), c.cell) << c.label;
        // Built as a string, because comparing two character pointers would compare addresses.
        if (c.typed == std::string("wahr")) {
            // The typed "wahr" is first replaced by "True" for the conversion; after saving, the
            // cell shows "Wahr".
            EXPECT_EQ(seen.front(), "True") << "the word every locale's conversion reads";
        }
        // Record 2 has to keep its name: an edit writes to the current record and not to others.
        EXPECT_EQ(f.Import("SELECT count(*) FROM T WHERE Name = 'zwei'"),
                  std::vector<std::string>{"1"})
            << c.label;
    }
}

// A cell that still shows its stored value is no change, though the text
// shows less than the value holds (milliseconds, a seventeenth digit); saving
// another field leaves such values as stored.
TEST_F(frmVergleichRunTest, CellsShowingTheirStoredValueAreNoChange) {
    const std::string table =
        "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name VARCHAR(5), Datum DATETIME, Wert DOUBLE);"
        "INSERT INTO T VALUES (1, 'abc', '2004-03-05 10:00:00.500', 0.30000000000000004);";
    const std::string select = "SELECT Name, Datum, printf('%!.17g', Wert) FROM T WHERE Nr = 1";
    const struct {
        const char* label;
        const char* typed;  // into Name; nullptr: nothing typed
        std::vector<int> answers;
        std::size_t messages;
        const char* stored;
    } cases[] = {
        {"left unchanged", nullptr, {}, 0, "abc|2004-03-05 10:00:00.500|0.30000000000000004"},
        {"another field saved", "xyz", {Y}, 1, "xyz|2004-03-05 10:00:00.500|0.30000000000000004"},
    };
    for (const auto& c : cases) {
        RunFixture f;
        f.Build(table, table);
        auto& form = f.Make();
        form.Show();
        // Half a second is rounded up for display, so the text differs from the stored
        // 10:00:00.500. Reading the text back and comparing it would wrongly report a change.
        EXPECT_EQ(form.Row(2).fldFeld2.Text(), "05.03.2004 10:00:01") << c.label;
        // Shown with fewer digits than stored: 0.30000000000000004 appears as 0,3, and writing
        // that back would change the value.
        EXPECT_EQ(form.Row(3).fldFeld2.Text(), "0,3") << c.label;
        f.dialogs.answers.assign(c.answers.begin(), c.answers.end());
        if (c.typed) form.Row(1).fldFeld2.SetText(c.typed);
        // The focus leaves the date cell although the typing was in Name. The check goes over the
        // cells of the record, so the changed name is found and saved from here too.
        form.fldFeld2_LostFocus(2);
        EXPECT_EQ(f.dialogs.calls.size(), c.messages) << c.label;
        EXPECT_EQ(f.Import(select), std::vector<std::string>{c.stored}) << c.label;
    }
}

TEST_F(frmVergleichRunTest, EnterMovesToTheNextCellAndWrapsAround) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    std::vector<std::size_t> focused;
    // Stands in for the view and notes which cell is asked to take the focus, without moving any.
    form.FocusCell = [&](std::size_t i) { focused.push_back(i); };
    form.fldFeld2_KeyPress(kName, 13);
    // Aktiv is the last column, so the next cell is the first one, index 0.
    form.fldFeld2_KeyPress(kAktiv, 13);
    // A key other than Enter (13) moves nothing and therefore adds no entry to the list.
    form.fldFeld2_KeyPress(kMenge, 'a');
    EXPECT_EQ(focused, (std::vector<std::size_t>{kName + 1, 0}));

    // Without a view the key runs the focus loss itself.
    form.FocusCell = nullptr;
    form.Row(kName).fldFeld2.SetText("Neu");
    dialogs.answers = {N};
    form.fldFeld2_KeyPress(kName, 13);
    // The question proves that the check for changes ran, although no view took the focus away
    // from the cell.
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].text.starts_with("Felder wurden geändert!"));
}

}  // namespace
}  // namespace feldwerk::forms
