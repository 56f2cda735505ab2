// The comparison run, the update of a target record and the key check.
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/Fehlermeldungen.h"
#include "app/MessageStyle.h"
#include "data/FieldInfo.h"
#include "data/SatzzahlTabellen.h"
#include "data/ValueText.h"
#include "ui/forms/RecordNumber.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {
namespace {

constexpr long kAutoNumber = 16;
constexpr auto kProgressInterval = std::chrono::seconds(5);

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\r';
        text += lines[i];
    }
    return text;
}

bool IsImportAutoValue(data::Field& f) {
    return f.Type() == data::adtype::kGuid || f.Attributes() == kAutoNumber;
}

}  // namespace

std::chrono::steady_clock::time_point frmVergleich::Now() const {
    return inputs_.clock ? inputs_.clock() : std::chrono::steady_clock::now();
}

std::string frmVergleich::CounterCaption() const {
    return "Sätze abgeglichen: " + RecordNumberText(s_.Abgeglichen);
}

void frmVergleich::CommitBoth() noexcept {
    for (data::Connection* c : {&s_.conZiel, &s_.conImport}) {
        try {
            if (c->State() == data::kStateOpen) c->Commit();
        } catch (const data::DataError&) {
            // The next write reports a commit that failed.
        }
    }
}

bool frmVergleich::RefuseReadOnly(data::Connection& c, const std::string& german,
                                  const std::string& english) {
    if (c.State() != data::kStateOpen || !c.ReadOnly()) return false;
    const std::string name = c.DefaultDatabase();
    inputs_.dialogs.MsgBox(german + " " + name +
                               " ist schreibgeschützt (Fehler 3027) und kann nicht geändert "
                               "werden!\r" +
                               english + " " + name +
                               " is read-only (error 3027) and cannot be changed!",
                           app::kCritical, MainCaption());
    return true;
}

void frmVergleich::Vergleich_Start_Click() {
    if (running_) return;
    if (!Vergleich_Start.Active()) {
        // The import box's change handling must see the run as started here.
        Vergleich_Start.Press();
        return;
    }
    if (Berichtslauf == 0 &&
        RefuseReadOnly(s_.conZiel, "Die Zieldatenbank", "The target database")) {
        outcome_ = RunOutcome::Failed;
        return;
    }
    running_ = true;
    outcome_ = RunOutcome::Running;
    keyFinding_.reset();
    struct EndOfRun {
        frmVergleich& f;
        ~EndOfRun() {
            f.running_ = false;
            f.RunProgress.SetVisible(false);
            f.CommitBoth();
        }
    } end{*this};
    try {
        voreinstellungen();
        Autowertfelderanzahl();
        if (s_.rsImport.Source() != "Select * from [" + TableName() + "]") Command6_Click();
        RunLoop();
    } catch (const data::DataError& error) {
        FailRun(error);
    }
}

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
    Abbruchschalter.SetVisible(s_.Befehlszeile.empty());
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

void frmVergleich::ShowProgress() {
    RunProgress.SetRange(0, s_.Importanzahl);
    RunProgress.SetValue(s_.Importposition);
    if (s_.Befehlszeile.empty() || inputs_.progress == nullptr) return;
    const auto now = Now();
    if (now - lastProgress_ < kProgressInterval) return;
    lastProgress_ = now;
    *inputs_.progress << TableName() << ": Satz " << RecordNumberText(s_.Importposition) << " von "
                      << RecordNumberText(s_.Importanzahl) << " / record "
                      << RecordNumberText(s_.Importposition) << " of "
                      << RecordNumberText(s_.Importanzahl) << std::endl;
}

void frmVergleich::RunLoop() {
    data::Recordset& rs = s_.rsImport;
    RunProgress.SetVisible(true);
    lastProgress_ = Now();
    for (;;) {
        bool atEnd = rs.Eof() && !rs.Bof();
        if (atEnd) Weiter = 0;
        if (!atEnd) {
            ShowProgress();
            inputs_.dialogs.DoEvents();
            if (Abbruch == 1) return StopPath(true);
            zielsql();
            if (Abbruch == 1) return StopPath(true);
            failing_.clear();
            ZielRequery();
            Text1.SetText("1");
            if (fldAuto.Value() == 0) {
                s_.Anzeige = 1;
                feldinhalte();
            }
            Plausipruefung();
            if (Abbruch == 1) return StopPath(true, s_.Zielanzahl == 1);
            if (s_.Zielanzahl != 0) {
                Abweichungspruefung();
            } else {
                MissingRecord();
                if (Abbruch == 1) return StopPath(false);
            }
        }
        if (rs.Eof() && !rs.Bof()) return EndOfFile();
        if (Weiter != 1) return CommonEnd();
        s_.Importposition += 1;
        Text2.SetText(NextRecordNumberText(Text2.Text()));
        rs.MoveNext();
    }
}

