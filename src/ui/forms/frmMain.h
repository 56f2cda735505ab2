// The main window: the target half (left) and the import half (right), each
// with a drive, folder and file list and a path box; "Tables" checks the
// choice and hands over to the table window. Its load step restores the
// folders of the last table choice. The window stays loaded, mostly hidden,
// because its caption titles most messages.
#pragma once

#include <filesystem>
#include <functional>

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "data/ado/Session.h"
#include "ui/forms/CheckBox.h"
#include "ui/forms/ClickableControl.h"
#include "ui/forms/Colour.h"
#include "ui/forms/DirListBox.h"
#include "ui/forms/DriveListBox.h"
#include "ui/forms/FileListBox.h"
#include "ui/forms/Form.h"
#include "ui/forms/Label.h"
#include "ui/forms/Navigation.h"
#include "ui/forms/TextBox.h"

namespace feldwerk::forms {

class frmMain : public Form {
  public:
    // context, dialogs, session and navigation are not owned and must outlive
    // the window.
    frmMain(const app::AppContext& context, app::Dialogs& dialogs, const data::Session& session,
            Navigation& navigation);

    // Loads the window when it is not loaded (Form_Load); later calls do nothing.
    void Load();
    // Loads when needed and shows the window.
    void Show();
    void Hide() { SetVisible(false); }
    // Unloads the window; the next reference loads it anew.
    void Unload();

    // The ODBC data sources to offer (the driver manager's by default).
    std::function<std::vector<std::string>()> odbcDataSources;

    // Event handlers under their window names.
    void KEMO_Drive1_Change();
    void KEMO_Drive2_Change();
    void KEMO_Dirlist1_Change();
    void KEMO_Dirlist2_Change();
    void KEMO_Filelist1_Click();
    void KEMO_Filelist2_Click();
    void KEMO_Filelist1_DblClick();
    void KEMO_Filelist2_DblClick();
    void KEMO_ZielSchalter_Click();
    void KEMO_ImportSchalter_Click();
    void KEMO_MDB_Click();
    void KEMO_DBF_Click();
    void Dateityp_Change();
    void Pfad_Change();  // Zieldatenbank_Change and Importdatenbank_Change
    // Throws ProgramExit when the password prompt of the table window is
    // answered empty.
    void Tables_Click();
    // Both end the program: throw ProgramExit(kExitNormal).
    void Ende_Click();
    void mnuFileClose_Click();  // only when no other window is loaded
    void mnuFileFind_Click();
    // Lists the driver manager's data sources and puts the chosen one, as
    // "odbc:DSN=...", into the path box of that half.
    void mnuServerZiel_Click();
    void mnuServerImport_Click();
    void hilfe_Click();

    Label Label1{"Label1"};
    Label Label2{"Label2"};
    Label Label3{"Label3"};
    Label Label2_1{"Label2(1)"};
    Label Label2_2{"Label2(2)"};
    Label Label7_0{"Label7(0)"};
    Label Label7_1{"Label7(1)"};
    Label Label8{"Label8"};
    DriveListBox KEMO_Drive1{"KEMO_Drive1"};
    DriveListBox KEMO_Drive2{"KEMO_Drive2"};
    DirListBox KEMO_Dirlist1{"KEMO_Dirlist1"};
    DirListBox KEMO_Dirlist2{"KEMO_Dirlist2"};
    FileListBox KEMO_Filelist1{"KEMO_Filelist1"};
    FileListBox KEMO_Filelist2{"KEMO_Filelist2"};
    TextBox Zieldatenbank{"Zieldatenbank"};
    TextBox Importdatenbank{"Importdatenbank"};
    OptionButton KEMO_ZielSchalter{"KEMO_ZielSchalter"};
    OptionButton KEMO_ImportSchalter{"KEMO_ImportSchalter"};
    TextBox Username{"Username"};
    CommandButton Tables{"Tables"};
    CommandButton Ende{"Ende"};
    TextBox Dateityp{"Dateityp"};
    Frame Frame1{"Frame1"};
    OptionButton KEMO_MDB{"KEMO_MDB"};
    OptionButton KEMO_DBF{"KEMO_DBF"};
    Label Label5{"Label5"};
    Label Label6{"Label6"};
    MenuItem mnuFile{"mnuFile"};
    MenuItem mnuFileFind{"mnuFileFind"};
    MenuItem mnuFileBar0{"mnuFileBar0"};
    MenuItem mnuFileClose{"mnuFileClose"};
    MenuItem mnuServerZiel{"mnuServerZiel"};
    MenuItem mnuServerImport{"mnuServerImport"};
    MenuItem hilfe{"hilfe"};

    std::filesystem::path helpFile;  // the help file of CommonDialog1

  private:
    void ChooseServerDatabase(TextBox& pathBox);
    struct Half {
        DriveListBox& drive;
        DirListBox& dir;
        FileListBox& files;
        TextBox& pathBox;
        OptionButton& own;
        OptionButton& other;
    };
    Half Target() {
        return {KEMO_Drive1,   KEMO_Dirlist1,     KEMO_Filelist1,
                Zieldatenbank, KEMO_ZielSchalter, KEMO_ImportSchalter};
    }
    Half Import() {
        return {KEMO_Drive2,     KEMO_Dirlist2,       KEMO_Filelist2,
                Importdatenbank, KEMO_ImportSchalter, KEMO_ZielSchalter};
    }
    void DriveChange(Half half);
    void DirChange(Half half);
    void FileClick(Half half);
    void Activate(Half half);
    void Restore(Half half, const std::string& folder);
    void Form_Load();

    const app::AppContext& context_;
    app::Dialogs& dialogs_;
    const data::Session& session_;
    Navigation& navigation_;
};

}  // namespace feldwerk::forms
