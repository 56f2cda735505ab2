// The comparison run, the update of a target record and the key check.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/CommittingDialogs.h"
#include "app/Dialogs.h"
#include "app/Fehlermeldungen.h"
#include "app/MessageStyle.h"
#include "compare/FieldClass.h"
#include "data/ado/SatzzahlTabellen.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueText.h"
#include "ui/forms/KeyText.h"
#include "ui/forms/RecordNumber.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

// Least time between two progress lines on the output stream. The progress bar does not depend on
// it.
constexpr auto kProgressInterval = std::chrono::seconds(5);

// Puts '\r' between the lines and none after the last. An empty entry therefore shows as a blank
// line: {"a", "", "b"} becomes "a\r\rb".
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\r';
        text += lines[i];
    }
    return text;
}

}  // namespace

// Uses the clock handed in with the inputs if there is one. The progress interval is measured with
// this function throughout, so a clock under the caller's control governs it fully.
std::chrono::steady_clock::time_point frmVergleich::Now() const {
    return inputs_.clock ? inputs_.clock() : std::chrono::steady_clock::now();
}

std::string frmVergleich::CounterCaption() const {
    return "Sätze abgeglichen: " + RecordNumberText(s_.Abgeglichen);
}

// The connection's tally may already hold losses from before this run, so the value noted at the
// start is taken off: 3 at the start and 5 now give 2. A target that is not open counts as no
// loss.
std::uint64_t frmVergleich::LostInRun() const {
    if (s_.conZiel.State() != data::kStateOpen) return 0;
    return s_.conZiel.Tally().lost - lostAtStart_;
}

// Turns a loss that was merely counted into an error. failing_ is set before the throw because
// FailRun chooses its message by it. The stored loss is thrown if there is one, so that its own
// number and description are shown; otherwise a general error stands in.
void frmVergleich::ThrowIfRecordsLost() {
    if (LostInRun() == 0) return;
    failing_ = Writing::Saving;
    if (const auto& loss = s_.conZiel.Tally().lastLoss) throw *loss;
    throw data::DataError(data::errc::kCannotOpen,
                          "Die Zieldatenbank hat Sätze nicht gespeichert / the target database "
                          "did not save records");
}

// Has two ways to fail: the commit itself throws, or it succeeds but the tally shows a group lost
// earlier. Both leave with failing_ on Saving.
void frmVergleich::CommitRun() {
    try {
        app::CommitConnections(s_);
    } catch (const data::DataError&) {
        failing_ = Writing::Saving;
        throw;
    }
    // A commit before a question, which could only be noted.
    ThrowIfRecordsLost();
}

// Brackets one record's writing between BeginRecord and ReleaseRecord, for the target and also for
// the edited import record. If write throws a DataError, the record is undone and the same error
// goes on to the caller, who needs no rollback of its own.
void frmVergleich::WriteRecord(data::Connection& c, data::Recordset& rs,
                               const std::function<void()>& write) {
    // During a run, an earlier lost group stops the work before another record is begun.
    if (running_) ThrowIfRecordsLost();
    c.BeginRecord();
    try {
        write();
    } catch (const data::DataError&) {
        // The pending edit is dropped before the rollback. Left in the recordset, it could be
        // written by a later move or requery, after the record was undone.
        if (rs.EditPending()) rs.CancelUpdate();
        c.RollbackRecord();
        throw;
    }
    try {
        c.ReleaseRecord();
    } catch (const data::DataError&) {
        // Released, but its group could not be committed.
        if (running_) failing_ = Writing::Saving;
        throw;
    }
}

// Reads the current import record, so the cursor must stand on the record meant. Names and values
// come in row order from the rows whose key switch is on; with none on, the key is empty.
KeyValues frmVergleich::ImportKey() {
    KeyValues key;
    auto& fields = s_.rsImport.GetFields();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (Row(i).fldSchalter.Value() != 1) continue;
        auto& field = fields.Item(i);
        key.emplace_back(field.Name(), field.GetValue());
    }
    return key;
}

// Reads the record's fields and may therefore throw a DataError, which FailRun catches so that its
// message still appears.
std::string frmVergleich::ImportRecordText() {
    return "Importsatz / import record " + RecordNumberText(s_.Importposition) +
           ", Schlüssel / key" + KeyText(ImportKey());
}

