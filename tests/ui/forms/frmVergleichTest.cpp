/*
 * Drives the comparison window against two small databases, target and import, and checks its
 * cells, the shared session values and the recorded dialogs. A test first builds the databases,
 * then creates the window with Make, and only then calls Load or Show, because loading reads the
 * tables, the screen size and the files in the test folder. Dialog answers are queued before the
 * action that asks for them, and every dialog call is recorded instead of waiting for a person.
 * Button presses and typed record numbers then run the window's own handling, which moves the
 * record sets and refreshes the rows. Tests whose cases must not influence each other build a
 * separate fixture per case.
 */
#include "ui/forms/frmVergleich.h"

#include <gtest/gtest.h>

#include "StandIns.h"
#include "VergleichFixture.h"
#include "app/ProgramExit.h"
#include "compare/VergleichLayout.h"

namespace feldwerk::forms {
namespace {

using testing::kTable;
using testing::VergleichFixture;
// Each number is both the row index in the window and the field position in the record sets, and
// it fits only the usual seven-field table. A test with its own CREATE TABLE needs its own
// positions: with a Bild column in fourth place, kBild = 5 would address a wrong row.
constexpr int kNr = 0, kName = 1, kMenge = 2, kId = 3, kNotiz = 4, kBild = 5, kAktiv = 6;

// The fixture is a base class, so session, dialogs, dir and the build helpers are plain members
// inside a test body. A local VergleichFixture named f has its own set of them.
class frmVergleichTest : public ::testing::Test, public VergleichFixture {};

// --- set-up ---

TEST_F(frmVergleichTest, FatalChecksEndTheProgramWithTheirMessage) {
    // In the "type" case two columns differ, Preis (DOUBLE against TEXT) and c (TEXT against
    // INTEGER). The single expected message names Preis, so the check ends at the first mismatch
    // in field order and does not collect them all.
    const struct {
        const char* label;
        std::string ziel, import;
        std::string message;
    } cases[] = {
        {"count", "CREATE TABLE T (a INTEGER, b TEXT); INSERT INTO T VALUES (1, 'x');",
         "CREATE TABLE T (a INTEGER); INSERT INTO T VALUES (1);",
         "Felder abweichend (Anzahl)! Programm wird beendet!\rDifferent fields (count)! "
         "Programm will be stopped!"},
        {"empty", "CREATE TABLE T (a INTEGER); INSERT INTO T VALUES (1);",
         "CREATE TABLE T (a INTEGER);",
         "Importdatenbank leer oder  ausgewählte Keyfelder enthalten keine Daten! Programm wird "
         "beendet!\rImportdatabase or keyfields are empty! Programm will be stopped!"},
        {"type",
         "CREATE TABLE T (a INTEGER, Preis DOUBLE, c TEXT); INSERT INTO T VALUES (1, 2, 'x');",
         "CREATE TABLE T (a INTEGER, p TEXT, c INTEGER); INSERT INTO T VALUES (1, 'x', 3);",
         "Feldertyp für Feld Preis abweichend! Programm wird beendet!\rDifferent fieldtype  "
         "Preis! Programm will be stopped!"},
    };
    for (const auto& c : cases) {
        // A program end leaves the window half loaded, so each case starts from a new fixture.
        // Everything below must be read through f: the inherited members of the same name would
        // compile too, but they belong to a fixture on which nothing was built.
        VergleichFixture f;
        f.Build(c.ziel, c.import);
        auto& form = f.Make();
        try {
            // The program end arrives as an exception, so the test can go on and look at the
            // window afterwards. A Show that returns normally is recorded as a failure, and the
            // checks after the catch still run.
            form.Show();
            ADD_FAILURE() << c.label << ": no program end";
        } catch (const app::ProgramExit& e) {
            EXPECT_EQ(e.Code(), app::kExitFatal);
        }
        // ASSERT rather than EXPECT, because the next lines index calls[0] and would read past the
        // end of an empty list.
        ASSERT_EQ(f.dialogs.calls.size(), 1u) << c.label;
        EXPECT_EQ(f.dialogs.calls[0].text, c.message) << c.label;
        EXPECT_EQ(f.dialogs.calls[0].style, 65536) << c.label;
        EXPECT_EQ(f.dialogs.calls[0].title, "Titel") << c.label;
        EXPECT_FALSE(form.Visible()) << c.label;
        EXPECT_EQ(f.tablesShown, 0) << c.label;
    }
}

TEST_F(frmVergleichTest, BuildsOneRowPerFieldWithTheClassPresets) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    ASSERT_EQ(form.RowCount(), 7u);
    EXPECT_EQ(session.Autowertfeld, "Nr") << "the first usable key after the activation";
    // key and excluded are the values of fldSchalter and fldSchalter2. Nr starts as the key and Id
    // starts excluded, though both are auto-value fields with a red name and a locked import cell.
    // Notiz and Bild cannot be chosen as keys at all, so their key switch is disabled. The target
    // cell is locked in all rows listed here.
    const struct {
        int row;
        const char* attrib;
        const char* type;
        int key, excluded;
        bool keyEnabled, importLocked;
        int nameColour;
    } rows[] = {
        {kNr, "16", "3", 1, 0, true, true, colour::kRed},
        {kName, "100", "200", 0, 0, true, false, colour::kSilver},
        {kId, "116", "72", 0, 1, true, true, colour::kRed},
        {kNotiz, "228", "201", 0, 0, false, false, colour::kSilver},
        {kBild, "228", "205", 0, 0, false, true, colour::kSilver},
    };
    for (const auto& r : rows) {
        FieldRow& row = form.Row(r.row);
        EXPECT_EQ(row.fldAttrib.Text(), r.attrib) << r.row;
        EXPECT_EQ(row.fldType.Text(), r.type) << r.row;
        EXPECT_EQ(row.fldSchalter.Value(), r.key) << r.row;
        EXPECT_EQ(row.fldSchalter2.Value(), r.excluded) << r.row;
        EXPECT_EQ(row.fldSchalter.Enabled(), r.keyEnabled) << r.row;
        EXPECT_EQ(row.fldFeld2.Locked(), r.importLocked) << r.row;
        EXPECT_TRUE(row.fldFeld.Locked()) << r.row;
        EXPECT_EQ(row.fldBez.BackColor(), r.nameColour) << r.row;
    }
    EXPECT_EQ(form.Row(kName).fldBez.Caption(), "Name");
    EXPECT_EQ(form.Row(kName).fldFeld.Text(), "abc");
    EXPECT_EQ(form.Row(kName).fldFeld2.Text(), "ABC");
    // Rows are stacked 315 apart beginning at 600, so Menge, at index 2, sits at 600 + 630 = 1230.
    EXPECT_EQ(form.Row(kMenge).fldFeld.Top(), 600 + 2 * 315);
    EXPECT_EQ(form.Caption(), "Titel");
    EXPECT_EQ(form.fldZieldatenbank.Text(), (dir.Path() / "ziel").string());
    EXPECT_FALSE(form.cmdTransfer.Visible());
    EXPECT_FALSE(form.Abbruchschalter.Visible());
    EXPECT_EQ(session.Anzeige, 1);
    EXPECT_TRUE(dialogs.calls.empty());
}

// Load alone is enough for the layout; the window need not be shown.
TEST_F(frmVergleichTest, FrameAndPageSizeFollowTheScreen) {
    BuildUsual();
    auto& form = Make(11520);
    form.Load();
    EXPECT_EQ(form.Frame1.Height(), 8986);
    EXPECT_EQ(form.VScroll1.LargeChange(), 27);
    EXPECT_EQ(form.VScroll1.Min(), 1);
    // Seven rows give a maximum of 6, the index of the last row: scrolled fully down, that row is
    // still visible. The minimum is 1, which stands for the unscrolled state.
    EXPECT_EQ(form.VScroll1.Max(), 6);
    EXPECT_EQ(form.BreiteFeld, 5268);
}

TEST_F(frmVergleichTest, AResizedWindowIsLaidOutAgainAndKeepsTheScrolling) {
    BuildUsual();
    auto& form = Make(11520);
    form.Show();
    form.VScroll1.SetValue(3);
    // Taken after scrolling to 3 and before the first resize, so it is the position every new size
    // has to reproduce.
    const int top4 = form.Row(4).fldBez.Top();
    const struct { int width, height; } sizes[] = {{12000, 9000}, {28800, 18000}, {15360, 11520}};
    for (const auto& size : sizes) {
        form.Form_Resize(size.width, size.height);
        // The expected numbers come from the same layout function, fed with the form's own design
        // values. What is tested is that the window applies the result to its controls, not the
        // arithmetic itself.
        const auto expected = compare::ComputeLayout(size.width, size.height, form.design);
        EXPECT_EQ(form.Frame1.Height(), expected.frame.height) << size.width;
        EXPECT_EQ(form.VScroll1.LargeChange(), expected.largeChange) << size.width;
        EXPECT_EQ(form.VScroll1.Height(), expected.frame.height) << size.width;
        EXPECT_EQ(form.Vergleich_Start.Left(), expected.vergleichStart.left) << size.width;
        EXPECT_EQ(form.BreiteFeld2, expected.breiteFeld2) << size.width;
        for (std::size_t i = 0; i < form.RowCount(); ++i) {
            EXPECT_EQ(form.Row(i).fldFeld2.Left(), expected.feld2.left) << i;
            // The column width is only an upper limit: a cell with a short text stays narrower,
            // and one with a long text must shrink or grow with the column.
            EXPECT_LE(form.Row(i).fldFeld2.Width(), form.BreiteFeld2) << i;
        }
        // The scrolling stays as it was: row 4 right below the notice.
        EXPECT_EQ(form.VScroll1.Value(), 3);
        EXPECT_EQ(form.Row(4).fldBez.Top(), top4);
        EXPECT_FALSE(form.Row(1).fldBez.Visible());
    }
    // The cells keep the width of their text.
    EXPECT_EQ(form.Row(kName).fldFeld.Width(), 3 * 140);
}

// The name column has a lower and an upper limit. With five characters, 200 per character gives
// 1000, which stays at the minimum 1975; 600 gives 3000, which is used as it is; 2000 gives 10000,
// which is cut to 3571. The value 0 keeps the window's own measuring.
TEST(frmVergleichNamesTest, TheNameColumnTakesTheLongestName) {
    // The longest names, "Notiz" and "Menge", at the given twips per character.
    const struct {
        int perCharacter;
        int breiteBez;
    } cases[] = {{0, 1975}, {200, 1975}, {600, 3000}, {2000, 3571}};  // 3571: the room left
    for (const auto& c : cases) {
        VergleichFixture f;
        f.BuildUsual();
        auto& form = f.Make(11520);
        if (c.perCharacter > 0) {
            // Has to be in place before Load, since that is where the names are measured and the
            // columns placed.
            form.NameWidth = [&c](std::string_view name) {
                return static_cast<int>(name.size()) * c.perCharacter;
            };
        }
        form.Load();
        EXPECT_EQ(form.BreiteBez, c.breiteBez) << c.perCharacter;
        EXPECT_EQ(form.Row(kName).fldBez.Width(), c.breiteBez) << c.perCharacter;
        // The exclude switch stands 50 to the right of the name column, so it must move along when
        // the column widens. At 3000 it lies 3050 right of the name's left edge.
        EXPECT_EQ(form.Row(kName).fldSchalter2.Left(),
                  form.Row(kName).fldBez.Left() + c.breiteBez + 50)
            << c.perCharacter;
    }
}

TEST_F(frmVergleichTest, AnEmptyTargetTableStillOpensTheWindow) {
    // The target gets the table definition without rows, while the import side also gets its
    // records. Only an empty import table ends the program; an empty target is an ordinary start,
    // in which every record is still missing.
    Build(kTable, std::string(kTable) + testing::ImportRows());
    auto& form = Make();
    form.Show();
    for (std::size_t i = 0; i < form.RowCount(); ++i) {
        // Two blanks are the placeholder for "no target record". Being two characters long, they
        // get the same 560 as the text 'ab' does in the width test below.
        EXPECT_EQ(form.Row(i).fldFeld.Text(), "  ") << i;
        EXPECT_EQ(form.Row(i).fldFeld.Width(), 560) << i;
    }
    EXPECT_EQ(form.Row(kName).fldFeld2.Text(), "ABC");
    form.Command5.Press();  // the whole (empty) target table
    EXPECT_EQ(form.Text1.Text(), "1");
}

TEST_F(frmVergleichTest, FehlsatzWordsSetTheMissingRecordSwitch) {
    // Only the first line counts, and it must be exactly "ein": "ein\r\naus\r\n" ticks the switch,
    // while a capital letter or a trailing blank does not. An empty file and a missing file both
    // leave it unticked.
    const struct {
        const char* content;  // nullptr: no file
        int checked;
    } cases[] = {{"ein", 1}, {"ein\r\naus\r\n", 1}, {"Ein", 0}, {"ein ", 0}, {"aus", 0},
                 {"", 0},    {nullptr, 0}};
    for (const auto& c : cases) {
        VergleichFixture f;
        f.BuildUsual();
        // Tests the pointer, not the text: "" still writes an empty file, and only nullptr leaves
        // the file out.
        if (c.content) f.dir.Write("Fehlsatz.txt", c.content);
        auto& form = f.Make();
        form.Load();
        EXPECT_EQ(form.fldanfuegen.Value(), c.checked) << (c.content ? c.content : "(none)");
    }
}

// Reading a pipe nobody writes to would block, and an endless device would never reach its end, so
// a load that simply opened the path could hang the program. The expected result is the same as
// for a missing file.
TEST_F(frmVergleichTest, AFehlsatzThatIsNotARegularFileCountsAsMissing) {
    for (const auto kind :
         {testing::StandIn::Folder, testing::StandIn::Pipe, testing::StandIn::EndlessDevice}) {
        VergleichFixture f;
        f.BuildUsual();
        const testing::StandInFile standIn(kind, f.dir.Path() / "Fehlsatz.txt", "ein\r\n");
        auto& form = f.Make();
        form.Load();
        EXPECT_EQ(form.fldanfuegen.Value(), 0) << testing::StandInName(kind);
    }
}

// The window object lives for the whole program; what a load does not set
// must not carry over from the last comparison.
TEST_F(frmVergleichTest, TheMissingRecordSwitchStartsUncheckedAtEveryLoad) {
    BuildUsual();
    auto& form = Make();
    // One window goes through all five loads, so ticked in one line is the state the next load
    // meets. The first line leaves the switch ticked, and the second, with "ein ", must still come
    // up unticked. The third shows that a valid file ticks it again.
    const struct {
        const char* content;  // Fehlsatz.txt at this load
        int ticked;           // what the person sets before closing
        int checked;          // the switch after the load
    } loads[] = {{"Ein", 1, 0}, {"ein ", 1, 0}, {"ein", 0, 1}, {"aus", 1, 0}, {"Ein", 0, 0}};
    for (const auto& l : loads) {
        // Unload closes both record sets, so they must be reopened before the next Show. On the
        // first pass they are still open from the build, and the state check skips the reopening.
        if (!form.Loaded() && session.rsZiel.State() != data::kStateOpen) {
            session.rsZiel.Open("[T]", &session.conZiel, data::kOpenDynamic, data::kLockOptimistic,
                                -1);
            session.rsImport.Open("[T]", &session.conImport, data::kOpenDynamic,
                                  data::kLockOptimistic, -1);
        }
        dir.Write("Fehlsatz.txt", l.content);
        form.Show();
        EXPECT_EQ(form.fldanfuegen.Value(), l.checked) << l.content;
        form.fldanfuegen.SetValue(l.ticked);
        form.Unload();
    }
}

// The width is 140 per character with exceptions: 'abc' gets 3 x 140 = 420, but the two-character
// 'ab' gets 560, more than the longer text. An empty text gets width 0, and sixty characters,
// which would need 8400, are cut to the column width.
TEST_F(frmVergleichTest, ValueCellsFollowTheWidthRule) {
    Build("CREATE TABLE T (a VARCHAR(200), b VARCHAR(200)); INSERT INTO T VALUES ('ab', 'abc');",
          "CREATE TABLE T (a VARCHAR(200), b VARCHAR(200)); INSERT INTO T VALUES ('', '" +
              std::string(60, 'x') + "');");
    auto& form = Make();
    form.Show();
    EXPECT_EQ(form.Row(0).fldFeld.Width(), 560);
    EXPECT_EQ(form.Row(1).fldFeld.Width(), 420);
    EXPECT_EQ(form.Row(0).fldFeld2.Width(), 0);
    EXPECT_EQ(form.Row(1).fldFeld2.Width(), form.BreiteFeld2) << "60 x 140 is cut";
}

// Closing the window gives up its data and hands over to the table window exactly once. Code that
// shows the window again therefore has to open both record sets first.
TEST_F(frmVergleichTest, UnloadClosesTheRecordSetsAndShowsTheTableWindow) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    form.Unload();
    EXPECT_EQ(session.rsZiel.State(), data::kStateClosed);
    EXPECT_EQ(session.rsImport.State(), data::kStateClosed);
    EXPECT_EQ(tablesShown, 1);
    EXPECT_FALSE(form.Loaded());
}

