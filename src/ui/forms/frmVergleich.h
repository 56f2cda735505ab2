// The comparison window: one row of controls per field of the chosen table,
// the current import record beside the target records that match its key,
// the red marks of differing fields, navigation through both tables, row
// scrolling and the switches of a run.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "compare/KeyQuery.h"
#include "compare/VergleichLayout.h"
#include "data/ado/Session.h"
#include "data/values/DataError.h"
#include "report/ReportSink.h"
#include "ui/forms/CheckBox.h"
#include "ui/forms/ClickableControl.h"
#include "ui/forms/Colour.h"
#include "ui/forms/FieldRow.h"
#include "ui/forms/Form.h"
#include "ui/forms/KeyText.h"
#include "ui/forms/Label.h"
#include "ui/forms/Navigation.h"
#include "ui/forms/ProgressBar.h"
#include "ui/forms/ScrollBar.h"
#include "ui/forms/TextBox.h"

namespace feldwerk::forms {

// What the window needs from the rest of the program. The references are not
// owned and must outlive the window.
struct VergleichInputs {
    data::Session& session;
    const app::AppContext& context;
    app::Dialogs& dialogs;
    // The table name, the title of every message, the table window shown
    // again on unload, the report window and the help.
    Navigation& navigation;
    int screenWidth = 15360;  // twips
    int screenHeight = 11520;
    // Where a batch run writes its progress lines; null writes none.
    std::ostream* progress = &std::cerr;
    // The clock of the progress lines; empty means the steady clock.
    std::function<std::chrono::steady_clock::time_point()> clock = {};
};

// How the last comparison run ended. Finished: it reached the end of the
// import table. Stopped: it ended early by the stop button, an answer, a key
// finding or a failed check of an appended record. Failed: it did not start
// (read-only target), or a data error or a failed commit stopped it; the
// failing record is rolled back, and the reconciled-record counter counts
// only the records that were committed.
enum class RunOutcome { NotRun, Running, Finished, Stopped, Failed };

// What the key check stopped a run at: the finding, the import record and
// the key values it was found with, so that a batch run can name them.
struct KeyFinding {
    enum class Kind {
        NoImportRecord,        // the key finds not even the record itself
        SeveralImportRecords,  // the key is not unique in the import table
        SeveralTargetRecords,  // the key is not unique in the target table
    };
    Kind kind = Kind::NoImportRecord;
    double importRecord = 0;  // 1-based number of the record in the import table
    double count = 0;         // records the key found on that side
    // The key fields in column order with the import record's values.
    KeyValues key;
};

class frmVergleich : public Form {
  public:
    explicit frmVergleich(VergleichInputs inputs);

    // Form_Load, once. Expects rsZiel and rsImport open on the chosen table.
    // Throws ProgramExit(kExitFatal) after its message when the field counts
    // or types differ or the import table is empty; DataError from the data layer.
    void Load();
    // Loads when needed, shows the window and activates it.
    void Show();
    // Form_Activate: both tables back on record 1. The view calls it when the
    // user returns to this window from another window of the program.
    void Activate();
    // Form_Unload: closes the three record sets and shows the table window.
    void Unload();
    // Form_Resize: the window's inner size in twips. Lays the window out
    // again for it (frame, columns, rows, LargeChange); before the load, the
    // size the load lays out for instead of the screen.
    void Form_Resize(int width, int height);

    // The message of a data-layer error that reached a handler of this
    // window: number, source and description, OK only, title "Fehler".
    void ReportDataError(const data::DataError& error);

    int BackColor() const noexcept { return backColor_; }
    std::size_t RowCount() const noexcept { return rows_.size(); }
    FieldRow& Row(std::size_t i) { return *rows_.at(i); }

    // Key match query, display, difference check.
    void zielsql();
    // Loads Zielabfrage into rsZiel (call only when zielsql left Abbruch 0).
    void ZielRequery();
    void feldinhalte();
    void Abweichungspruefung();
    void Autowertfelderanzahl();