// Returns true if the table cannot be written, and has then already told the user, so the caller
// just has to stop. A connection that is not open gives false without a message.
bool frmVergleich::RefuseReadOnly(data::Connection& c, const std::string& german,
                                  const std::string& english) {
    if (c.State() != data::kStateOpen) return false;
    std::optional<data::DataError> refusal;
    try {
        refusal = c.WriteRefusal(TableName());
    } catch (const data::DataError& e) {
        refusal = e;  // a table that cannot be read cannot be written either
    }
    if (!refusal) return false;
    const std::string name = c.DefaultDatabase();
    const std::string number = std::to_string(refusal->Number());
    // The read-only error has a wording of its own; another refusal is shown with its number. The
    // description from the database follows in both cases.
    const bool readOnly = refusal->Number() == data::errc::kReadOnly;
    inputs_.dialogs.MsgBox(german + " " + name +
                               (readOnly ? " ist schreibgeschützt (Fehler 3027)"
                                         : " ist nicht beschreibbar (Fehler " + number + ")") +
                               " und kann nicht geändert werden!\r" + english + " " + name +
                               (readOnly ? " is read-only (error 3027)"
                                         : " cannot be written (error " + number + ")") +
                               " and cannot be changed!\r" + refusal->Description(),
                           app::kCritical, MainCaption());
    return true;
}

// Checks that a run may start, sets its state, and walks through the import with RunLoop. A
// DataError from the preparation, the loop or the final commit ends in FailRun, so outcome_ tells
// the caller how the run went.
void frmVergleich::Vergleich_Start_Click() {
    if (running_) return;
    // This call ends after the press; a run begins only in a call that finds the button active.
    if (!Vergleich_Start.Active()) {
        // The import box's change handling must see the run as started here.
        Vergleich_Start.Press();
        return;
    }
    // A report run skips this check, so a target that cannot be written can still be compared. The
    // check stands before running_ is set, which lets the early return leave nothing to undo.
    if (Berichtslauf == 0 &&
        RefuseReadOnly(s_.conZiel, "Die Zieldatenbank", "The target database")) {
        outcome_ = RunOutcome::Failed;
        return;
    }
    running_ = true;
    outcome_ = RunOutcome::Running;
    keyFinding_.reset();
    failing_ = Writing::Nothing;
    // Must be noted before the first write, since LostInRun measures from here.
    lostAtStart_ = s_.conZiel.State() == data::kStateOpen ? s_.conZiel.Tally().lost : 0;
    // The destructor runs on all ways out, also when an exception other than a DataError leaves
    // the method. Without it running_ could stay true, and later starts and cell edits would be
    // turned away at their first line. It runs after the catch block, so FailRun still sees
    // running_ as true.
    struct EndOfRun {
        frmVergleich& f;
        ~EndOfRun() {
            f.running_ = false;
            f.RunProgress.SetVisible(false);
            app::CommitSession(f.s_);
        }
    } end{*this};
    try {
        voreinstellungen();
        Autowertfelderanzahl();
        // The import may stand on another source than the whole table, for example after
        // Plausipruefung narrowed it to the duplicates of a key.
        if (s_.rsImport.Source() != "Select * from [" + TableName() + "]") Command6_Click();
        RunLoop();
        // RunLoop also returns normally after a stop, so the records reconciled up to then are
        // committed here too.
        CommitRun();
    } catch (const data::DataError& error) {
        FailRun(error);
    }
}

// Puts counters, flags and controls into their state for a run. It comes before the loop because
// an Abbruch left at 1 would stop the run at its first record.
void frmVergleich::voreinstellungen() {
    s_.Anzeige = 0;
    s_.Abgeglichen = 0;
    Abbruch = 0;
    Abweichung = 0;
    if (fldAuto.Value() == 1) Weiter = 1;
    Text1.SetLocked(true);
    cmdTransfer.SetVisible(false);
    Label4.SetVisible(true);
    Label4.SetCaption(CounterCaption());
    // The stop button is shown when there is no command line.
    Abbruchschalter.SetVisible(s_.Befehlszeile.empty());
    // The note is left out in automatic mode, where a message box would hold up the run.
    if (fldanfuegen.Value() == 1 && fldAuto.Value() == 0) {
        inputs_.dialogs.MsgBox(
            "Fehlende Sätze werden nicht übernommen, da Grundeinstellung dies nicht erlaubt\r"
            "Missing entry´s will not be transfered, because your configuration dont allowes it",
            app::kForeground, MainCaption());
    }
    fldAutomatikmodus.SetText(
        "Turbomodus aktiv! Feldinhalte werden nicht erneuert! / Turbomode activ! Content of the "
        "fields will not be refreshed!");
    fldAutomatikmodus.SetVisible(fldAuto.Value() == 1);
    inputs_.dialogs.SetMousePointer(app::kPointerHourglass);
}

