/*
 * Sets up two mirrored halves of drive, folder and file lists and turns what is picked in them
 * into two database paths. The handlers come in pairs that pass Target() or Import() to one shared
 * routine, so a rule changed there changes for both sides. Data runs from drive to folder to file
 * and ends in a path box, and a change further up empties that box again. Tables_Click reads the
 * two boxes, checks them and hands over to the table window. The ways out of the program throw
 * ProgramExit, so code after them does not run.
 */
#include "ui/forms/frmMain.h"

#include "data/ado/DataSources.h"
#include "data/values/ConnectionString.h"

#include "app/MessageStyle.h"
#include "app/ProgramExit.h"
#include "app/SameDatabase.h"
#include "batch/SettingFiles.h"

namespace feldwerk::forms {

// Texts, patterns and positions are set before the handlers are connected, so nothing set up here
// can run one. The handlers capture this, so a finished window must stay at its address; a copy's
// handlers would still act on the first window.
frmMain::frmMain(const app::AppContext& context, app::Dialogs& dialogs,
                 const data::Session& session, Navigation& navigation)
    : context_(context), dialogs_(dialogs), session_(session), navigation_(navigation) {
    Label1.SetCaption(
        "Bitte wählen Sie hier die abzugleichenden Datenbanken aus und klicken Sie dann auf "
        "Tables!       Please click on the Databases you want to compare and then push the "
        "Tables-Button!");
    Label2.SetCaption("Zieldatenbank-Pfad / Targetdatabase-Path");
    Label3.SetCaption("Importdatenbank-Pfad / Importdatabase-Path");
    Label2_1.SetCaption("Zieldatenbank / Targetdatabase");
    Label2_2.SetCaption("Importdatenbank / Importdatabase");
    Label7_0.SetCaption("Ausgewählt / Choosed");
    Label7_1.SetCaption("Ausgewählt / Choosed");
    Label8.SetCaption("angemeldeter User:");
    Zieldatenbank.SetLocked(true);
    Zieldatenbank.SetToolTipText("Ausgewählte Zieldatenbank/Choosed Target Database");
    Importdatenbank.SetLocked(true);
    Importdatenbank.SetToolTipText("Ausgewählte Import Datenbank/Choosed Import Database");
    for (OptionButton* side : {&KEMO_ZielSchalter, &KEMO_ImportSchalter}) {
        side->SetToolTipText("Zeigt den aktiven Suchbereich/Shows the active Search-Area");
    }
    Username.SetEnabled(false);
    Tables.SetCaption("&Tables");
    Ende.SetCaption("&Ende");
    // Hidden but in use: its text is the file pattern that DirChange and Dateityp_Change give to
    // the file lists and that Tables_Click tests.
    Dateityp.SetVisible(false);
    Frame1.SetVisible(false);
    Label5.SetCaption("*.MDB");
    Label6.SetCaption("*.DBF");
    KEMO_DBF.SetVisible(false);
    Label6.SetVisible(false);
    mnuFile.SetCaption("&Datei");
    mnuFileFind.SetCaption("&Suchen");
    mnuFileBar0.SetCaption("-");
    mnuFileClose.SetCaption("S&chließen");
    mnuServerZiel.SetCaption("Server-Zieldatenbank (ODBC) / Server target database (ODBC)...");
    mnuServerImport.SetCaption("Server-Importdatenbank (ODBC) / Server import database (ODBC)...");
    hilfe.SetCaption("&Hilfe");
    KEMO_Filelist1.SetPattern(kDatabaseFileType);
    KEMO_Filelist2.SetPattern(kDatabaseFileType);

    // Layout in twips as designed: the target column at 240, the import one at 4920.
    Label1.Move(240, 120, 9000, 480);
    // Both columns share widths and heights and differ only in left. The target column ends at 240
    // + 4200 = 4440, which leaves 480 twips before the import column at 4920.
    for (int column = 0; column < 2; ++column) {
        const int left = column == 0 ? 240 : 4920;
        Half half = column == 0 ? Target() : Import();
        (column == 0 ? Label2 : Label3).Move(left, 720, 4200, 255);
        half.drive.Move(left, 1080, 4200, 315);
        half.dir.Move(left, 1560, 4200, 1935);
        half.own.Move(left, 3600, 4200, 255);
        (column == 0 ? Label2_1 : Label2_2).Move(left, 3960, 4200, 255);
        half.files.Move(left, 4320, 4200, 1575);
        (column == 0 ? Label7_0 : Label7_1).Move(left, 6000, 4200, 255);
        half.pathBox.Move(left, 6360, 4200, 315);
    }
    Label8.Move(240, 6720, 1800, 240);  // ends where Username begins
    Username.Move(240, 6960, 2400, 315);
    Tables.Move(6120, 6720, 1455, 495);
    Ende.Move(7680, 6720, 1455, 495);

    KEMO_Drive1.Change = [this] { KEMO_Drive1_Change(); };
    KEMO_Drive2.Change = [this] { KEMO_Drive2_Change(); };
    KEMO_Dirlist1.Change = [this] { KEMO_Dirlist1_Change(); };
    KEMO_Dirlist2.Change = [this] { KEMO_Dirlist2_Change(); };
    KEMO_Filelist1.Click = [this] { KEMO_Filelist1_Click(); };
    KEMO_Filelist2.Click = [this] { KEMO_Filelist2_Click(); };
    KEMO_Filelist1.DblClick = [this] { KEMO_Filelist1_DblClick(); };
    KEMO_Filelist2.DblClick = [this] { KEMO_Filelist2_DblClick(); };
    // Focus on any list of a half makes that half the active one, so the switches follow the
    // person without a click on them.
    const auto targetFocus = [this] { Activate(Target()); };
    const auto importFocus = [this] { Activate(Import()); };
    KEMO_Drive1.GotFocus = KEMO_Dirlist1.GotFocus = KEMO_Filelist1.GotFocus = targetFocus;
    KEMO_Drive2.GotFocus = KEMO_Dirlist2.GotFocus = KEMO_Filelist2.GotFocus = importFocus;
    KEMO_ZielSchalter.Click = [this] { KEMO_ZielSchalter_Click(); };
    KEMO_ImportSchalter.Click = [this] { KEMO_ImportSchalter_Click(); };
    KEMO_MDB.Click = [this] { KEMO_MDB_Click(); };
    KEMO_DBF.Click = [this] { KEMO_DBF_Click(); };
    Dateityp.Change = [this] { Dateityp_Change(); };
    // One handler serves both boxes because its rule depends on the two texts together.
    Zieldatenbank.Change = [this] { Pfad_Change(); };
    Importdatenbank.Change = [this] { Pfad_Change(); };
    Tables.Click = [this] { Tables_Click(); };
    Ende.Click = [this] { Ende_Click(); };
    mnuFileFind.Click = [this] { mnuFileFind_Click(); };
    mnuServerZiel.Click = [this] { mnuServerZiel_Click(); };
    mnuServerImport.Click = [this] { mnuServerImport_Click(); };
    // Only a default: the member is public and can be replaced once the window is built.
    odbcDataSources = data::DataSourceNames;
    mnuFileClose.Click = [this] { mnuFileClose_Click(); };
    hilfe.Click = [this] { hilfe_Click(); };
}

// The loaded mark is set before Form_Load runs, so a further Load from inside that step returns at
// once instead of starting it again.
void frmMain::Load() {
    if (Loaded()) return;
    SetLoaded(true);
    Form_Load();
}

void frmMain::Show() {
    Load();
    SetVisible(true);
}

// The path boxes keep their texts here; it is the next Form_Load that empties them.
void frmMain::Unload() {
    if (!Loaded()) return;
    SetVisible(false);
    SetLoaded(false);
}

void frmMain::Form_Load() {
    // Every load starts with empty path boxes; the lists follow the folders
    // remembered by the last table choice.
    Zieldatenbank.SetText("");
    // The handlers are live by now. On a reload, clearing the last filled box makes Pfad_Change
    // enable the file type switches again; boxes that are already empty run nothing.
    Importdatenbank.SetText("");
    const auto folders = batch::ReadSpeicherpfad(context_.programFolder);
    // Drives come before folders: a drive's Change handler points the folder list at the drive, so
    // a folder restored earlier would be overwritten.
    KEMO_Drive1.SetDrive(folders.target);
    KEMO_Drive2.SetDrive(folders.import);
    Restore(Target(), folders.target);
    Restore(Import(), folders.import);
    KEMO_Drive1.Refresh();
    KEMO_Drive2.Refresh();
    KEMO_Dirlist1.Refresh();
    KEMO_Dirlist2.Refresh();
    KEMO_ZielSchalter.SetBackColor(colour::kLightCyan);
    KEMO_ImportSchalter.SetBackColor(colour::kLightCyan);
    SetCaption(context_.info.Title());
    // The switches keep their values while the window is unloaded. Only when neither is on does
    // the target half become the active one, so a reload keeps the half last used.
    if (!KEMO_ZielSchalter.Value() && !KEMO_ImportSchalter.Value()) {
        KEMO_ZielSchalter.SetValue(true);
    }
    // The type text is set only together with the default switch; a reload with a type already
    // chosen leaves both alone.
    if (!KEMO_MDB.Value() && !KEMO_DBF.Value()) {
        KEMO_MDB.SetValue(true);
        Dateityp.SetText(kDatabaseFileType);
    }
}

void frmMain::Restore(Half half, const std::string& folder) {
    if (half.dir.SetPath(folder)) return;
    // A folder that is gone leaves the list where it was; a list that was
    // never anywhere starts in the program folder, the current one.
    if (!half.dir.Path().empty()) return;
    const std::string home = context_.programFolder.string();
    // Drive before folder again, for the same reason as in Form_Load.
    half.drive.SetDrive(home);
    half.dir.SetPath(home);
}

// The path box is emptied so that Tables_Click cannot work with a file from a place the lists have
// left. This also drops a server data source chosen for this half, as it is kept in the same box.
void frmMain::DriveChange(Half half) {
    half.dir.SetPath(half.drive.Drive());
    half.files.SetPath(half.drive.Drive());
    half.pathBox.SetText("");
}

// Besides following the folder, the file list gets the current pattern again.
void frmMain::DirChange(Half half) {
    half.files.SetPath(half.dir.Path());
    half.pathBox.SetText("");
    half.files.SetPattern(Dateityp.Text());
}

// The path is put together from the folder list and the file list, which must therefore stand on
// the same folder; DirChange keeps them so.
void frmMain::FileClick(Half half) {
    // A selection cleared by code names no file.
    if (half.files.FileName().empty()) return;
    half.pathBox.SetText(PathInFolder(half.dir.Path(), half.files.FileName()));
}

// Target() and Import() name the two switches in opposite roles as own and other, so these lines
// leave exactly one of them on for either half.
void frmMain::Activate(Half half) {
    half.own.SetValue(true);
    half.other.SetValue(false);
}

void frmMain::KEMO_Drive1_Change() {
    DriveChange(Target());
}
void frmMain::KEMO_Drive2_Change() {
    DriveChange(Import());
}
void frmMain::KEMO_Dirlist1_Change() {
    DirChange(Target());
}
void frmMain::KEMO_Dirlist2_Change() {
    DirChange(Import());
}
void frmMain::KEMO_Filelist1_Click() {
    FileClick(Target());
}
void frmMain::KEMO_Filelist2_Click() {
    FileClick(Import());
}
// A double click goes through the same checks as the button; with the other half still empty it
// ends in the request to choose the databases.
void frmMain::KEMO_Filelist1_DblClick() {
    Tables_Click();
}
void frmMain::KEMO_Filelist2_DblClick() {
    Tables_Click();
}
void frmMain::KEMO_ZielSchalter_Click() {
    KEMO_ImportSchalter.SetValue(false);
}
void frmMain::KEMO_ImportSchalter_Click() {
    KEMO_ZielSchalter.SetValue(false);
}

// The new text runs Dateityp_Change, which carries the pattern to both file lists. The path boxes
// are not touched, because Pfad_Change keeps this switch disabled while one of them is filled.
void frmMain::KEMO_MDB_Click() {
    KEMO_DBF.SetValue(false);
    Dateityp.SetText("*.MDB");
}

void frmMain::KEMO_DBF_Click() {
    KEMO_MDB.SetValue(false);
    Dateityp.SetText("*.DBF");
}

void frmMain::Dateityp_Change() {
    KEMO_Filelist1.SetPattern(Dateityp.Text());
    KEMO_Filelist2.SetPattern(Dateityp.Text());
}

// The file type can change only while both boxes are empty. With a target chosen and no import
// yet, none is already false and both switches are disabled; emptying the target enables them
// again.
void frmMain::Pfad_Change() {
    const bool none = Zieldatenbank.Text().empty() && Importdatenbank.Text().empty();
    KEMO_MDB.SetEnabled(none);
    KEMO_DBF.SetEnabled(none);
}

void frmMain::Tables_Click() {
    const std::string title = context_.info.Title();
    if (Zieldatenbank.Text().empty() || Importdatenbank.Text().empty()) {
        dialogs_.MsgBox(
            "Bitte vorher die Datenbanken auswählen\rPlease choose the Databases before",
            app::kForeground, title);
        return;
    }
    // This is a warning only: after it the comparison goes on with the same database on both
    // sides. When the session holds a command line, the message is left out.
    if (app::SameDatabase(Zieldatenbank.Text(), Importdatenbank.Text()) &&
        session_.Befehlszeile.empty()) {
        dialogs_.MsgBox(
            "Warnung! Ziel- und Importdatenbank sind identisch! / Danger! Target- and "
            "Importdatabase are the same!",
            app::kForeground, title);
    }
    if (Dateityp.Text() == "*.MDB") {
        // Hidden, not unloaded: the table window still reads the path boxes, the folder lists and
        // the caption of this one.
        Hide();
        navigation_.ShowTables();
        return;
    }
    dialogs_.MsgBox(
        "*.DBF Vergleich erst in Folge-Release möglich!\rcompare *.DBF Data´s will be active in "
        "the next release!",
        app::kForeground, title);
}

// The later windows go first. Unloading the table window shows the main window again, so the other
// order could bring this one back just before the exit.
void frmMain::Ende_Click() {
    navigation_.UnloadLaterWindows();
    Unload();
    throw app::ProgramExit(app::kExitNormal);
}

// With another window still loaded the program carries on, and this window is loaded afresh when
// next shown.
void frmMain::mnuFileClose_Click() {
    Unload();
    if (!navigation_.OtherWindowsLoaded()) throw app::ProgramExit(app::kExitNormal);
}

void frmMain::mnuFileFind_Click() {
    navigation_.OpenSearch();
}

void frmMain::mnuServerZiel_Click() {
    ChooseServerDatabase(Zieldatenbank);
}
void frmMain::mnuServerImport_Click() {
    ChooseServerDatabase(Importdatenbank);
}

// An unset odbcDataSources counts as an empty list and ends in the same message.
void frmMain::ChooseServerDatabase(TextBox& pathBox) {
    const std::vector<std::string> names =
        odbcDataSources ? odbcDataSources() : std::vector<std::string>{};
    if (names.empty()) {
        dialogs_.MsgBox(
            "Es sind keine ODBC-Datenquellen eingerichtet!\rNo ODBC data sources are set up!",
            app::kInformation, context_.info.Title());
        return;
    }
    const int chosen = dialogs_.ChooseItem("Datenquelle wählen / Choose the data source",
                                           context_.info.Title(), names);
    // With three names, 0 to 2 are taken; -1 or 3 leaves the path box as it was. The check also
    // makes the cast to an unsigned index below valid.
    if (chosen < 0 || chosen >= static_cast<int>(names.size())) return;
    // Quoting keeps a name with a semicolon, say, from ending the DSN value early. Filling the box
    // runs Pfad_Change, as a chosen file does.
    pathBox.SetText("odbc:DSN=" +
                    data::QuoteConnectionValue(names[static_cast<std::size_t>(chosen)]));
}

void frmMain::hilfe_Click() {
    navigation_.ShowHelp(helpFile);
}

}  // namespace feldwerk::forms