TEST_F(frmVergleichTest, EachLoadAnnouncesTheRowsItDiscardsWhileTheyStillExist) {
    BuildUsual();
    auto& form = Make();
    std::vector<std::string> announced;  // the first row's name at each announcement
    // The callback reads the first row while it runs. A window that cleared its rows before
    // announcing could not deliver the caption "Nr" here, so the order announce, then discard, is
    // part of the check.
    form.RowsDiscarded = [&] { announced.push_back(form.Row(0).fldBez.Caption()); };
    form.Show();
    EXPECT_TRUE(announced.empty()) << "no rows yet";
    for (int again = 1; again <= 2; ++again) {
        form.Unload();
        session.rsZiel.Open("[T]", &session.conZiel, data::kOpenDynamic, data::kLockOptimistic, -1);
        session.rsImport.Open("[T]", &session.conImport, data::kOpenDynamic, data::kLockOptimistic,
                              -1);
        form.Show();
        // The list must hold one "Nr" per round: one entry after the first reload, two after the
        // second. An extra announcement, for example one in Unload and another in Load, would make
        // it too long.
        EXPECT_EQ(announced, std::vector<std::string>(static_cast<std::size_t>(again), "Nr"));
        EXPECT_EQ(form.RowCount(), 7u);
    }
}