// The bar moves with each call. Text lines are written only for a run with a command line and an
// output stream, and at most one per interval.
void frmVergleich::ShowProgress() {
    RunProgress.SetRange(0, s_.Importanzahl);
    RunProgress.SetValue(s_.Importposition);
    if (s_.Befehlszeile.empty() || inputs_.progress == nullptr) return;
    const auto now = Now();
    // With lines due every 5 seconds, a record 3 seconds after the last line prints nothing; one
    // after 6 seconds prints and starts a new interval. RunLoop sets the starting time, so a short
    // run may print no line at all.
    if (now - lastProgress_ < kProgressInterval) return;
    lastProgress_ = now;
    *inputs_.progress << TableName() << ": Satz " << RecordNumberText(s_.Importposition) << " von "
                      << RecordNumberText(s_.Importanzahl) << " / record "
                      << RecordNumberText(s_.Importposition) << " of "
                      << RecordNumberText(s_.Importanzahl) << std::endl;
}

// Each pass handles one import record: build the target query, requery, check the key, then
// compare or treat the record as missing. Weiter decides at the end of the pass: 1 moves on,
// another value leaves the window on this record. Abbruch is looked at after the steps that can
// set it.
void frmVergleich::RunLoop() {
    data::Recordset& rs = s_.rsImport;
    RunProgress.SetVisible(true);
    lastProgress_ = Now();
    for (;;) {
        // Eof without Bof means that the cursor has moved past the last record. An empty recordset
        // has both set, so it does not count as the end here.
        bool atEnd = rs.Eof() && !rs.Bof();
        if (atEnd) Weiter = 0;
        if (!atEnd) {
            ShowProgress();
            // Lets waiting window events run, so Abbruch may have become 1 by the next line.
            // Without this call the stop button would not be served between records.
            inputs_.dialogs.DoEvents();
            if (Abbruch == 1) return StopPath(true);
            zielsql();
            if (Abbruch == 1) return StopPath(true);
            // From here on the target is read, so an error must not be reported as a failed update
            // or append.
            failing_ = Writing::Nothing;
            ZielRequery();
            Text1.SetText("1");
            if (fldAuto.Value() == 0) {
                s_.Anzeige = 1;
                feldinhalte();
            }
            Plausipruefung();
            // The second argument hides the notice unless the target count differs from 1. With
            // two target records for a key, the red notice from Plausipruefung must stay readable.
            if (Abbruch == 1) return StopPath(true, s_.Zielanzahl == 1);
            if (s_.Zielanzahl != 0) {
                Abweichungspruefung();
            } else {
                MissingRecord();
                // Abbruch is 1 here when Neusatzpruefung found the new record different. The rows
                // are not read again in this case.
                if (Abbruch == 1) return StopPath(false);
            }
        }
        if (rs.Eof() && !rs.Bof()) return EndOfFile();
        if (Weiter != 1) return CommonEnd();
        // The position, the number shown in Text2 and the cursor must advance together, as
        // messages and key findings take the record's number from the first two.
        s_.Importposition += 1;
        Text2.SetText(NextRecordNumberText(Text2.Text()));
        rs.MoveNext();
    }
}

