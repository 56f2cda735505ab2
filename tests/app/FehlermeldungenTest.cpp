/*
 * Runs errors through Fehlerauswertung and compares everything the user would see. Each row of
 * kCases gives an error, the mode and up to two JetFehler.txt tables, and lists the message boxes
 * in order and how the call ends: by returning or by throwing ProgramExit. The rows also pin the
 * precedence: a fixed translation comes before the table, and the table before the general "Fehler
 * #" text. Caption and unload action are passed as lambdas, so the test sets the one and counts
 * the other.
 */
#include "app/Fehlermeldungen.h"

#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "app/ProgramExit.h"

namespace feldwerk::app {
namespace {

constexpr const char* kCaption = "KEMO-Feldwerk Version: 0.1.0";
constexpr const char* kTableText =
    "Tabelle nicht in beiden Datenbanken gefunden / Table not found "
    "in both databases";
constexpr const char* kEnding = "Programm wird beendet!";
// In batch mode this hint takes the place of kEnding.
constexpr const char* kBatchHint = "Prüfen Sie evtl. die Batch.cfg!\rProof evtl. your Batch.cfg!";
// The password error shows this hint, then the general text with source and description, then the
// ending. The rights error goes from its hint straight to the ending.
constexpr const char* kPasswordHint =
    "Fehler -2147467259 ist aufgetreten!\rEvtl. haben Sie eine oder beide Datenbanken mit\reinem "
    "Passwort versehen - entfernen Sie das Datenbankpasswort!";
constexpr const char* kRightsHint =
    "Fehler -2147217900 ist aufgetreten!\rEvtl. haben Sie eine oder beide Datenbanktabellen "
    "nicht\rmit vollen Zugriffsrechten für den Administrator ausgestattet -\rändern Sie dies in "
    "Access unter Extras/Sicherheit/Benutzer- und Gruppenberechtigungen!";

struct Shown {
    std::string text;
    int style;
    std::string title;
};

// Lets EXPECT_EQ compare whole vectors, so text, style, title, order and number of the messages
// must all match.
bool operator==(const Shown& a, const Shown& b) {
    return a.text == b.text && a.style == b.style && a.title == b.title;
}

// gtest prints a failed comparison through this operator; without it a mismatch would appear as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << '{' << s.style << ", " << s.title << ", " << s.text << '}';
}

struct Case {
    const char* name;
    ErrorInfo error;
    bool batch;
    const char* programTable;     // JetFehler.txt in the program folder; nullptr: none
    const char* executableTable;  // ... in the executable's folder
    std::vector<Shown> shown;
    // True when Fehlerauswertung comes back to its caller, false when it leaves by ProgramExit.
    bool returns;
    // True when the unload action has to run, exactly once; false when it must not run.
    bool unloads;
};

const Shown kEndingShown{kEnding, 64, kCaption};
// Closes a fatal error in batch mode as kEndingShown does interactively. The rows for 3315 and
// 3343 end the program with neither of the two.
const Shown kBatchShown{kBatchHint, 65552, kCaption};

// For 3022 the program folder's table wins over the executable's, the first of two equal numbers
// wins, and a hit returns even in batch mode. In the malformed table "4711" has no semicolon and
// "x;4711" has the number on the wrong side, so 4711 gets the general text. That text keeps a
// place for the sign: 4711 appears as "#  4711" with two blanks, -2147467259 as "# -2147467259"
// with one.
const Case kCases[] = {
    {"fixed, interactive",
     {3078, "src", "d"},
     false,
     nullptr,
     nullptr,
     {{kTableText, 65552, kCaption}, kEndingShown},
     false,
     false},
    {"fixed, batch",
     {3078, "src", "d"},
     true,
     nullptr,
     nullptr,
     {{kTableText, 65552, kCaption}, kBatchShown},
     false,
     false},
    {"fixed before the table",
     {3078, "src", "d"},
     false,
     "3078;aus der Tabelle",
     nullptr,
     {{kTableText, 65552, kCaption}, kEndingShown},
     false,
     false},
    {"listed: the program goes on",
     {3022, "src", "d"},
     false,
     "3021;a\r\n3022;doppelt\r\n3022;b",
     nullptr,
     {{"Fehler 3022\rBedeutung: doppelt", 16, kCaption}},
     true,
     false},
    {"listed, batch: goes on too",
     {3022, "src", "d"},
     true,
     "3022;doppelt",
     nullptr,
     {{"Fehler 3022\rBedeutung: doppelt", 16, kCaption}},
     true,
     false},
    {"table of the executable's folder",
     {3022, "src", "d"},
     false,
     nullptr,
     "3022;vom Programm",
     {{"Fehler 3022\rBedeutung: vom Programm", 16, kCaption}},
     true,
     false},
    {"program folder before executable's folder",
     {3022, "src", "d"},
     false,
     "3022;eigene",
     "3022;vom Programm",
     {{"Fehler 3022\rBedeutung: eigene", 16, kCaption}},
     true,
     false},
    {"password error",
     {-2147467259, "ODBC", "Kennwort falsch"},
     false,
     "3022;x",
     nullptr,
     {{kPasswordHint, 16, kCaption},
      {"Fehler # -2147467259 wurde ausgelöst von ODBC\rKennwort falsch", 0, "Fehler"},
      kEndingShown},
     false,
     false},
    {"rights error",
     {-2147217900, "SQL", "nicht verstanden"},
     false,
     nullptr,
     nullptr,
     {{kRightsHint, 16, kCaption}, kEndingShown},
     false,
     false},
    {"rights error, batch",
     {-2147217900, "SQL", "nicht verstanden"},
     true,
     nullptr,
     nullptr,
     {{kRightsHint, 16, kCaption}, kBatchShown},
     false,
     false},
    {"unknown number",
     {4711, "Quelle", "Beschreibung"},
     false,
     "3022;x",
     nullptr,
     {{"Fehler #  4711 wurde ausgelöst von Quelle\rBeschreibung", 0, "Fehler"}, kEndingShown},
     false,
     false},
    {"malformed table",
     {4711, "Quelle", "Beschreibung"},
     true,
     "4711\r\nx;4711\r\n\xFF\xFE;",
     nullptr,
     {{"Fehler #  4711 wurde ausgelöst von Quelle\rBeschreibung", 0, "Fehler"}, kBatchShown},
     false,
     false},
    {"null into a required field",
     {3315, "src", "d"},
     false,
     nullptr,
     nullptr,
     {{"Feld(er) darf nicht leer sein / field(s) cant be emty!", 65552, kCaption}},
     false,
     true},
    {"unknown database format: the description says which file and what it is",
     {3343, "src", "'/d/x.mdb' ist ein Ordner, keine Datenbank / '/d/x.mdb' is a folder"},
     false,
     nullptr,
     nullptr,
     {{"Unbekanntes Datenbankformat / Unrecognized database format\r'/d/x.mdb' ist ein Ordner, "
       "keine Datenbank / '/d/x.mdb' is a folder",
       65552, kCaption}},
     false,
     false},
    {"unknown database format without a description",
     {3343, "src", ""},
     false,
     nullptr,
     nullptr,
     {{"Unbekanntes Datenbankformat / Unrecognized database format", 65552, kCaption}},
     false,
     false},
    {"another fixed translation keeps its text alone",
     {3078, "src", "'T' fehlt"},
     false,
     nullptr,
     nullptr,
     {{"Tabelle nicht in beiden Datenbanken gefunden / Table not found in both databases", 65552,
       kCaption},
      kEndingShown},
     false,
     false},
};

TEST(FehlermeldungenTest, EachErrorGetsItsMessagesAndEnding) {
    for (const auto& c : kCases) {
        // A new folder for each row, so that no row finds the JetFehler.txt of the one before.
        testing::TempFolder temp;
        AppContext context;
        context.programFolder = temp.Path() / "home";
        context.executableFolder = temp.Path() / "bin";
        if (c.programTable) temp.Write("home/JetFehler.txt", c.programTable);
        if (c.executableTable) temp.Write("bin/JetFehler.txt", c.executableTable);
        data::Session session;
        // The mode reaches the translation through the session's command line text, not through a
        // parameter.
        session.Befehlszeile = c.batch ? "/batch" : "";
        forms::ScriptedDialogs dialogs;
        int unloads = 0;
        Fehlermeldungen translation(
            dialogs, context, session, [] { return std::string(kCaption); }, [&] { ++unloads; });

        bool returned = false;
        // ProgramExit is an expected outcome here: returned then stays false and is compared with
        // the row below. An exception of another type is not caught and fails the test.
        try {
            translation.Fehlerauswertung(c.error);
            returned = true;
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.Code(), kExitFatal) << c.name;
        }
        std::vector<Shown> shown;
        for (const auto& call : dialogs.calls) shown.push_back({call.text, call.style, call.title});
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(returned, c.returns) << c.name;
        EXPECT_EQ(unloads, c.unloads ? 1 : 0) << c.name;
    }
}

TEST(FehlermeldungenTest, DataErrorBecomesThePendingError) {
    // DataError is built from number, description, source, while ErrorInfo lists number, source,
    // description. Three different values make a swap show.
    const auto info = FromDataError(data::DataError(3022, "doppelt", "Quelle"));
    EXPECT_EQ(info.number, 3022);
    EXPECT_EQ(info.source, "Quelle");
    EXPECT_EQ(info.description, "doppelt");
    // Zero takes the blank in place of a sign, as positive numbers do.
    EXPECT_EQ(NumberWithSign(0), " 0");
    EXPECT_EQ(NumberWithSign(-1), "-1");
}

}  // namespace
}  // namespace feldwerk::app