// --- key match query ---

TEST_F(frmVergleichTest, KeyMatchQueryUsesTheUsableKeyFields) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    // The import record used is number 2, with Nr 2, Name 'Meier', an empty Menge and Aktiv false.
    // Keys that are Null or excluded drop out of the condition, and the first one left gives its
    // name to Autowertfeld: with Menge and Name chosen, that is Name. The auto-number condition
    // has its own bracketed form, the others are plain comparisons.
    const struct {
        const char* label;
        std::vector<int> keys, excluded;
        const char* query;  // nullptr: no usable key
        const char* autowertfeld;
    } cases[] = {
        {"auto-number", {kNr}, {}, "Select * from [T] where ((([Nr]) = 2));", "Nr"},
        {"two keys",
         {kNr, kName},
         {},
         "Select * from [T] where ((([Nr]) = 2)) and [Name] = 'Meier';",
         "Nr"},
        {"Null key left out",
         {kMenge, kName},
         {},
         "Select * from [T] where [Name] = 'Meier';",
         "Name"},
        {"excluded key", {kNr, kName}, {kName}, "Select * from [T] where ((([Nr]) = 2));", "Nr"},
        {"Boolean", {kAktiv}, {}, "Select * from [T] where [Aktiv] = 0;", "Aktiv"},
        {"only Null", {kMenge}, {}, nullptr, nullptr},
    };
    form.Text2.SetText("2");
    for (const auto& c : cases) {
        // Key switches off; the auto-value fields are then excluded by their coupling.
        for (std::size_t i = 0; i < form.RowCount(); ++i) {
            form.Row(i).fldSchalter.SetValue(0);
            // Nr and Id are skipped on purpose. Switching their exclusion off would switch their
            // key back on through the coupling and undo the line before.
            if (i != kNr && i != kId) form.Row(i).fldSchalter2.SetValue(0);
        }
        dialogs.calls.clear();
        for (int k : c.keys) form.Row(k).fldSchalter.SetValue(1);
        for (int k : c.excluded) form.Row(k).fldSchalter2.SetValue(1);
        // The marker values show whether zielsql wrote anything. Without a usable key it must set
        // Abbruch and leave the former query and field name untouched.
        form.Zielabfrage = "vorher";
        session.Autowertfeld = "vorher";
        form.zielsql();
        if (c.query) {
            EXPECT_EQ(form.Abbruch, 0) << c.label;
            EXPECT_EQ(form.Zielabfrage, c.query) << c.label;
            EXPECT_EQ(session.Autowertfeld, c.autowertfeld) << c.label;
            // Runs the new query against the target database, which also proves that the text is
            // valid SQL and that its first hit is record 2.
            form.ZielRequery();
            EXPECT_FALSE(session.rsZiel.Eof()) << c.label;
            EXPECT_EQ(session.rsZiel.GetFields().Item(kNr).GetValue().IntegerValue(), 2) << c.label;
        } else {
            EXPECT_EQ(form.Abbruch, 1) << c.label;
            EXPECT_EQ(form.Zielabfrage, "vorher") << c.label;
            EXPECT_EQ(session.Autowertfeld, "vorher") << c.label;
        }
        // Only the GUID message of the switch handling, never the no-key message.
        for (const auto& call : dialogs.calls) {
            EXPECT_EQ(call.text.find("keine gültige Keyfeldauswahl"), std::string::npos) << c.label;
        }
    }
}

