/*
 * Decides what the user is told about an error and whether the program survives it.
 * Fehlerauswertung tries its sources in a fixed order: the built-in translations, the delivered
 * JetFehler.txt, the hints for two provider errors, and last a general report. A match in the
 * delivered file is the sole way back to the caller; the other paths leave by throwing
 * ProgramExit, mostly through CommonEnding. Code after a call therefore runs only when the program
 * may go on.
 */
#include "app/Fehlermeldungen.h"

#include <array>
#include <string_view>

#include "app/JetFehlerTable.h"
#include "app/MessageStyle.h"
#include "app/ProgramExit.h"
#include "app/ProgramFolder.h"

namespace feldwerk::app {
namespace {

// How a fixed translation ends the program: with the closing message of CommonEnding, with no
// further message, or after unloading the windows.
enum class Then { CommonEnding, EndAtOnce, UnloadThenEnd };

struct FixedTranslation {
    long number;
    std::string_view text;
    Then then;
};

// Searched from the top by number. A row ends the program when it matches, so a second row with
// the same number would never be reached.
constexpr std::array<FixedTranslation, 14> kFixed{{
    {5,
     "Vorangegangene Aktion nicht erlaubt (z.B Leerfelder bei Änderungen; verwenden Sie dazu "
     "ein Leerzeichen)\rAction is not allowed (for example empty fields after changes; use here "
     "a space-string)",
     Then::CommonEnding},
    {13, "Typen unverträglich (evtl. OLE-Felder) / Datatypes not kompatible (evtl. Ole-fields)",
     Then::CommonEnding},
    {91, "keine Tabelle gewählt / no Table choosed", Then::CommonEnding},
    {3050,
     "Datei kann nicht gesperrt werden (evtl. Rechteproblem)! / File cant be locked (evtl. "
     "Problem with rights)!",
     Then::CommonEnding},
    {3051,
     "Datei kann nicht geöffnet werden (evtl. Rechteproblem)! / File cant be opened (evtl. "
     "Problem with rights)!",
     Then::CommonEnding},
    {3078, "Tabelle nicht in beiden Datenbanken gefunden / Table not found in both databases",
     Then::CommonEnding},
    {3112,
     "Datei kann nicht gelesen werden (evtl. Rechteproblem)! /  File cant be read (evtl. "
     "Problem with rights)!",
     Then::CommonEnding},
    {3163, "Daten zu lang für dieses Feld / data too long for field!", Then::CommonEnding},
    {3201,
     "Daten können nicht geändert werden! Referntielle Integrität verletzt / Can't add or "
     "change record. Referential integrity rules require a related record in table!",
     Then::CommonEnding},
    {3315, "Feld(er) darf nicht leer sein / field(s) cant be emty!", Then::UnloadThenEnd},
    {3316, "Format der Eingabe falsch / format of entree is wrong!", Then::CommonEnding},
    {3317,
     "Inhalt Feldinhalt verletzt Gültigkeitsregel des Feldes / values entered is prohibited by "
     "the validation rule",
     Then::CommonEnding},
    {3343, "Unbekanntes Datenbankformat / Unrecognized database format", Then::EndAtOnce},
    {3421, "Datenumwandlungsfehler / Data type conversion error!", Then::CommonEnding},
}};

// The hint texts in Fehlerauswertung spell their numbers out, so they do not follow a change of
// these constants.
constexpr long kPasswordError = data::errc::kPasswordRefused;
constexpr long kRightsError = data::errc::kSyntax;

}  // namespace

ErrorInfo FromDataError(const data::DataError& error) {
    return ErrorInfo{error.Number(), error.Source(), error.Description()};
}

// The blank takes the place of the minus sign: 53 becomes " 53" and -5 stays "-5". The general
// report therefore shows "Fehler #  53" with two blanks.
std::string NumberWithSign(long number) {
    return number < 0 ? std::to_string(number) : " " + std::to_string(number);
}

Fehlermeldungen::Fehlermeldungen(Dialogs& dialogs, const AppContext& context,
                                 const data::Session& session,
                                 std::function<std::string()> mainCaption,
                                 std::function<void()> unloadWindowsButFirst)
    : dialogs_(dialogs),
      context_(context),
      session_(session),
      mainCaption_(std::move(mainCaption)),
      unloadWindowsButFirst_(std::move(unloadWindowsButFirst)) {}

// Asked anew for each message, so the title follows the main window's current caption; without a
// function it is empty.
std::string Fehlermeldungen::Caption() const {
    return mainCaption_ ? mainCaption_() : "";
}

// Both branches lead to the throw. Callers depend on this: the case in Fehlerauswertung that calls
// it has no break.
void Fehlermeldungen::CommonEnding() {
    // Any command line text selects the batch hint, as Session.Befehlszeile is empty for an
    // interactive run.
    if (!session_.Befehlszeile.empty()) {
        dialogs_.MsgBox("Prüfen Sie evtl. die Batch.cfg!\rProof evtl. your Batch.cfg!",
                        kForeground + kCritical, Caption());
    } else {
        dialogs_.MsgBox("Programm wird beendet!", kInformation, Caption());
    }
    throw ProgramExit(kExitFatal);
}

void Fehlermeldungen::Fehlerauswertung(const ErrorInfo& pending) {
    // The fixed translations come before the delivered file, so a line for 3343 in JetFehler.txt
    // has no effect.
    for (const auto& fixed : kFixed) {
        if (fixed.number != pending.number) continue;
        std::string text(fixed.text);
        // The format text alone would not say which file it is, nor what it is instead.
        if (fixed.number == data::errc::kNotADatabase && !pending.description.empty()) {
            text += "\r" + pending.description;
        }
        dialogs_.MsgBox(text, kForeground + kCritical, Caption());
        // Each case throws, so neither the loop nor the later reports are reached after a match.
        switch (fixed.then) {
            case Then::CommonEnding:
                CommonEnding();
            case Then::UnloadThenEnd:
                // Has to run before the throw, while the caller's objects still exist, because it
                // triggers the windows' own unload handling.
                if (unloadWindowsButFirst_) unloadWindowsButFirst_();
                throw ProgramExit(kExitFatal);
            case Then::EndAtOnce:
                throw ProgramExit(kExitFatal);
        }
    }

    const auto table = FindDeliveredFile(context_, kJetFehlerFile);
    // The file is read at each error. When it is missing or does not name the number, the search
    // simply goes on below.
    if (const auto meaning = LookUpJetFehler(table, pending.number)) {
        dialogs_.MsgBox("Fehler " + std::to_string(pending.number) + "\rBedeutung: " + *meaning,
                        kCritical, Caption());
        return;
    }

    // This hint does not end the program by itself: control goes on to the general report, so the
    // user sees the hint, the report and the closing message.
    if (pending.number == kPasswordError) {
        dialogs_.MsgBox(
            "Fehler -2147467259 ist aufgetreten!\rEvtl. haben Sie eine oder beide Datenbanken "
            "mit\reinem Passwort versehen - entfernen Sie das Datenbankpasswort!",
            kCritical, Caption());
    } else if (pending.number == kRightsError) {
        dialogs_.MsgBox(
            "Fehler -2147217900 ist aufgetreten!\rEvtl. haben Sie eine oder beide "
            "Datenbanktabellen nicht\rmit vollen Zugriffsrechten für den Administrator "
            "ausgestattet -\rändern Sie dies in Access unter "
            "Extras/Sicherheit/Benutzer- und Gruppenberechtigungen!",
            kCritical, Caption());
        // Throws, so the general report is left out for this error.
        CommonEnding();
    }
    // Reached by numbers that no earlier step knew, and by the password error after its hint.
    // Source and description are shown as the error delivered them.
    dialogs_.MsgBox("Fehler # " + NumberWithSign(pending.number) + " wurde ausgelöst von " +
                        pending.source + "\r" + pending.description,
                    kOkOnly, "Fehler");
    CommonEnding();
}

}  // namespace feldwerk::app