// Decides by the mode, in this order: a report run notes the record and writes nothing;
// fldanfuegen at 1 passes over it; automatic mode appends it unasked; otherwise the user is asked.
// The report comes first so that it cannot reach the append.
void frmVergleich::MissingRecord() {
    if (Berichtslauf == 1) {
        if (report_ != nullptr) report_->Fehlsatz(Text2.Text());
        return;
    }
    // Automatic mode asks no question and keeps this Yes.
    int answer = app::kAnswerYes;
    if (fldanfuegen.Value() == 1) {
        Weiter = 1;
        return;
    }
    if (fldAuto.Value() != 1) {
        s_.Anzeige = 1;
        feldinhalte();
        inputs_.dialogs.SetMousePointer(app::kPointerDefault);
        answer = inputs_.dialogs.MsgBox(
            "Kein passender Satz in Zieldatenbank gefunden! Soll der Satz aus der "
            "Importdatenbank angefügt werden?\r"
            "Found no corresponding entree in target-database! Would you like to make a new "
            "entree from the importdatabase?",
            app::kYesNoCancel + app::kDefaultButton2, MainCaption());
    }
    if (answer == app::kAnswerYes) {
        AppendRecord();
        if (fldAuto.Value() == 0) {
            inputs_.dialogs.MsgBox("Eintrag wurde übernommen / entree was transfered",
                                   app::kForeground, MainCaption());
        }
        Weiter = 1;
        Label4.SetCaption(CounterCaption());
        return;
    }
    inputs_.dialogs.SetMousePointer(app::kPointerDefault);
    fldAutomatikmodus.SetVisible(false);
    Abbruchschalter.SetVisible(false);
    // No goes on with the next record. Cancel sets 0, so RunLoop ends through CommonEnd with this
    // record still shown.
    Weiter = answer == app::kAnswerNo ? 1 : 0;
}

// failing_ goes back to Nothing only after success; if the write throws, it stays on Append for
// FailRun's message. The check of the new record runs after the release, so a difference stops the
// run through Abbruch but does not take the record back.
void frmVergleich::AppendRecord() {
    failing_ = Writing::Append;
    WriteRecord(s_.conZiel, s_.rsZiel, [this] { neudatensatz(); });
    failing_ = Writing::Nothing;
    Neusatzpruefung();
}

// Ends a run that was stopped by Abbruch and clears the modes, so a report or automatic run has to
// be chosen again. refresh rereads the rows; hideNotice takes the notice line away.
void frmVergleich::StopPath(bool refresh, bool hideNotice) {
    fldAuto.SetValue(0);
    Abbruchschalter.SetVisible(false);
    if (hideNotice) fldAutomatikmodus.SetVisible(false);
    Berichtslauf = 0;
    Abbruch = 0;
    inputs_.dialogs.SetMousePointer(app::kPointerDefault);
    Text1.SetLocked(false);
    if (refresh) {
        s_.Anzeige = 1;
        feldinhalte();
    }
    outcome_ = RunOutcome::Stopped;
}

void frmVergleich::EndOfFile() {
    // Only a run whose records are all saved has reached the end.
    CommitRun();
    s_.rsImport.MoveLast();
    // The loop has counted one step past the last record: after 10 of 10 records the position is
    // 11 and is put back to 10 here.
    s_.Importposition = s_.Importanzahl;
    RunProgress.SetValue(s_.Importposition);
    Abbruchschalter.SetVisible(false);
    // Runs with a command line and report runs get no box, so they do not wait for an answer.
    if (s_.Befehlszeile.empty() && Berichtslauf == 0) {
        inputs_.dialogs.MsgBox("Ende der Datei erreicht! / End of File arrived!", app::kInformation,
                               MainCaption());
    }
    CommonEnd();
    // Must follow CommonEnd, which sets the outcome to Stopped.
    outcome_ = RunOutcome::Finished;
}

// Serves both the end of the file and a halt at a record. Anzeige is set to 1 before feldinhalte
// because automatic mode has not refreshed the rows during the run.
void frmVergleich::CommonEnd() {
    inputs_.dialogs.SetMousePointer(app::kPointerDefault);
    fldAutomatikmodus.SetVisible(false);
    fldAuto.SetValue(0);
    s_.Anzeige = 1;
    feldinhalte();
    outcome_ = RunOutcome::Stopped;
}