// Whether the missing key is reported depends on who started the action. A press without an origin
// counts as code and stays silent, as does a typed record number; a person's press and a report
// run each give exactly one message.
TEST_F(frmVergleichTest, NoUsableKeyIsReportedOnlyForAPersonsClickOrAReport) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    form.Row(kNr).fldSchalter.SetValue(0);  // no key at all now
    // Replaces the real comparison run by the key query alone, so a press produces at most the
    // message under test.
    form.Vergleich_Start.Click = [&] { form.zielsql(); };
    const struct {
        const char* label;
        std::function<void()> action;
        std::size_t messages;
    } cases[] = {
        {"start by a person", [&] { form.Vergleich_Start.Press(ClickableControl::Origin::Person); },
         1},
        {"start by code (batch)", [&] { form.Vergleich_Start.Press(); }, 0},
        {"next import by a person", [&] { form.Command4.Press(ClickableControl::Origin::Person); },
         1},
        {"previous import on record 1",
         [&] { form.Command3.Press(ClickableControl::Origin::Person); }, 1},
        {"typed record number", [&] { form.Text2.SetText("3"); }, 0},
        {"report run",
         [&] {
             form.Berichtslauf = 1;
             form.zielsql();
             form.Berichtslauf = 0;
         },
         1},
    };
    for (const auto& c : cases) {
        // Going back to record 1 comes before the list is cleared, so a message caused by this
        // preparation would not be counted for the action itself.
        form.Text2.SetText("1");
        dialogs.calls.clear();
        c.action();
        EXPECT_EQ(dialogs.calls.size(), c.messages) << c.label;
        if (!dialogs.calls.empty()) {
            EXPECT_EQ(dialogs.calls[0].style, 65552) << c.label;
            EXPECT_EQ(
                dialogs.calls[0].text,
                "Sie haben keine gültige Keyfeldauswahl getroffen!\rDies kann auch daran "
                "liegen, dass ein Keyfeldinhalt leer ist\roder vom Abgleich ausgeschlossen "
                "wurde!\r\rNo or only empty key-fields are activated\ror the keyfields should "
                "all not be compared!")
                << c.label;
        }
    }
}