void frmVergleich::MissingRecord() {
    if (Berichtslauf == 1) {
        if (inputs_.report != nullptr) inputs_.report->Fehlsatz(Text2.Text());
        return;
    }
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
    Weiter = answer == app::kAnswerNo ? 1 : 0;
}

void frmVergleich::AppendRecord() {
    failing_ = "Der Satz konnte nicht angefügt werden! / The entree could not be appended!";
    s_.conZiel.BeginRecord();
    try {
        neudatensatz();
    } catch (const data::DataError&) {
        if (s_.rsZiel.EditPending()) s_.rsZiel.CancelUpdate();
        s_.conZiel.RollbackRecord();
        throw;
    }
    s_.conZiel.ReleaseRecord();
    failing_.clear();
    Neusatzpruefung();
}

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
    s_.rsImport.MoveLast();
    s_.Importposition = s_.Importanzahl;
    RunProgress.SetValue(s_.Importposition);
    Abbruchschalter.SetVisible(false);
    if (s_.Befehlszeile.empty() && Berichtslauf == 0) {
        inputs_.dialogs.MsgBox("Ende der Datei erreicht! / End of File arrived!", app::kInformation,
                               MainCaption());
    }
    CommonEnd();
    outcome_ = RunOutcome::Finished;
}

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
    // The failing record is rolled back already; what came before stays.
    CommitBoth();
    fldAuto.SetValue(0);
    Abbruchschalter.SetVisible(false);
    fldAutomatikmodus.SetVisible(false);
    cmdTransfer.SetVisible(false);
    Berichtslauf = 0;
    Abbruch = 0;
    inputs_.dialogs.SetMousePointer(app::kPointerDefault);
    Text1.SetLocked(false);
    Label4.SetCaption(CounterCaption());
    const std::string what =
        failing_.empty()
            ? "Der Abgleich wurde wegen eines Fehlers angehalten! / The comparison was stopped "
              "by an error!"
            : failing_ + "\rDer Abgleich wurde angehalten. / The comparison was stopped.";
    failing_.clear();
    inputs_.dialogs.MsgBox(what + "\r\rFehler # " + app::NumberWithSign(error.Number()) +
                               " wurde ausgelöst von " + error.Source() + "\r" +
                               error.Description(),
                           app::kCritical, MainCaption());
    try {
        s_.Anzeige = 1;
        feldinhalte();
    } catch (const data::DataError&) {
        // The rows keep what they showed; the error is reported above.
    }
}

void frmVergleich::cmdTransfer_Click() {
    s_.Anzeige = 0;
    cmdTransfer.SetVisible(false);
    auto& ziel = s_.rsZiel.GetFields();
    auto& import = s_.rsImport.GetFields();
    failing_ = "Der Satz konnte nicht angepasst werden! / The entree could not be updated!";
    s_.conZiel.BeginRecord();
    try {
        for (std::size_t i = 0; i < ziel.Count() && i < rows_.size(); ++i) {
            if (Row(i).fldSchalter2.Value() != 1 && !IsImportAutoValue(import.Item(i))) {
                ziel.Item(i).SetValue(import.Item(i).GetValue());
            }
            Row(i).fldFeld.SetBackColor(colour::kWhite);
        }
        s_.rsZiel.Update();
    } catch (const data::DataError&) {
        if (s_.rsZiel.EditPending()) s_.rsZiel.CancelUpdate();
        s_.conZiel.RollbackRecord();
        throw;
    }
    s_.conZiel.ReleaseRecord();
    failing_.clear();
    inputs_.dialogs.SetMousePointer(app::kPointerDefault);
    s_.Abgeglichen += 1;
    Label4.SetCaption(CounterCaption());
    if (fldAuto.Value() == 0) {
        inputs_.dialogs.MsgBox("Satz wurde übernommen / entree was transfered!", app::kForeground,
                               MainCaption());
    }
    if (s_.Zielanzahl > 0 && fldAuto.Value() == 0) feldinhalte();
}

void frmVergleich::RecordKeyFinding(KeyFinding::Kind kind, double count) {
    KeyFinding finding{kind, s_.Importposition, count, {}};
    auto& fields = s_.rsImport.GetFields();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (Row(i).fldSchalter.Value() != 1) continue;
        auto& field = fields.Item(i);
        finding.key.emplace_back(field.Name(), field.GetValue());
    }
    keyFinding_ = std::move(finding);
}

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
