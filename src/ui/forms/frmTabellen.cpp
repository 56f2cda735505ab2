/*
 * Opens the two databases named in the main window, lists the tables of the target and opens the
 * chosen table on both sides for the comparison. Connections and record sets live in the shared
 * session, so they stay open when this window hides and the comparison can go on with them.
 * tabellenliste has to open the connections before Auswahl can use them. Refreshing, switching the
 * system tables and unloading all close everything through CloseAll first.
 */
#include "ui/forms/frmTabellen.h"

#include "app/Fehlermeldungen.h"
#include "app/MessageStyle.h"
#include "app/ProgramExit.h"
#include "app/ProgramFolder.h"
#include "batch/SettingFiles.h"
#include "data/values/ConnectionString.h"
#include "data/values/DataError.h"
#include "data/values/ValueText.h"

namespace feldwerk::forms {
namespace {

// Marks which database an attempt had reached, which decides whose password is asked for and where
// the next attempt starts.
enum class Step { Target, Import };

// Path, folder and password all travel in the connection string. Failures leave as DataError for
// tabellenliste to sort.
void OpenWith(data::Connection& connection, const std::string& path, const std::string& folder,
              const std::string& password) {
    // A connection left open by a failed later step takes the new string too.
    if (connection.State() == data::kStateOpen) connection.Close();
    connection.SetConnectionString(data::BuildConnectionString(path, folder, password));
    connection.Open("", "", "", -1);
}

// The state test lets callers close without knowing how far an earlier opening got.
void CloseWhenOpen(data::Recordset& rs) {
    if (rs.State() == data::kStateOpen) rs.Close();
}

void CloseWhenOpen(data::Connection& con) {
    if (con.State() == data::kStateOpen) con.Close();
}

}  // namespace

frmTabellen::frmTabellen(const app::AppContext& context, data::Session& session,
                         app::Dialogs& dialogs, frmMain& main, Navigation& navigation,
                         ErrorReport fehlerauswertung)
    : context_(context),
      session_(session),
      dialogs_(dialogs),
      main_(main),
      navigation_(navigation),
      fehlerauswertung_(std::move(fehlerauswertung)) {
    Label1.SetCaption("Auswahl mit Systemtabellen/List System Tables");
    List1.SetToolTipText("Wählen Sie die Zieltabelle / Choose the target table");
    cmdAuswahl.SetCaption("&Auswählen/Choose");
    Command1.SetCaption("Erneuern/&Refresh");
    Command2.SetCaption("&Beenden/Leave");
    hilfe.SetCaption("&Hilfe");
    Check1.Move(120, 120, 255, 255);
    Label1.Move(480, 120, 4200, 255);
    List1.Move(120, 480, 4800, 3900);
    cmdAuswahl.Move(120, 4500, 1500, 375);
    Command1.Move(1770, 4500, 1500, 375);
    Command2.Move(3420, 4500, 1500, 375);

    List1.DblClick = [this] { List1_DblClick(); };
    cmdAuswahl.Click = [this] { cmdAuswahl_Click(); };
    Command1.Click = [this] { Command1_Click(); };
    Check1.Click = [this] { Check1_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    hilfe.Click = [this] { hilfe_Click(); };
}

// The first call marks the window loaded and visible before listing, so password prompts and
// messages come up over a visible window. Later calls show the existing list without reopening
// anything.
void frmTabellen::Show() {
    if (!Loaded()) {
        SetLoaded(true);
        SetVisible(true);
        Form_Load();
        return;
    }
    SetVisible(true);
}

void frmTabellen::Form_Load() {
    Check1.SetBackColor(colour::kLightCyan);
    SetCaption(main_.Caption());
    // On a reload the switch may still be on; without the flag its reset could run Check1_Click
    // and list the tables twice.
    loading_ = true;  // the switch is off in the design: no click handling
    Check1.SetValue(0);
    loading_ = false;
    tabellenliste();
}

void frmTabellen::Unload() {
    if (!Loaded()) return;
    CloseAll();
    SetVisible(false);
    SetLoaded(false);
    // A main window that was only hidden comes back with its paths; one that was unloaded is
    // loaded anew with empty path boxes.
    main_.Show();
}

void frmTabellen::CloseRecordsets() {
    CloseWhenOpen(session_.rsZiel);
    CloseWhenOpen(session_.rsImport);
}

// Record sets go first because they work through these connections.
void frmTabellen::CloseAll() {
    CloseRecordsets();
    CloseWhenOpen(session_.conZiel);
    CloseWhenOpen(session_.conImport);
}

// listed_ becomes true only once the whole catalogue is read; after an error it stays false, even
// if some names are already in the list.
void frmTabellen::tabellenliste() {
    listed_ = false;
    List1.Clear();
    std::string password;
    const std::string ziel = main_.Zieldatenbank.Text();
    const std::string import = main_.Importdatenbank.Text();
    const std::string zielFolder = data::FolderOf(ziel);
    const std::string importFolder = data::FolderOf(import);
    Step resume = Step::Target;
    // Each round tries with the latest password, at first none. If both databases want one, round
    // one stops at the target and asks for it; round two opens the target, tries the same password
    // on the import side and asks again if refused; round three starts at Import and leaves the
    // open target alone. A shared password is thus asked for once.
    for (;;) {
        Step step = resume;
        try {
            if (step == Step::Target) OpenWith(session_.conZiel, ziel, zielFolder, password);
            step = Step::Import;
            OpenWith(session_.conImport, import, importFolder, password);

            // Only the target is listed. Whether the import database has the table too shows when
            // Auswahl opens it.
            auto catalogue = session_.conZiel.OpenSchema(data::kSchemaTables);
            while (!catalogue->Eof()) {
                auto& fields = catalogue->GetFields();
                // Plain tables are listed, system tables only with the switch on, and other kinds
                // such as views not at all.
                const std::string type = data::ToText(fields.Item("TABLE_TYPE").GetValue());
                const bool listed =
                    type == "TABLE" || (Check1.Value() == 1 && type == "SYSTEM TABLE");
                if (listed) List1.AddItem(data::ToText(fields.Item("TABLE_NAME").GetValue()));
                catalogue->MoveNext();
            }
            catalogue->Close();
            listed_ = true;
            return;
        } catch (const data::DataError& error) {
            // Only a refused password goes on to the prompt below; other errors are reported and
            // end the listing.
            if (error.Number() != data::errc::kPasswordRefused) {
                fehlerauswertung_(app::FromDataError(error));
                return;
            }
        }
        const char* prompt = step == Step::Target
                                 ? "Bitte geben Sie das Passwort der Ziel-Datenbank ein: "
                                 : "Bitte geben Sie das Passwort der Import-Datenbank ein: ";
        password = dialogs_.InputBox(prompt, main_.Caption(), true);
        if (password.empty()) {
            dialogs_.MsgBox("Kein gültiges Passwort - Programm wird beendet!", app::kCritical,
                            main_.Caption());
            throw app::ProgramExit(app::kExitFatal);
        }
        resume = step;
    }
}

void frmTabellen::List1_DblClick() {
    Auswahl();
}

void frmTabellen::cmdAuswahl_Click() {
    Auswahl();
}

void frmTabellen::Auswahl() {
    const std::string table = List1.Text();
    if (table.empty()) {
        dialogs_.MsgBox("Es wurde keine Tabelle ausgewählt! Bitte klicken Sie eine an!",
                        app::kCritical, main_.Caption());
        return;
    }
    try {
        // Record sets left open by a field count message or a half-opened
        // pair would refuse the new source; close them first.
        CloseRecordsets();
        // The brackets keep a name with blanks together: Offene Posten becomes [Offene Posten].
        const std::string source = "[" + table + "]";
        session_.rsZiel.SetSource(source);
        session_.rsImport.SetSource(source);
        session_.rsZiel.SetActiveConnection(&session_.conZiel);
        session_.rsImport.SetActiveConnection(&session_.conImport);
        session_.rsZiel.Open(source, &session_.conZiel, data::kOpenDynamic, data::kLockOptimistic,
                             0);
        session_.rsImport.Open(source, &session_.conImport, data::kOpenDynamic,
                               data::kLockOptimistic, 0);
        // Only the number of fields is compared, not names or types: 12 against 11 stops here.
        // Both record sets stay open until the next choice or CloseAll closes them.
        if (session_.rsZiel.GetFields().Count() != session_.rsImport.GetFields().Count()) {
            dialogs_.MsgBox("Anzahl Tabellenfelder abweichend / table fields are different",
                            app::kForeground, context_.info.Title());
            return;
        }
    } catch (const data::DataError& error) {
        fehlerauswertung_(app::FromDataError(error));
        return;
    }
    // Written only after both tables have opened, so a failed choice does not change the folders
    // the main window restores.
    try {
        batch::WriteSpeicherpfad(context_.programFolder,
                                 {main_.KEMO_Dirlist1.Path(), main_.KEMO_Dirlist2.Path()});
    } catch (const std::filesystem::filesystem_error&) {
        // Only the folders of the next start are lost; the comparison goes on.
        dialogs_.MsgBox(batch::WriteFailureText(context_.programFolder / batch::kSpeicherpfadFile),
                        app::kExclamation, main_.Caption());
    }
    // Unload would be wrong here: it closes the record sets the comparison reads and brings up the
    // main window.
    Hide();
    try {
        navigation_.ShowComparison();
    } catch (const data::DataError& error) {
        fehlerauswertung_(app::FromDataError(error));
    }
}

// The password is local to tabellenliste, so a refresh asks for it again.
void frmTabellen::Command1_Click() {
    CloseAll();
    tabellenliste();
}

void frmTabellen::Check1_Click() {
    if (loading_) return;
    CloseAll();
    tabellenliste();
}

// Unload returns early when the window is not loaded; the second call brings up the main window in
// that case too.
void frmTabellen::Command2_Click() {
    Unload();
    main_.Show();
}

void frmTabellen::hilfe_Click() {
    navigation_.ShowHelp(app::HelpBook(context_));
}

}  // namespace feldwerk::forms