// --- navigation ---

TEST_F(frmVergleichTest, ImportNumberBoxMovesAndTheTargetFollows) {
    // Numbers outside the three import records are brought to the nearest end: 0 and -4 become 1,
    // 99 becomes 3, and a text that is no number becomes 1. "2,0" is a valid number with a decimal
    // comma, so the box keeps what was typed. Record 3 has no partner, and its target cells show
    // the two-blank placeholder.
    BuildUsual();
    auto& form = Make();
    form.Show();
    const struct {
        const char* typed;
        const char* shown;
        double position;
        const char* importName;
        const char* targetName;  // "  ": no target record
    } cases[] = {
        {"2", "2", 2, "Meier", "Meier"},     {"3", "3", 3, "neu", "  "},
        {"0", "1", 1, "ABC", "abc"},         {"99", "3", 3, "neu", "  "},
        {"-4", "1", 1, "ABC", "abc"},        {"abc", "1", 1, "ABC", "abc"},
        {"2,0", "2,0", 2, "Meier", "Meier"},
    };
    for (const auto& c : cases) {
        form.Text2.SetText(c.typed);
        EXPECT_EQ(form.Text2.Text(), c.shown) << c.typed;
        EXPECT_EQ(session.Importposition, c.position) << c.typed;
        EXPECT_EQ(form.Row(kName).fldFeld2.Text(), c.importName) << c.typed;
        EXPECT_EQ(form.Row(kName).fldFeld.Text(), c.targetName) << c.typed;
        EXPECT_EQ(form.Text1.Text(), "1") << c.typed;
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(frmVergleichTest, RecordNumbersOfTheSampleShopFollowItsTableNotAnIndex) {
    // SQLite would rather walk Invoice's index on CustomerId, whose first
    // entry is invoice 98; record n of the table is invoice n.
    if (!BuildFromChinook("", "", "Invoice")) GTEST_SKIP() << "shared sample shop absent";
    auto& form = Make();
    form.Show();
    EXPECT_EQ(form.Row(0).fldFeld2.Text(), "1");
    // In index order, record 1 would already be invoice 98. Asking for 98 by number therefore
    // tells the two orders apart, as does the "1" checked above.
    for (const char* n : {"2", "98", "412"}) {
        form.Text2.SetText(n);
        EXPECT_EQ(form.Row(0).fldFeld2.Text(), n);
    }
    form.Command5.Press();  // the whole target table
    EXPECT_EQ(form.Row(0).fldFeld.Text(), "1");
    form.Command2.Press();
    EXPECT_EQ(form.Row(0).fldFeld.Text(), "2");
}

TEST_F(frmVergleichTest, StepButtonsStopAtBothEnds) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    // Automatic mode and a red cell are set up by hand, because a person stepping through the
    // records has to end the one and clear the other. With neither set, the two checks below would
    // pass without any step handling.
    form.fldAuto.SetValue(1);
    form.Row(kName).fldFeld.SetBackColor(colour::kRed);
    form.Command4.Press(ClickableControl::Origin::Person);
    EXPECT_EQ(form.fldAuto.Value(), 0);
    EXPECT_EQ(form.Row(kName).fldFeld.BackColor(), colour::kWhite);
    form.Command4.Press(ClickableControl::Origin::Person);
    form.Command4.Press(ClickableControl::Origin::Person);  // beyond the end
    EXPECT_EQ(form.Text2.Text(), "3");
    EXPECT_EQ(form.Row(kName).fldFeld2.Text(), "neu");
    form.Command3.Press(ClickableControl::Origin::Person);
    EXPECT_EQ(form.Row(kName).fldFeld2.Text(), "Meier");

    // The whole target table, stepped through and past its end.
    form.Command5.Press(ClickableControl::Origin::Person);
    EXPECT_EQ(form.Row(kName).fldFeld.Text(), "abc");
    // The target table has three records, so three steps from the first lead to 2, to 3, and then
    // stay at 3.
    form.Command2.Press();
    form.Command2.Press();
    form.Command2.Press();
    EXPECT_EQ(form.Text1.Text(), "3");
    EXPECT_EQ(form.Row(kName).fldFeld.Text(), "vier");
    form.Command1.Press();
    EXPECT_EQ(form.Row(kName).fldFeld.Text(), "Meier");
    form.Text1.SetText("-1");
    EXPECT_EQ(form.Text1.Text(), "1");
    EXPECT_EQ(form.Row(kName).fldFeld.Text(), "abc");
    EXPECT_TRUE(dialogs.calls.empty());
}

// Without a matching target record there is nothing to step through: the number stays 1 and the
// cells keep the placeholder instead of showing a record that does not belong to the import
// record.
TEST_F(frmVergleichTest, TargetStepWithoutMatchKeepsOneAndBlankCells) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    form.Text2.SetText("3");  // no target record
    form.Command2.Press();
    EXPECT_EQ(form.Text1.Text(), "1");
    EXPECT_EQ(form.Row(kName).fldFeld.Text(), "  ");
}

