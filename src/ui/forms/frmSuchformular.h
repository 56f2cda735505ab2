// The search window: finds the database files in a folder and every folder
// below it, depth first, and hands a chosen file back to the half of the
// main window that was active when the search was opened. The main window is
// unloaded while this window is open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "data/ado/Session.h"
#include "ui/forms/CheckBox.h"
#include "ui/forms/ClickableControl.h"
#include "ui/forms/DirListBox.h"
#include "ui/forms/DriveListBox.h"
#include "ui/forms/FileListBox.h"
#include "ui/forms/Form.h"
#include "ui/forms/Label.h"
#include "ui/forms/ListBox.h"
#include "ui/forms/Navigation.h"
#include "ui/forms/ScrollBar.h"
#include "ui/forms/TextBox.h"
#include "ui/forms/frmMain.h"

namespace feldwerk::forms {

// The width of a text in twips in the window's font.
using TextWidth = std::function<int(std::string_view)>;

// The width of a text on a console, 120 twips a character: the measure where
// no window font exists (the batch road).
int FixedPitchWidth(std::string_view text);

inline constexpr int kResultNameWidth = 1800;  // twips before the TAB of a result
inline constexpr int kResultListWidth = 9375;
inline constexpr int kSearchLevels = 256;

// A result entry: the name, blanks until it is at least kResultNameWidth
// wide, TAB, the folder.
std::string ResultEntry(std::string_view name, std::string_view folder, const TextWidth& width);

class frmSuchformular : public Form {
  public:
    // context, session, dialogs, main and navigation are not owned and must
    // outlive the window.
    frmSuchformular(const app::AppContext& context, const data::Session& session,
                    app::Dialogs& dialogs, frmMain& main, Navigation& navigation,
                    TextWidth textWidth);

    // The main window's search menu: prepares this window for the main
    // window's active half, shows it and unloads the main window.
    void Oeffnen();
    void Load();
    // Unloads the window (its unload step writes the logon name into the main window).
    void Unload();

    // The walk. Symbolic links never make it endless: a folder already
    // visited (same device and inode) is not entered again.
    void Suchen_Click();
    // Both take the selected result (or none) back into the main window.
    void Filesgefunden_DblClick();
    void Beenden_Click();
    void HScroll1_Change();
    void hilfe_Click();

    Label Text1{"Text1"};
    Label Label2{"Label2"};
    DriveListBox Drive1{"Drive1"};
    DirListBox Dir1{"Dir1"};
    FileListBox File1{"File1"};
    TextBox Dateityp{"Dateityp"};
    Label Label1{"Label1"};
    TextBox gefunden{"gefunden"};
    ListBox Filesgefunden{"Filesgefunden"};
    ScrollBar HScroll1{"HScroll1"};
    CommandButton Suchen{"Suchen"};
    CommandButton Beenden{"Beenden"};
    OptionButton KEMO_ZielSchalter{"KEMO_ZielSchalter"};
    OptionButton KEMO_ImportSchalter{"KEMO_ImportSchalter"};
    TextBox Merklaufwerk{"Merklaufwerk"};
    TextBox Merkpfad{"Merkpfad"};
    TextBox Merkdatei{"Merkdatei"};
    MenuItem hilfe{"hilfe"};

  private:
    void Form_Load();
    void ListFolder();
    void TakeResult();

    const app::AppContext& context_;
    const data::Session& session_;
    app::Dialogs& dialogs_;
    frmMain& main_;
    Navigation& navigation_;
    TextWidth textWidth_;
    double count_ = 0;
};

}  // namespace feldwerk::forms