    // The batch and settings menus (frmVergleichMenus.cpp): batchanfuegen
    // appends this comparison's rule to Batch.cfg, batchneu writes the file
    // anew with it; each asks first and writes nothing on No or without a key
    // field. batchmeldungan and batchstill switch the final message of a batch
    // run on and off; fehlendeaus lets missing records be appended (the
    // "not appended" switch off), fehlendeein keeps them out.
    void batchanfuegen_Click();
    void batchneu_Click();
    void batchmeldungan_Click();
    void batchstill_Click();
    void fehlendeaus_Click();
    void fehlendeein_Click();
    // The report run over the whole import table (frmVergleichBericht.cpp):
    // writes berichtstext.txt and then shows the report window, unless the
    // run stopped. Throws what the run lets through.
    void abweichungen_Click();
    // Report mode for as long as it lives: Berichtslauf is 1, and the
    // difference check and the run write their findings to sink (not owned)
    // instead of marking, asking, updating or appending. When it goes, the
    // window is out of report mode and writes to the sink no more. The report
    // run works in one.
    class ReportMode {
      public:
        ReportMode(frmVergleich& form, report::ReportSink& sink);
        ~ReportMode();
        ReportMode(const ReportMode&) = delete;
        ReportMode& operator=(const ReportMode&) = delete;

      private:
        frmVergleich& form_;
    };

    // Navigation.
    void Text1_Change();
    void Text2_Change();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();

    // Scrolling and switches.
    void VScroll1_Change();
    void fldSchalter_Click(std::size_t i);
    void fldSchalter2_Click(std::size_t i);
    void Abbruchschalter_Click();
    void hilfeaufrufen_Click();

    // The run, the update and the key check (frmVergleichRun.cpp). The run
    // returns when it has ended; it catches the data layer's errors itself
    // (see RunOutcome) and lets only ProgramExit through. A call while a run
    // is going does nothing. Called directly, it presses Vergleich_Start, so
    // the run always counts as started by that button.
    void Vergleich_Start_Click();
    void voreinstellungen();
    // Copies the import record into the current target record in one
    // savepoint (WriteRecord); on a data error the record is rolled back and
    // the error rethrown.
    void cmdTransfer_Click();
    void Plausipruefung();
    // The insertion of a missing record (frmVergleichNeusatz.cpp). neudatensatz
    // throws DataError when the record cannot be written or is not found
    // again by the key after its INSERT; the caller rolls the record back.
    void neudatensatz();
    void Neusatzpruefung();
    RunOutcome LastRunOutcome() const noexcept { return outcome_; }
    // The key check's finding that stopped the last run; empty when none did.
    const std::optional<KeyFinding>& LastKeyFinding() const noexcept { return keyFinding_; }

    // Editing import values (frmVergleichEdit.cpp). KeyPress moves the focus
    // on Enter (character 13) through FocusCell, or, without a view, runs the
    // focus loss itself. LostFocus handles its own errors; it never throws
    // DataError, and does nothing while a run is going.
    void fldFeld2_KeyPress(std::size_t i, int key);
    void fldFeld2_LostFocus(std::size_t i);
    // Set by a view: gives cell i of the import column the focus (the view
    // then reports the focus loss of the cell that had it).
    std::function<void(std::size_t)> FocusCell;
    // Set by a view: runs just before the field rows are destroyed (each load
    // builds them anew), so that it lets go of everything it holds of them.
    std::function<void()> RowsDiscarded;
    // Set by a view: the width in twips a field name needs in the name
    // column; empty keeps the column at its share of the frame.
    std::function<int(std::string_view)> NameWidth;

    // Controls outside the rows.
    Frame Frame1{"Frame1"};
    ScrollBar VScroll1{"VScroll1"};
    Label LabelScrollmodus{"LabelScrollmodus"};
    TextBox fldAutomatikmodus{"fldAutomatikmodus"};
    Label Label2_1{"Label2(1)"};
    Label Label2_2{"Label2(2)"};
    TextBox Text1{"Text1"};
    TextBox Text2{"Text2"};
    CommandButton Command1{"Command1"};
    CommandButton Command2{"Command2"};
    CommandButton Command3{"Command3"};
    CommandButton Command4{"Command4"};
    CommandButton Command5{"Command5"};
    CommandButton Command6{"Command6"};
    TextBox fldZieldatenbank{"fldZieldatenbank"};
    TextBox fldImportdatenbank{"fldImportdatenbank"};
    CommandButton Vergleich_Start{"Vergleich_Start"};
    CommandButton Abbruchschalter{"Abbruchschalter"};
    CommandButton cmdTransfer{"cmdTransfer"};
    CheckBox fldAuto{"fldAuto"};
    Label Label1{"Label1"};
    CheckBox fldanfuegen{"fldanfuegen"};
    ProgressBar RunProgress{"RunProgress"};  // record n of Importanzahl while a run goes on
    Label Label3{"Label3"};
    Label Label4{"Label4"};