TEST_F(frmVergleichTest, ImportRecordWithAllKeysNullLeavesTheTargetSide) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    form.Row(kNr).fldSchalter.SetValue(0);
    form.Row(kMenge).fldSchalter.SetValue(1);  // Null in import record 2
    form.Text2.SetText("1");
    // Read after the key has changed and record 1 is selected, so the comparison further down
    // covers only the move to record 2.
    const std::string before = session.rsZiel.Source();
    // These three lines imitate the state of an automatic run. With Menge as the only key and Null
    // in record 2, no query can be built, and the move must then undo all three: automatic off,
    // stop button hidden, number box unlocked.
    form.fldAuto.SetValue(1);
    form.Abbruchschalter.SetVisible(true);
    form.Text1.SetLocked(true);
    form.Text2.SetText("2");
    EXPECT_EQ(session.rsZiel.Source(), before);
    EXPECT_EQ(form.fldAuto.Value(), 0);
    EXPECT_FALSE(form.Abbruchschalter.Visible());
    EXPECT_FALSE(form.Text1.Locked());
    EXPECT_EQ(form.Abbruch, 0);
    EXPECT_EQ(form.Row(kName).fldFeld2.Text(), "Meier");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(frmVergleichTest, DuringARunTheImportBoxMovesOnlyTheImportSide) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    const std::string before = session.rsZiel.Source();
    // Typing from inside the start button's click is how a run advances the import side. The
    // record set moves to Meier, but neither the target query nor the displayed rows follow,
    // because the run handles both itself.
    form.Vergleich_Start.Click = [&] { form.Text2.SetText("2"); };
    form.Vergleich_Start.Press();
    EXPECT_EQ(session.Importposition, 2);
    EXPECT_EQ(session.rsImport.GetFields().Item(kName).GetValue().AsText(), "Meier");
    EXPECT_EQ(session.rsZiel.Source(), before);
    EXPECT_EQ(form.Row(kName).fldFeld2.Text(), "ABC") << "the run refreshes the rows itself";
}

TEST_F(frmVergleichTest, TypedRecordNumberFarAwayIsReachedDirectly) {
    // Twenty thousand records with v = 2 x Nr make every position recognisable: record 15000 must
    // show 30000 on both sides, and the jump back to record 7 must show 14.
    std::string rows =
        "CREATE TABLE T (Nr INTEGER PRIMARY KEY, v INTEGER);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000)"
        "INSERT INTO T SELECT x, x * 2 FROM c;";
    Build(rows, rows);
    auto& form = Make();
    form.Show();
    form.Text2.SetText("15000");
    EXPECT_EQ(form.Row(1).fldFeld2.Text(), "30000");
    EXPECT_EQ(form.Row(1).fldFeld.Text(), "30000");
    form.Text2.SetText("7");
    EXPECT_EQ(form.Row(1).fldFeld2.Text(), "14");
}

// --- display and difference check ---

TEST_F(frmVergleichTest, DifferenceCheckMarksAsksAndReports) {
    BuildUsual();
    auto& form = Make();
    form.Show();  // import 1 against target 1
    int transfers = 0;
    // The transfer button only counts, so nothing is written and the pair still differs for the
    // next answer. With the real update, "Yes" would remove the difference and the following cases
    // would have nothing to ask.
    form.cmdTransfer.Click = [&] { ++transfers; };
    // Set by hand because the difference check is called directly, without the run around it. The
    // value says that one target record was found.
    session.Zielanzahl = 1;
    const struct {
        const char* label;
        int answer;
        int weiter;
        bool stopVisible;
        int transfers;
    } answers[] = {{"Yes", app::kAnswerYes, 1, true, 1},
                   {"No", app::kAnswerNo, 1, true, 0},
                   {"Cancel", app::kAnswerCancel, 0, false, 0}};
    // Yes and No both let the run go on, and only Yes transfers. Cancel sets Weiter to 0 and hides
    // the stop button. Abweichung is back at 0 after each answer, so a found difference does not
    // leak into the next check.
    for (const auto& a : answers) {
        transfers = 0;
        dialogs.calls.clear();
        dialogs.answers = {a.answer};
        form.Abweichungspruefung();
        EXPECT_EQ(form.Row(kName).fldFeld.BackColor(), colour::kRed) << "case differs";
        EXPECT_EQ(form.Row(kMenge).fldFeld.BackColor(), colour::kWhite);
        EXPECT_NE(form.Row(kBild).fldFeld.BackColor(), colour::kRed) << "same size";
        EXPECT_NE(form.Row(kId).fldFeld.BackColor(), colour::kRed) << "excluded";
        ASSERT_EQ(dialogs.calls.size(), 1u) << a.label;
        EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::PositionedMessage);
        EXPECT_EQ(dialogs.calls[0].style, 65795);
        EXPECT_EQ(form.Weiter, a.weiter) << a.label;
        EXPECT_EQ(form.Abweichung, 0) << a.label;
        EXPECT_EQ(form.Abbruchschalter.Visible(), a.stopVisible) << a.label;
        EXPECT_EQ(transfers, a.transfers) << a.label;
    }

    // Automatic: no question, the update at once.
    transfers = 0;
    dialogs.calls.clear();
    form.fldAuto.SetValue(1);
    form.Abweichungspruefung();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(transfers, 1);
    form.fldAuto.SetValue(0);

    // Excluding the only differing field: no question, go on.
    form.Row(kName).fldSchalter2.SetValue(1);
    // Reset first, so the 1 below can only come from this check and not from the automatic one
    // before it.
    form.Weiter = 0;
    form.Abweichungspruefung();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(form.Weiter, 1);
}

