// The comparison window: one row of controls per field of the chosen table,
// the current import record beside the target records that match its key,
// the red marks of differing fields, navigation through both tables, row
// scrolling and the switches of a run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "compare/VergleichLayout.h"
#include "data/DataError.h"
#include "data/Session.h"
#include "report/ReportSink.h"
#include "ui/forms/CheckBox.h"
#include "ui/forms/ClickableControl.h"
#include "ui/forms/FieldRow.h"
#include "ui/forms/Form.h"
#include "ui/forms/Label.h"
#include "ui/forms/ScrollBar.h"
#include "ui/forms/TextBox.h"

namespace feldwerk::forms {

namespace colour {
inline constexpr int kLightCyan = 0x80FFFF;
inline constexpr int kWhite = 0xFFFFFF;
inline constexpr int kSilver = 0xC0C0C0;
inline constexpr int kLightGreen = 0xC0FFC0;
inline constexpr int kRed = 0xFF0000;
inline constexpr int kGreen = 0x00FF00;
inline constexpr int kOrange = 0xFF8000;
inline constexpr int kYellow = 0xFFFF00;
}  // namespace colour

// What the window needs from the rest of the program. The references are not
// owned and must outlive the window.
struct VergleichInputs {
    data::Session& session;
    const app::AppContext& context;
    app::Dialogs& dialogs;
    std::function<std::string()> tableName;    // the table chosen in the table window
    std::function<std::string()> mainCaption;  // the title of every message
    std::function<void()> showTables;          // shows the table window again on unload
    int screenWidth = 15360;                   // twips
    int screenHeight = 11520;
    report::ReportSink* report = nullptr;  // the lines of a report run; may be null
    // Opens the help file; may be empty. Its failures are ignored.
    std::function<void(const std::filesystem::path&)> openHelp;
    // Shows the report window modal and returns when it is closed; may be empty.
    std::function<void()> showReport;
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

    // The batch and settings menus (frmVergleichMenus.cpp): batchneu appends
    // this comparison's rule to Batch.cfg, batchganzneu writes the file anew
    // with it; each asks first and writes nothing on No or without a key field.
    void batchneu_Click();
    void batchganzneu_Click();
    void batchMitMeldung_Click();
    void batchOhneMeldung_Click();
    void anfuegenEin_Click();
    void anfuegenAus_Click();
    // The report run over the whole import table (frmVergleichBericht.cpp):
    // writes berichtstext.txt and then shows the report window, unless the
    // run stopped. Throws what the run lets through.
    void abweichungen_Click();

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

    // The run, the update, the key check and the insertion (frmVergleichRun.cpp).
    void Vergleich_Start_Click();
    void cmdTransfer_Click();
    void Plausipruefung();
    void neudatensatz();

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
    Label Label3{"Label3"};
    Label Label4{"Label4"};

    // Menus: the top-level items do nothing.
    MenuItem bericht{"bericht"};
    MenuItem abweichungen{"abweichungen"};
    MenuItem einstellungen{"einstellungen"};
    MenuItem anfuegenEin{"anfuegenein"};
    MenuItem anfuegenAus{"anfuegenaus"};
    MenuItem batchMitMeldung{"batchmitmeldung"};
    MenuItem batchOhneMeldung{"batchohnemeldung"};
    MenuItem batchdatei{"batchdatei"};
    MenuItem batchneu{"batchneu"};
    MenuItem batchganzneu{"batchganzneu"};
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

    std::string TableName() const { return inputs_.tableName ? inputs_.tableName() : ""; }
    std::string MainCaption() const { return inputs_.mainCaption ? inputs_.mainCaption() : ""; }

  private:
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    [[noreturn]] void Fatal(const std::string& german, const std::string& english);
    void ReadFehlsatz();
    void ApplyLayout();
    void CreateRow(int i);
    void FillRow(int i);
    void Presets();
    void StepNumberBox(TextBox& box, double by);
    void WhiteTargetCells();
    bool IsAutoValueField(std::size_t i);

    VergleichInputs inputs_;
    data::Session& s_;
    std::vector<std::unique_ptr<FieldRow>> rows_;
    int backColor_ = colour::kLightCyan;
};

}  // namespace feldwerk::forms