    // Menus: the top-level items do nothing.
    MenuItem bericht{"bericht"};
    MenuItem abweichungen{"abweichungen"};
    MenuItem globaleinstellungen{"globaleinstellungen"};
    MenuItem fehlendeaus{"fehlendeaus"};
    MenuItem fehlendeein{"fehlendeein"};
    MenuItem batchmeldungan{"batchmeldungan"};
    MenuItem batchstill{"batchstill"};
    MenuItem Batchdatei{"Batchdatei"};
    MenuItem batchanfuegen{"batchanfuegen"};
    MenuItem batchneu{"batchneu"};
    MenuItem hilfe{"hilfe"};
    MenuItem hilfeaufrufen{"hilfeaufrufen"};

    // Form-level state.
    std::int32_t Feldanzahl = 0;
    std::int32_t BreiteBez = 0;
    std::int32_t BreiteFeld = 0;
    std::int32_t BreiteFeld2 = 0;
    std::int16_t Abbruch = 0;
    std::int32_t Zielfelder = 0;  // field counts kept by the count check
    std::int32_t Importfelder = 0;
    std::string Zielabfrage;
    std::string Neusatzsql;
    std::int16_t Berichtslauf = 0;
    std::int16_t Weiter = 0;
    std::int32_t Abweichung = 0;
    std::filesystem::path helpFile;  // of CommonDialog1
    compare::VergleichLayout layout;
    compare::VergleichDesign design;

    std::string TableName() const { return inputs_.navigation.TableName(); }
    std::string MainCaption() const { return inputs_.navigation.MainCaption(); }

  private:
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    [[noreturn]] void Fatal(const std::string& german, const std::string& english);
    void DiscardRows();
    void ApplyLayout();
    // Moves every control to the current layout; texts stay.
    void PlaceControls();
    void PlaceRow(FieldRow& row);
    void CreateRow(int i);
    void FillRow(int i);
    void Presets();
    void StepNumberBox(TextBox& box, double by);
    void WhiteTargetCells();
    bool IsAutoValueField(std::size_t i);

    // The run's own steps (frmVergleichRun.cpp).
    void RunLoop();
    // True, after a message naming the database, the number and the cause,
    // when c cannot write the compared table now (Connection::WriteRefusal).
    bool RefuseReadOnly(data::Connection& c, const std::string& german, const std::string& english);
    void StopPath(bool refresh, bool hideNotice = true);
    void EndOfFile();
    void CommonEnd();
    void FailRun(const data::DataError& error);
    void MissingRecord();
    void AppendRecord();
    void ShowProgress();
    // Runs write as one record of c: in a savepoint of its own, rolled back
    // (with the pending edit of rs) when write throws DataError, which is
    // rethrown; released otherwise. During a run, a commit that has lost
    // records of the run since the last record is thrown before anything is
    // written.
    void WriteRecord(data::Connection& c, data::Recordset& rs, const std::function<void()>& write);
    // Commits both connections; throws a failed commit, or the commit that
    // lost records of this run where nobody could report it.
    void CommitRun();
    void ThrowIfRecordsLost();
    // Records of this run the target lost with a group whose commit failed.
    std::uint64_t LostInRun() const;
    // The key fields switched on, with the current import record's values.
    KeyValues ImportKey();
    // "Importsatz / import record n, Schlüssel / key [name] = value, ..."
    std::string ImportRecordText();
    std::chrono::steady_clock::time_point Now() const;
    std::string CounterCaption() const;
    // The import cell edits (frmVergleichEdit.cpp).
    void LostFocusChecked(std::size_t& saveField);
    void EditError(const data::DataError& error, std::size_t saveField);
    void JumpToFirstImport();

    VergleichInputs inputs_;
    data::Session& s_;
    report::ReportSink* report_ = nullptr;  // the findings while a ReportMode lives
    std::vector<std::unique_ptr<FieldRow>> rows_;
    int windowWidth_;  // twips the layout is for
    int windowHeight_;
    int longestName_ = 0;
    int backColor_ = colour::kLightCyan;
    RunOutcome outcome_ = RunOutcome::NotRun;
    std::optional<KeyFinding> keyFinding_;
    void RecordKeyFinding(KeyFinding::Kind kind, double count);
    bool running_ = false;
    bool editing_ = false;  // a focus loss is being handled
    // What the run is writing, for its error message.
    enum class Writing { Nothing, Update, Append, Saving };
    Writing failing_ = Writing::Nothing;
    std::uint64_t lostAtStart_ = 0;  // the target's lost records when the run started
    std::chrono::steady_clock::time_point lastProgress_{};
    // zielsql's working storage, kept for its capacity: the key fields of the
    // record (empty between calls) and the text of the next query.
    std::vector<compare::KeyView> keyViews_;
    std::string queryBuffer_;
};

}  // namespace feldwerk::forms