// A red mark belongs to the pair it was found in: no later pair, shown or
// checked, starts with it; the same pair shown again keeps it.
TEST_F(frmVergleichTest, RedMarksDoNotCarryOverToAnotherRecordPair) {
    // Record 1: Name differs in case, Bild in size. Record 2: only Menge
    // differs, Bild is equal. Record 3 has no target record.
    const std::string table =
        "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name TEXT, Menge INTEGER, Bild BLOB);";
    Build(table + "INSERT INTO T VALUES (1, 'abc', 5, x'01'), (2, 'Meier', 7, x'02');",
          table +
              "INSERT INTO T VALUES (1, 'ABC', 5, x'0102'), (2, 'Meier', 120, x'03'),"
              " (3, 'neu', 3, NULL);");
    // Bild is the fourth field in this table, so the shared constants do not fit. Binary fields
    // are compared by size: x'01' against x'0102' is marked, while x'02' against x'03' counts as
    // equal.
    constexpr std::size_t name = 1, menge = 2, bild = 3;
    auto& form = Make();
    form.Show();
    // Each message's moment: the red cells then.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> seen;
    // The marks are captured while each message is open, since the next pair clears them and only
    // the last state would be left after the run. The first twelve bytes are enough to tell the
    // messages apart.
    dialogs.onMessage = [&](const ScriptedDialogs::Call& call) {
        std::vector<std::size_t> red;
        for (std::size_t i = 0; i < form.RowCount(); ++i) {
            if (form.Row(i).fldFeld.BackColor() == colour::kRed) red.push_back(i);
        }
        seen.emplace_back(call.text.substr(0, 12), red);
    };
    // One answer for each message, in order: two differences, the missing target record, the end
    // of the data. "No" keeps the target unchanged, so the first pair can be checked again
    // afterwards.
    dialogs.answers = {app::kAnswerNo, app::kAnswerNo, app::kAnswerNo, app::kAnswerOk};
    form.Vergleich_Start.Press(ClickableControl::Origin::Person);
    using Red = std::vector<std::size_t>;
    const std::vector<std::pair<std::string, Red>> expected = {
        {"abweichende ", Red{name, bild}},  // record 1
        {"abweichende ", Red{menge}},       // record 2: the equal binary field is white
        {"Kein passend", Red{}},            // record 3: empty target cells, none red
        {"Ende der Dat", Red{}},
    };
    EXPECT_EQ(seen, expected);

    // A target record reached through the number box is shown unmarked.
    dialogs.onMessage = nullptr;
    form.Command5.Press();
    form.Text2.SetText("1");
    session.Zielanzahl = 1;
    dialogs.answers = {app::kAnswerNo};
    form.Abweichungspruefung();
    // Makes sure that a red mark really exists before the window moves on. Otherwise the loop
    // below would prove nothing.
    ASSERT_EQ(form.Row(name).fldFeld.BackColor(), colour::kRed);
    form.Command5.Press();  // the whole target table, record 1 shown
    form.Text1.SetText("2");
    for (std::size_t i = 0; i < form.RowCount(); ++i) {
        EXPECT_NE(form.Row(i).fldFeld.BackColor(), colour::kRed) << i;
    }
}

// After Cancel the window stays on the pair in question, number box included, so the person can
// look at the marked field. Clearing the marks on every way out of a run would lose just that.
TEST_F(frmVergleichTest, CancelKeepsTheMarksOfThePairItWasAskedFor) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    dialogs.answers = {app::kAnswerCancel};
    form.Vergleich_Start.Press(ClickableControl::Origin::Person);
    ASSERT_EQ(form.LastRunOutcome(), RunOutcome::Stopped);
    EXPECT_EQ(form.Text2.Text(), "1");
    EXPECT_EQ(form.Row(kName).fldFeld.BackColor(), colour::kRed);
    EXPECT_NE(form.Row(kMenge).fldFeld.BackColor(), colour::kRed);
}

TEST_F(frmVergleichTest, ReportRunWritesLinesInsteadOfMarking) {
    // Each field covers one case: a differs in letter case, b is Null against 'y', c differs in
    // size, and d is Null on both sides, which counts as equal. That gives three lines, in field
    // order.
    Build(
        "CREATE TABLE T (Nr INTEGER PRIMARY KEY, a TEXT, b TEXT, c BLOB, d TEXT);"
        "INSERT INTO T VALUES (1, 'x', NULL, x'01', NULL);",
        "CREATE TABLE T (Nr INTEGER PRIMARY KEY, a TEXT, b TEXT, c BLOB, d TEXT);"
        "INSERT INTO T VALUES (1, 'X', 'y', x'0102', NULL);");
    auto& form = Make();
    form.Show();
    // Must be a named object, because a temporary would already be destroyed at the end of its
    // statement, before the check runs.
    const frmVergleich::ReportMode report(form, sink);
    session.Zielanzahl = 1;
    form.Abweichungspruefung();
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.lines[0].satz, "1");
    EXPECT_EQ(sink.lines[0].feld, "a");
    EXPECT_EQ(sink.lines[1].feld, "b");
    EXPECT_TRUE(sink.lines[1].ziel.IsNull());
    EXPECT_EQ(sink.lines[2].feld, "c");
    EXPECT_EQ(sink.lines[2].type, 205);
    for (std::size_t i = 0; i < form.RowCount(); ++i) {
        EXPECT_NE(form.Row(i).fldFeld.BackColor(), colour::kRed) << i;
    }
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(form.Weiter, 1);
}

TEST_F(frmVergleichTest, WithoutDisplayOnlyTheNoticeAppears) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    session.Anzeige = 0;
    // Moves the record set directly, past the window's own navigation, so that only feldinhalte
    // could refresh the cells. With Anzeige at 0 it leaves the old "ABC" in place.
    session.rsImport.MoveNext();
    form.feldinhalte();
    EXPECT_EQ(form.Row(kName).fldFeld2.Text(), "ABC");
    EXPECT_TRUE(form.fldAutomatikmodus.Visible());
}

// --- scrolling ---

TEST_F(frmVergleichTest, ScrollingHidesLeadingRowsAndComesBack) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    std::vector<int> tops;
    for (std::size_t i = 0; i < form.RowCount(); ++i) tops.push_back(form.Row(i).fldFeld2.Top());

    // At the maximum only the last row is left. The notice takes the first place at 600, so the
    // row moves to 600 + 315 = 915 rather than to the top.
    form.VScroll1.SetValue(form.VScroll1.Max());
    EXPECT_TRUE(form.LabelScrollmodus.Visible());
    EXPECT_EQ(form.LabelScrollmodus.Top(), 600);
    for (std::size_t i = 0; i + 1 < form.RowCount(); ++i) {
        EXPECT_FALSE(form.Row(i).fldBez.Visible()) << i;
    }
    FieldRow& last = form.Row(form.RowCount() - 1);
    EXPECT_TRUE(last.fldBez.Visible());
    EXPECT_EQ(last.fldFeld2.Top(), 915);
    EXPECT_EQ(last.fldSchalter2.Top(), 915);

    // The value is the index of the first visible row: row 3 stands at 915, row 4 at 1230, and
    // rows before 3 are hidden. The value 1 is the exception: it hides nothing and restores the
    // original positions.
    form.VScroll1.SetValue(3);
    EXPECT_EQ(form.Row(3).fldAttrib.Top(), 915);
    EXPECT_EQ(form.Row(4).fldAttrib.Top(), 1230);
    EXPECT_FALSE(form.Row(2).fldFeld.Visible());

    form.VScroll1.SetValue(1);
    EXPECT_FALSE(form.LabelScrollmodus.Visible());
    for (std::size_t i = 0; i < form.RowCount(); ++i) {
        EXPECT_TRUE(form.Row(i).fldFeld2.Visible()) << i;
        EXPECT_EQ(form.Row(i).fldFeld2.Top(), tops[i]) << i;
    }
}

