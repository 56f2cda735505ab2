/*
 * Sets up the comparison window for the chosen table and keeps its controls in place. Load checks
 * that both record sets fit together, builds one FieldRow per field and sets each row's switches
 * by field type; Show then activates the window. Fields are paired by position, so index i means
 * the same column in rsZiel, rsImport and rows_. PlaceControls computes the shared layout, which
 * the row methods read, so it has to run before rows are created or moved. Unloading closes the
 * record sets and returns to the table window, but the rows stay until the next load replaces
 * them.
 */
#include "ui/forms/frmVergleich.h"

#include <algorithm>

#include "ui/forms/ControlGeometry.h"

#include "app/MessageStyle.h"
#include "app/ProgramExit.h"
#include "app/ProgramFolder.h"
#include "batch/SettingFiles.h"
#include "compare/CellWidth.h"
#include "compare/FieldClass.h"
#include "data/ado/SatzzahlTabellen.h"
#include "data/values/FieldInfo.h"
#include "data/values/ValueText.h"

namespace feldwerk::forms {
namespace {

void Place(Control& c, const compare::Rect& r) {
    c.Move(r.left, r.top, r.width, r.height);
}

}  // namespace

// The later initialisers read inputs_ because the parameter has already been moved from. This
// depends on inputs_ being declared before s_ and the window sizes in the class.
frmVergleich::frmVergleich(VergleichInputs inputs)
    : inputs_(std::move(inputs)),
      s_(inputs_.session),
      windowWidth_(inputs_.screenWidth),
      windowHeight_(inputs_.screenHeight) {
    Frame1.SetCaption("Vergleich Datenbank / Compare Database");
    LabelScrollmodus.SetCaption("Scrollmodus aktiv / Scrolling is aktiv");
    LabelScrollmodus.SetVisible(false);
    fldAutomatikmodus.SetText(
        "Turbomodus aktiv! Feldinhalte werden nicht erneuert! / Turbomode activ! Content of the "
        "fields will not be refreshed!");
    fldAutomatikmodus.SetVisible(false);
    Label2_1.SetCaption("Zieldatenbank / Targetdatabase");
    Label2_2.SetCaption("Importdatenbank / Importdatabase");
    Command1.SetCaption("<");
    Command2.SetCaption(">");
    Command3.SetCaption("<");
    Command4.SetCaption(">");
    Command1.SetToolTipText("vorheriger Satz Zieldatenbank");
    Command2.SetToolTipText("nächster Satz Zieldatenbank");
    Command3.SetToolTipText("vorheriger Satz Importdatenbank");
    Command4.SetToolTipText("nächster Satz Importdatenbank");
    Vergleich_Start.SetCaption("&Start Vergleich / Compare");
    Abbruchschalter.SetCaption("&Abbruch/Stop");
    Abbruchschalter.SetVisible(false);
    cmdTransfer.SetCaption("Satz &anpassen / Update ");
    fldAuto.SetToolTipText("gleicht automatisch ab (ohne Rückfragen)");
    Label1.SetCaption("Automatisch abgleichen");
    fldanfuegen.SetToolTipText("fügt fehlende Sätze der Zieltabelle nicht an");
    Label3.SetCaption("Fehlsätze nicht anfügen");
    Label4.SetCaption("Sätze abgeglichen:");
    Label4.SetVisible(false);
    RunProgress.SetVisible(false);

    bericht.SetCaption("&Bericht Abweichungen");
    abweichungen.SetCaption("&Abweichungen in Datenbank");
    globaleinstellungen.SetCaption("&Einstellungen");
    fehlendeaus.SetCaption("&fehlende Sätze anfügen immer einschalten");
    fehlendeein.SetCaption("f&ehlende Sätze anfügen immer ausschalten");
    batchmeldungan.SetCaption("&Batchlauf immer mit Abschlußmeldung");
    batchstill.SetCaption("&Batch&lauf immer ohne Abschlußmeldung");
    Batchdatei.SetCaption("&Batchdatei");
    batchanfuegen.SetCaption("&anfügen einer neuen Regel an batch.cfg");
    batchneu.SetCaption("&batch.cfg ganz neu schreiben");
    hilfe.SetCaption("&Hilfe");
    hilfeaufrufen.SetCaption("&Aufrufen");

    fldAuto.SetBackColor(colour::kLightCyan);
    fldanfuegen.SetBackColor(colour::kLightCyan);
    // The system's highlight-text colour.
    Label1.SetBackColor(colour::kWhite);
    Label3.SetBackColor(colour::kWhite);
    Label4.SetBackColor(colour::kWhite);
    Frame1.SetBackColor(colour::kLightGreen);
    Label2_1.SetBackColor(colour::kRed);
    Label2_2.SetBackColor(colour::kGreen);
    LabelScrollmodus.SetBackColor(colour::kOrange);

    // The handlers capture this, so the window has to stay at its address for as long as its
    // controls can raise events.
    Text1.Change = [this] { Text1_Change(); };
    Text2.Change = [this] { Text2_Change(); };
    Command1.Click = [this] { Command1_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    Command3.Click = [this] { Command3_Click(); };
    Command4.Click = [this] { Command4_Click(); };
    Command5.Click = [this] { Command5_Click(); };
    Command6.Click = [this] { Command6_Click(); };
    VScroll1.Change = [this] { VScroll1_Change(); };
    Abbruchschalter.Click = [this] { Abbruchschalter_Click(); };
    hilfeaufrufen.Click = [this] { hilfeaufrufen_Click(); };
    Vergleich_Start.Click = [this] { Vergleich_Start_Click(); };
    cmdTransfer.Click = [this] { cmdTransfer_Click(); };
    abweichungen.Click = [this] { abweichungen_Click(); };
    batchanfuegen.Click = [this] { batchanfuegen_Click(); };
    batchneu.Click = [this] { batchneu_Click(); };
    batchmeldungan.Click = [this] { batchmeldungan_Click(); };
    batchstill.Click = [this] { batchstill_Click(); };
    fehlendeaus.Click = [this] { fehlendeaus_Click(); };
    fehlendeein.Click = [this] { fehlendeein_Click(); };
}

// Views are notified only after Form_Load, since before that the rows they would draw do not exist
// or belong to the previous table.
void frmVergleich::Load() {
    if (Loaded()) return;
    SetLoaded(true);
    Form_Load();
    Notify();  // the rows exist now
}

// Activation runs on every call, not just the first, so showing a window that is already loaded
// also recounts the target and resets both number boxes.
void frmVergleich::Show() {
    Load();
    SetVisible(true);
    Form_Activate();
}

void frmVergleich::Activate() {
    Form_Activate();
}

void frmVergleich::Unload() {
    if (!Loaded()) return;
    Form_Unload();
}

// An unchanged size is ignored. Before the load only the size is stored, and Form_Load then lays
// out for it. Afterwards controls and rows are moved in place, so texts, switches and the scroll
// position survive.
void frmVergleich::Form_Resize(int width, int height) {
    if (width == windowWidth_ && height == windowHeight_) return;
    windowWidth_ = width;
    windowHeight_ = height;
    if (!Loaded()) return;
    PlaceControls();
    for (auto& row : rows_) PlaceRow(*row);
    VScroll1.SetLargeChange(layout.largeChange);
}

void frmVergleich::ReportDataError(const data::DataError& error) {
    inputs_.dialogs.MsgBox("Fehler # " + std::to_string(error.Number()) + " wurde ausgelöst von " +
                               error.Source() + "\r" + error.Description(),
                           app::kOkOnly, "Fehler");
}

// The text shows German and English on two lines. The exception unwinds out of the load, so
// callers need no return after it.
void frmVergleich::Fatal(const std::string& german, const std::string& english) {
    inputs_.dialogs.MsgBox(german + "\r" + english, app::kForeground, MainCaption());
    throw app::ProgramExit(app::kExitFatal);
}

// The order matters: the layout comes before the rows, the field count check before anything that
// indexes both record sets, and the type check before the remaining rows are built. The checks end
// the program through Fatal instead of returning.
void frmVergleich::Form_Load() {
    s_.Abgeglichen = 0;
    s_.Anzeige = 1;
    s_.Zielposition = 1;
    s_.Importposition = 1;

    // Every file is named by its full path, so the current folder stays as it is.
    helpFile = app::HelpBook(inputs_.context);
    backColor_ = colour::kLightCyan;
    SetCaption(MainCaption());

    fldAuto.SetValue(0);
    s_.Autowertfeld.clear();
    // Any other word leaves the switch as the window starts: unchecked, even
    // when the last comparison of this program run checked it.
    fldanfuegen.SetValue(batch::ReadFehlsatz(inputs_.context.programFolder).value_or(0));
    ApplyLayout();

    // Both record sets are read afresh, so the counts and first values below do not come from an
    // earlier state.
    s_.rsZiel.Requery(-1);
    s_.rsImport.Requery(-1);

    Zielfelder = static_cast<std::int32_t>(s_.rsZiel.GetFields().Count());
    Importfelder = static_cast<std::int32_t>(s_.rsImport.GetFields().Count());
    // The loops below use one index for both field lists, so unequal counts would run past the end
    // of the shorter one.
    if (Zielfelder != Importfelder) {
        Fatal("Felder abweichend (Anzahl)! Programm wird beendet!",
              "Different fields (count)! Programm will be stopped!");
    }
    Feldanzahl = Zielfelder;

    auto& ziel = s_.rsZiel.GetFields();
    // If more than one field qualifies, the last one is kept; with none, Autowertfeld stays empty
    // as set above.
    for (std::int32_t i = 0; i < Feldanzahl; ++i) {
        if (compare::IsAutoNumberField(ziel.Item(i).Attributes())) {
            s_.Autowertfeld = ziel.Item(i).Name();
        }
    }
    longestName_ = 0;
    // Without a view's measuring function longestName_ stays 0 and the layout from ApplyLayout
    // stands. With one, the controls are placed a second time, now that the longest name is known,
    // and before any row takes its columns from the layout.
    if (NameWidth) {
        for (std::int32_t i = 0; i < Feldanzahl; ++i) {
            longestName_ = std::max(longestName_, NameWidth(ziel.Item(i).Name()));
        }
        PlaceControls();
    }

    data::SatzzahlImport(s_, TableName());
    if (s_.Importanzahl == 0) {
        Fatal(
            "Importdatenbank leer oder  ausgewählte Keyfelder enthalten keine Daten! Programm "
            "wird beendet!",
            "Importdatabase or keyfields are empty! Programm will be stopped!");
    }

    // Rows of an earlier load are dropped only now, after the checks on field count and empty
    // import table have passed.
    DiscardRows();
    if (Feldanzahl == 0) return;
    CreateRow(0);
    // Row 0 has to exist because its height is measured here. With a frame of 6000 twips and cells
    // of 270, a page is 6000 / 300 - 1 = 19 rows, so one row of the old page stays in view.
    VScroll1.SetLargeChange(Frame1.Height() / (Row(0).fldBez.Height() + 30) - 1);
    Row(0).fldAttrib.SetText(std::to_string(ziel.Item(0).Attributes()));
    Row(0).fldFeld.SetLocked(true);
    Row(0).fldType.SetText(std::to_string(ziel.Item(0).Type()));

    auto& import = s_.rsImport.GetFields();
    // Types are compared by position, not by name: field 3 of the target must have the type of
    // field 3 of the import table, even if the two are named differently.
    for (std::int32_t i = 0; i < Zielfelder; ++i) {
        if (ziel.Item(i).Type() != import.Item(i).Type()) {
            const std::string& name = ziel.Item(i).Name();
            Fatal("Feldertyp für Feld " + name + " abweichend! Programm wird beendet!",
                  "Different fieldtype  " + name + "! Programm will be stopped!");
        }
    }
    FillRow(0);
    for (std::int32_t i = 1; i < Feldanzahl; ++i) {
        CreateRow(i);
        FillRow(i);
    }
    for (std::int32_t i = 0; i < Feldanzahl; ++i) {
        Row(i).fldBez.SetBackColor(IsAutoValueField(i) ? colour::kRed : colour::kSilver);
    }
    // With 12 fields the bar runs from 1 to 11.
    VScroll1.SetRange(1, Feldanzahl - 1);
    VScroll1.SetValue(1);
    Presets();
}

// The callback runs while the rows are still alive, so a view can detach from their controls.
// After clear its references would dangle.
void frmVergleich::DiscardRows() {
    if (rows_.empty()) return;
    if (RowsDiscarded) RowsDiscarded();
    rows_.clear();
}

void frmVergleich::ApplyLayout() {
    PlaceControls();
    cmdTransfer.SetVisible(false);
    // A record set without an active connection gives an empty name instead of a null access.
    fldZieldatenbank.SetText(s_.rsZiel.ActiveConnection()
                                 ? s_.rsZiel.ActiveConnection()->DefaultDatabase()
                                 : std::string());
    const char* all = "alles anzeigen / show all";
    Command5.SetCaption(all);
    Command6.SetCaption(all);
    Command5.SetToolTipText(
        "Für alle Sätze der Zieldatenbank die Anzeige ermöglichen / Show all entrees of the "
        "target database");
    Command6.SetToolTipText(
        "Für alle Sätze der Importdatenbank die Anzeige ermöglichen / Show all entrees of the "
        "import database");
    fldImportdatenbank.SetText(s_.rsImport.ActiveConnection()
                                   ? s_.rsImport.ActiveConnection()->DefaultDatabase()
                                   : std::string());
}

// Computes the layout from the window size, the design measures and the longest field name, then
// moves the controls outside the rows. The three Breite values are copies of column widths that
// FillRow and PlaceRow use later, so they must be refreshed together with layout.
void frmVergleich::PlaceControls() {
    layout = compare::ComputeLayout(windowWidth_, windowHeight_, design, longestName_);
    const auto& l = layout;
    BreiteBez = l.breiteBez;
    BreiteFeld = l.breiteFeld;
    BreiteFeld2 = l.breiteFeld2;
    Place(Frame1, l.frame);
    Place(Label2_1, l.label2Ziel);
    Place(Label2_2, l.label2Import);
    Place(Text1, l.text1);
    Place(Command1, l.command1);
    Place(Command2, l.command2);
    Place(Command5, l.command5);
    Place(Text2, l.text2);
    Place(Command3, l.command3);
    Place(Command4, l.command4);
    Place(Command6, l.command6);
    Place(Abbruchschalter, l.abbruch);
    Place(Vergleich_Start, l.vergleichStart);
    Place(cmdTransfer, l.transfer);
    Place(fldZieldatenbank, l.zieldatenbank);
    Place(fldImportdatenbank, l.importdatenbank);
    Place(Label1, l.label1);
    Place(fldAuto, l.fldAuto);
    Place(Label3, l.label3);
    Place(fldanfuegen, l.fldanfuegen);
    Place(Label4, l.label4);
    Place(RunProgress, l.progress);
    Place(VScroll1, l.vscroll);
    // The notice stretches from the left edge of the attribute column to the right edge of the
    // import values: with edges at 200 and 9200 it is 9000 wide.
    Place(LabelScrollmodus,
          {l.attrib.left, l.attrib.top, l.feld2.Right() - l.attrib.left, design.rowHeight});
    // Sits 30 twips above the first row. With rowTop 1000 and rowHeight 270 its top is 1000 - 270
    // - 30 = 700.
    Place(fldAutomatikmodus, {l.feld.left, design.rowTop - design.rowHeight - 30,
                              l.feld2.Right() - l.feld.left, design.rowHeight});
}

void frmVergleich::PlaceRow(FieldRow& row) {
    // The tops are the scrolling's; the value cells keep the width of their text.
    const auto& l = layout;
    // Keeps each control's current top, so a resize while scrolled does not throw the rows back to
    // their starting places.
    const auto at = [](Control& c, const compare::Rect& r) {
        c.Move(r.left, c.Top(), r.width, r.height);
    };
    at(row.fldAttrib, l.attrib);
    at(row.fldType, l.type);
    at(row.fldSchalter, l.schalter);
    at(row.fldBez, l.bez);
    at(row.fldSchalter2, l.schalter2);
    row.fldFeld.Move(l.feld.left, row.fldFeld.Top(),
                     compare::ValueCellWidth(row.fldFeld.Text(), BreiteFeld), l.feld.height);
    row.fldFeld2.Move(l.feld2.left, row.fldFeld2.Top(),
                      compare::ValueCellWidth(row.fldFeld2.Text(), BreiteFeld2), l.feld2.height);
}

// Rows must be created in ascending order without gaps, because push_back makes the position in
// rows_ the index that Row(i) and the click handlers use. The value cells start at full column
// width; FillRow fits them to their text.
void frmVergleich::CreateRow(int i) {
    // Each row is held by pointer, so its controls keep their addresses while rows_ grows.
    auto row = std::make_unique<FieldRow>(i);
    const auto& l = layout;
    const int top = compare::RowTop(design, i);
    Place(row->fldAttrib, {l.attrib.left, top, l.attrib.width, l.attrib.height});
    Place(row->fldType, {l.type.left, top, l.type.width, l.type.height});
    Place(row->fldSchalter, {l.schalter.left, top, l.schalter.width, l.schalter.height});
    Place(row->fldBez, {l.bez.left, top, l.bez.width, l.bez.height});
    Place(row->fldSchalter2, {l.schalter2.left, top, l.schalter2.width, l.schalter2.height});
    Place(row->fldFeld, {l.feld.left, top, l.feld.width, l.feld.height});
    Place(row->fldFeld2, {l.feld2.left, top, l.feld2.width, l.feld2.height});
    row->fldSchalter2.SetBackColor(colour::kLightGreen);
    // The index is captured by value, since i is gone when the click arrives.
    row->fldSchalter.Click = [this, i] { fldSchalter_Click(static_cast<std::size_t>(i)); };
    row->fldSchalter2.Click = [this, i] { fldSchalter2_Click(static_cast<std::size_t>(i)); };
    rows_.push_back(std::move(row));
}

// Needs the row from CreateRow and the column widths from PlaceControls. Type and attributes are
// taken from the target field.
void frmVergleich::FillRow(int i) {
    FieldRow& row = Row(i);
    auto& ziel = s_.rsZiel.GetFields().Item(i);
    auto& import = s_.rsImport.GetFields().Item(i);
    row.fldAttrib.SetText(std::to_string(ziel.Attributes()));
    row.fldFeld.SetLocked(true);
    row.fldType.SetText(std::to_string(ziel.Type()));
    row.fldBez.SetCaption(ziel.Name().empty() ? "  " : ziel.Name());
    // The target table may be empty, and reading a value at its end would fail, so two blanks
    // stand in. The import side needs no such test because Form_Load has already refused an empty
    // import table.
    const std::string target = s_.rsZiel.Eof() ? "  " : CellText(ziel.GetValue());
    row.fldFeld.SetText(target);
    SetWidth(row.fldFeld, compare::ValueCellWidth(target, BreiteFeld));
    const std::string importText = CellText(import.GetValue());
    row.fldFeld2.SetText(importText);
    SetWidth(row.fldFeld2, compare::ValueCellWidth(importText, BreiteFeld2));
}

bool frmVergleich::IsAutoValueField(std::size_t i) {
    auto& f = s_.rsZiel.GetFields().Item(i);
    return compare::IsAutoValueField(f);
}

// Sets the starting switches and locks for each field. Auto-number fields get 1 and 0, GUID fields
// 0 and 1, and both lock the import cell, as does long binary data. Other fields stay editable and
// keep their switches, apart from the long text case below.
void frmVergleich::Presets() {
    for (std::int32_t i = 0; i < Feldanzahl; ++i) {
        FieldRow& row = Row(i);
        auto& f = s_.rsZiel.GetFields().Item(i);
        const bool autoNumber = compare::IsAutoNumberField(f.Attributes());
        const bool guid = compare::IsGuidField(f.Type());
        if (autoNumber || guid || compare::IsLongBinaryField(f.Type())) {
            row.fldFeld2.SetLocked(true);
            if (autoNumber) {
                row.fldSchalter.SetValue(1);
                row.fldSchalter2.SetValue(0);
            }
            // Comes after the auto-number case, so a field that is both ends with the GUID
            // setting.
            if (guid) {
                row.fldSchalter.SetValue(0);
                row.fldSchalter2.SetValue(1);
            }
        } else {
            row.fldFeld2.SetLocked(false);
        }
        // Long text and long binary fields have the first switch turned off and disabled, so the
        // user cannot turn it on. Long text is still editable on the import side; only long binary
        // was locked above.
        if (f.Type() == data::adtype::kLongVarChar || compare::IsLongBinaryField(f.Type())) {
            row.fldSchalter.SetValue(0);
            row.fldSchalter.SetEnabled(false);
        }
    }
}

// The target is counted before the boxes change, so that their Change handlers find the current
// count.
void frmVergleich::Form_Activate() {
    data::SatzzahlZiel(s_, TableName());
    Text1.SetText("1");
    Text2.SetText("1");
}

// The connections stay open, because the table window is only hidden and uses them for the next
// choice. rsNeusatz may never have been opened, hence the state test. The loaded flag is cleared
// before the table window appears, so the next Show runs Form_Load again for the new table.
void frmVergleich::Form_Unload() {
    for (data::Recordset* rs : {&s_.rsZiel, &s_.rsImport, &s_.rsNeusatz}) {
        if (rs->State() == data::kStateOpen) rs->Close();
    }
    SetVisible(false);
    SetLoaded(false);
    inputs_.navigation.ShowTables();
}

}  // namespace feldwerk::forms