void frmVergleich::FailRun(const data::DataError& error) {
    outcome_ = RunOutcome::Failed;
    // The failing record is rolled back already; what came before is
    // committed now, or lost with its group and not counted.
    app::CommitSession(s_);
    // Read after CommitSession, since that commit can itself lose a group, which must be taken off
    // as well.
    const std::uint64_t lost = LostInRun();
    // With 12 records reconciled and 5 lost, 7 remain. The lower bound of 0 covers a tally that
    // holds more losses than were counted as reconciled.
    s_.Abgeglichen = std::max(0.0, s_.Abgeglichen - static_cast<double>(lost));
    fldAuto.SetValue(0);
    Abbruchschalter.SetVisible(false);
    fldAutomatikmodus.SetVisible(false);
    cmdTransfer.SetVisible(false);
    Berichtslauf = 0;
    Abbruch = 0;
    inputs_.dialogs.SetMousePointer(app::kPointerDefault);
    Text1.SetLocked(false);
    Label4.SetCaption(CounterCaption());
    const char* const kStopped = "\rDer Abgleich wurde angehalten. / The comparison was stopped.";
    const char* const kNotSaved =
        "Die zuletzt abgeglichenen Sätze konnten nicht gespeichert werden! / The entrees "
        "reconciled last could not be saved!";
    std::string text;
    switch (failing_) {
        case Writing::Nothing:
            text =
                "Der Abgleich wurde wegen eines Fehlers angehalten! / The comparison was stopped "
                "by an error!";
            break;
        case Writing::Update:
        case Writing::Append:
            text =
                failing_ == Writing::Update
                    ? "Der Satz konnte nicht angepasst werden! / The entree could not be updated!"
                    : "Der Satz konnte nicht angefügt werden! / The entree could not be "
                      "appended!";
            try {
                text += "\r" + ImportRecordText();
            } catch (const data::DataError&) {
                // The message goes without the record's keys.
            }
            text += kStopped;
            break;
        case Writing::Saving:
            text = std::string(kNotSaved) + kStopped;
            break;
    }
    // Reset only after the switch, which needs the value to choose its text.
    failing_ = Writing::Nothing;
    const auto cause = [](const data::DataError& e) {
        return "Fehler # " + app::NumberWithSign(e.Number()) + " wurde ausgelöst von " +
               e.Source() + "\r" + e.Description();
    };
    text += "\r\r" + cause(error);
    // A group lost by another cause than the one reported.
    const auto& loss = s_.conZiel.State() == data::kStateOpen ? s_.conZiel.Tally().lastLoss
                                                              : std::optional<data::DataError>();
    // ThrowIfRecordsLost throws the last loss itself. In that case number and description match
    // the error already shown, and the cause is not repeated.
    if (lost > 0 && loss &&
        (loss->Number() != error.Number() || loss->Description() != error.Description())) {
        text += "\r\r" + std::string(kNotSaved) + "\r" + cause(*loss);
    }
    const std::string saved = RecordNumberText(s_.Abgeglichen);
    text += "\r\rGespeichert wurden " + saved + " Sätze dieses Abgleichs / " + saved +
            " records of this comparison were saved.";
    inputs_.dialogs.MsgBox(text, app::kCritical, MainCaption());
    // Rereading the rows uses the same databases and may fail again. That error must not leave
    // FailRun, which is already running inside the catch block of the start.
    try {
        s_.Anzeige = 1;
        feldinhalte();
    } catch (const data::DataError&) {
        // The rows keep what they showed; the error is reported above.
    }
}

// Overwrites the current target record with the import's values, field by field by position. If
// the write throws, the lines after it are skipped and failing_ stays on Update, which tells
// FailRun what went wrong.
void frmVergleich::cmdTransfer_Click() {
    s_.Anzeige = 0;
    cmdTransfer.SetVisible(false);
    failing_ = Writing::Update;
    WriteRecord(s_.conZiel, s_.rsZiel, [this] {
        auto& ziel = s_.rsZiel.GetFields();
        auto& import = s_.rsImport.GetFields();
        for (std::size_t i = 0; i < ziel.Count() && i < rows_.size(); ++i) {
            data::Field& from = import.Item(i);
            // An excluded or auto-value field keeps what the target holds. This differs from
            // neudatensatz, which writes Null into the excluded fields of a new record.
            if (Row(i).fldSchalter2.Value() != 1 && !compare::IsAutoValueField(from)) {
                ziel.Item(i).SetValue(from.GetValue());
            }
            Row(i).fldFeld.SetBackColor(colour::kWhite);
        }
        s_.rsZiel.Update();
        // Counted before its release, as an append is, so that a group lost
        // later takes it off again.
        s_.Abgeglichen += 1;
    });
    failing_ = Writing::Nothing;
    inputs_.dialogs.SetMousePointer(app::kPointerDefault);
    Label4.SetCaption(CounterCaption());
    if (fldAuto.Value() == 0) {
        inputs_.dialogs.MsgBox("Satz wurde übernommen / entree was transfered!", app::kForeground,
                               MainCaption());
    }
    if (s_.Zielanzahl > 0 && fldAuto.Value() == 0) feldinhalte();
}