TEST_F(frmVergleichTest, OneFieldTableScrollsNothing) {
    Build("CREATE TABLE T (a TEXT); INSERT INTO T VALUES ('x');",
          "CREATE TABLE T (a TEXT); INSERT INTO T VALUES ('x');");
    auto& form = Make();
    form.Show();
    // With a single row there is nothing to scroll, so a value beyond the range falls back to 1
    // and the only row must not be hidden.
    form.VScroll1.SetValue(5);
    EXPECT_EQ(form.VScroll1.Value(), 1);
    EXPECT_TRUE(form.Row(0).fldFeld.Visible());
    EXPECT_FALSE(form.LabelScrollmodus.Visible());
}

// --- switches ---

TEST_F(frmVergleichTest, SwitchesOfAutoValueFieldsAreCoupled) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    // For Nr and Id the two switches are opposites: setting one flips the other. An ordinary field
    // such as Name may be key and excluded at once. The lines build on each other, as each starts
    // from the state the previous one left in that row. The GUID field warns whenever it becomes a
    // key, by either switch, unless automatic mode is on.
    const struct {
        const char* label;
        int row;
        bool keySwitch;  // else the exclude switch
        int value;
        int auto_;
        int key, excluded;
        std::size_t messages;
    } cases[] = {
        {"auto key off", kNr, true, 0, 0, 0, 1, 0},
        {"auto exclude off", kNr, false, 0, 0, 1, 0, 0},
        {"auto exclude on", kNr, false, 1, 0, 0, 1, 0},
        {"auto key on", kNr, true, 1, 0, 1, 0, 0},
        {"guid exclude off, interactive", kId, false, 0, 0, 1, 0, 1},
        {"guid exclude on", kId, false, 1, 0, 0, 1, 0},
        {"guid key on, interactive", kId, true, 1, 0, 1, 0, 1},
        {"guid key off", kId, true, 0, 0, 0, 1, 0},
        {"guid exclude off, automatic", kId, false, 0, 1, 1, 0, 0},
        {"ordinary key on", kName, true, 1, 0, 1, 0, 0},
        {"ordinary exclude on", kName, false, 1, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        form.fldAuto.SetValue(c.auto_);
        dialogs.calls.clear();
        // Any value other than 0 would do; it makes a reset visible. Only the last case, excluding
        // Name, is expected to keep the 5.
        session.Abgeglichen = 5;
        FieldRow& row = form.Row(c.row);
        (c.keySwitch ? row.fldSchalter : row.fldSchalter2).SetValue(c.value);
        EXPECT_EQ(row.fldSchalter.Value(), c.key) << c.label;
        EXPECT_EQ(row.fldSchalter2.Value(), c.excluded) << c.label;
        ASSERT_EQ(dialogs.calls.size(), c.messages) << c.label;
        if (c.messages) {
            EXPECT_EQ(dialogs.calls[0].text,
                      "Dieser Feldtyp sollte nicht zum Vergleich genutzt werden\rYou should not "
                      "use this field type to compare the database!");
            EXPECT_EQ(dialogs.calls[0].style, 64);
        }
        // A key switch's handling resets the counter, also through the coupling.
        const bool reset = c.keySwitch || c.row != kName;
        EXPECT_EQ(session.Abgeglichen, reset ? 0 : 5) << c.label;
    }
    // Leaves one auto-value field excluded and the other not, so the count must be 1 and not 2.
    form.Row(kId).fldSchalter2.SetValue(1);
    form.Row(kNr).fldSchalter2.SetValue(0);
    form.Autowertfelderanzahl();
    EXPECT_EQ(session.Autowertanzahl, 1);
}

TEST_F(frmVergleichTest, ExcludingWhitensTheTargetCellOutsideBatchMode) {
    BuildUsual();
    auto& form = Make();
    form.Show();
    for (int batch : {0, 1}) {
        session.Batchlauf = static_cast<std::int16_t>(batch);
        FieldRow& row = form.Row(kName);
        // The first pass leaves the exclusion on. Switching it off here makes the later switching
        // on a real change in both passes.
        row.fldSchalter2.SetValue(0);
        row.fldFeld.SetBackColor(colour::kRed);
        row.fldSchalter2.SetValue(1);
        EXPECT_EQ(row.fldFeld.BackColor(), batch ? colour::kRed : colour::kWhite) << batch;
    }
}

TEST_F(frmVergleichTest, StopButtonAndHelp) {
    BuildUsual();
    context.helpFile = "/x/Hilfe/KEMO-Feldwerk.html";
    auto& form = Make();
    form.Show();
    form.Abbruchschalter.Press(ClickableControl::Origin::Person);
    EXPECT_EQ(form.Abbruch, 1) << "also when no run is going";
    form.hilfeaufrufen.Press(ClickableControl::Origin::Person);
    // Opening the help is only recorded, so no browser starts during the tests, and the path must
    // arrive unchanged.
    ASSERT_EQ(helpOpened.size(), 1u);
    EXPECT_EQ(helpOpened[0], std::filesystem::path("/x/Hilfe/KEMO-Feldwerk.html"));
}

}  // namespace
}  // namespace feldwerk::forms