// Keeps the latest finding with the record's number and key as they are at this moment. It must be
// called while the import cursor is still on the record concerned.
void frmVergleich::RecordKeyFinding(KeyFinding::Kind kind, double count) {
    keyFinding_ = KeyFinding{kind, s_.Importposition, count, ImportKey()};
}

// Checks that the key picks exactly one import record and at most one target record. Otherwise it
// records the finding, tells the user and sets Abbruch, on which RunLoop stops. A Zielanzahl of 0
// passes, as RunLoop treats that as a missing record.
void frmVergleich::Plausipruefung() {
    const std::string table = TableName();
    data::SatzzahlKey(s_, table);
    if (s_.Keyanzahl == 0) {
        RecordKeyFinding(KeyFinding::Kind::NoImportRecord, 0);
        inputs_.dialogs.MsgBox(
            Lines({"Ihre Keyfeldauswahl bedingt, das kein gültiger Satz in der Importtabelle "
                   "gefunden wurde!",
                   "Die Ursache könnte sein, dass alle Keyfeldinhalte eines Satzes aus einem "
                   "leeren Feld bestehen!",
                   "",
                   "The selection of your Keyfields found only empty fields in the import "
                   "Database,",
                   "they can´t be compared!", "", "Programm wird beendet/ Programm stop!"}),
            app::kCritical, MainCaption());
        Abbruch = 1;
        return;
    }
    if (s_.Keyanzahl > 1) {
        // Taken before the import side is narrowed to the duplicates.
        RecordKeyFinding(KeyFinding::Kind::SeveralImportRecords, s_.Keyanzahl);
        inputs_.dialogs.MsgBox(
            Lines({"Es sind nach Ihrer Keyfeldauswahl mehrere, gleichlautende Sätze",
                   "in der Importdatenbank gegeben!", "",
                   "Dies kann auch die Ursache haben, dass bei einem Satz eines der Keyfelder",
                   "einen leeren Inhalt hat, was zu einer uneindeutigen Keyfeldvorgabe im Bezug",
                   "auf die restlichen Sätze führen würde!", "",
                   "Sie können sich diese Sätze über die Navigation der Importdatenbank",
                   "jetzt ansehen!", "", "Your selection over the Keyfields found more,",
                   "than one identical entry in the importdatabase! Maybe one of the Keyfields "
                   "is empty"}),
            app::kCritical, MainCaption());
        Abbruch = 1;
        // The import is reopened with the query of this key, so navigation shows just the
        // duplicates. The position, its text and the record count must then be set anew, because
        // they belonged to the whole table.
        data::Recordset& rs = s_.rsImport;
        if (rs.State() == data::kStateOpen) rs.Close();
        rs.SetSource(Zielabfrage);
        rs.Open();
        rs.Requery(-1);
        s_.Importposition = 1;
        Text2.SetText("1");
        data::SatzzahlImport(s_, table);
        return;
    }
    // The target is counted only once the import key is known to be unique; the returns above
    // leave Zielanzahl as it was.
    data::SatzzahlZiel(s_, table);
    if (s_.Zielanzahl > 1) {
        RecordKeyFinding(KeyFinding::Kind::SeveralTargetRecords, s_.Zielanzahl);
        Abbruch = 1;
        fldAutomatikmodus.SetBackColor(colour::kRed);
        fldAutomatikmodus.SetText(
            "Anzeige doppelter Sätze über Navigationsschalter der Zieldatenbank/ use the "
            "Navigation-Buttons of the target Database to see double entrees!");
        fldAutomatikmodus.SetVisible(true);
        inputs_.dialogs.MsgBox(
            Lines({"Es sind nach Ihrer Keyfeldauswahl mehrere, gleichlautende Sätze",
                   "in der Zieldatenbank gegeben!", "",
                   "Beachten Sie dabei, dass das bestimmte Sonderzeichen nicht eindeutig",
                   "in der SQL-Logik unterschieden werden können (diese müssen für ",
                   "die Abfrage durch Platzhalter ersetzt werden) und führen evtl.",
                   "zu diesem Zustand!", "", "Your selection over the Keyfields found more,",
                   "than one identical entry in the Targetdatabase!"}),
            app::kCritical, MainCaption());
    }
}

}  // namespace feldwerk::forms
