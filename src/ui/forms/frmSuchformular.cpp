/*
 * Searches a folder tree by steering the window's own folder and file lists: setting Dir1 moves
 * File1 along, and File1's filtered items become result entries. Oeffnen copies the main window's
 * state into this window, partly into hidden controls, before it unloads the main window.
 * TakeResult goes the opposite way: it reads those controls and the selected entry, unloads this
 * window and fills both halves of the main window again. The hidden option buttons remember which
 * half the search was opened for, so both directions pick the same side.
 */
#include "ui/forms/frmSuchformular.h"

#include <sys/stat.h>

#include <set>
#include <utility>
#include <vector>

#include "app/MessageStyle.h"
#include "app/ProgramFolder.h"
#include "compare/TextLength.h"

namespace feldwerk::forms {
namespace {

constexpr int kScrollStep = 240;
constexpr int kListLeft = 120;
constexpr int kShiftedLeft = 240;  // the list's left edge while shifted

// stat follows symbolic links, so a link and its target give the same pair; the walk recognises a
// loop by that. The result is nullopt when the folder is gone or cannot be examined.
std::optional<std::pair<dev_t, ino_t>> FolderId(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
    return std::make_pair(info.st_dev, info.st_ino);
}

}  // namespace

int FixedPitchWidth(std::string_view text) {
    return static_cast<int>(compare::CharacterCount(text)) * 120;
}

// With FixedPitchWidth a name of 10 characters measures 1200 twips and gets 5 blanks to reach
// 1800. A name of 15 characters or more gets none, only the TAB. TakeResult relies on this layout
// to split the entry again.
std::string ResultEntry(std::string_view name, std::string_view folder, const TextWidth& width) {
    std::string entry(name);
    int current = width(entry);
    while (current < kResultNameWidth) {
        entry += ' ';
        const int wider = width(entry);
        if (wider <= current) break;  // a font without blank width would never get there
        current = wider;
    }
    entry += '\t';
    entry += folder;
    return entry;
}

frmSuchformular::frmSuchformular(const app::AppContext& context, const data::Session& session,
                                 app::Dialogs& dialogs, frmMain& main, Navigation& navigation,
                                 TextWidth textWidth)
    : context_(context),
      session_(session),
      dialogs_(dialogs),
      main_(main),
      navigation_(navigation),
      textWidth_(std::move(textWidth)) {
    Text1.SetCaption("Suche nach ...");
    Label2.SetCaption("Wechseln Sie in den gewünschten Pfad und klicken Sie auf Suchen");
    Label1.SetCaption("Anzahl gefunden:");
    gefunden.SetLocked(true);
    Suchen.SetCaption("&Suchen");
    Beenden.SetCaption("&Beenden");
    hilfe.SetCaption("&Hilfe");
    // These controls hold state and are not for input: File1 lists the matching files of the
    // current folder, the others keep what must survive while the main window is unloaded.
    for (Control* hidden : std::initializer_list<Control*>{&File1, &Dateityp, &KEMO_ZielSchalter,
                                                           &KEMO_ImportSchalter, &Merklaufwerk,
                                                           &Merkpfad, &Merkdatei}) {
        hidden->SetVisible(false);
    }
    for (OptionButton* side : {&KEMO_ZielSchalter, &KEMO_ImportSchalter}) {
        side->SetToolTipText("Zeigt den aktiven Suchbereich/Shows the active Search-Area");
    }
    Text1.Move(120, 120, 9375, 255);
    Label2.Move(120, 480, 9375, 255);
    Drive1.Move(120, 840, 4200, 315);
    Dir1.Move(120, 1260, 4200, 1935);
    File1.Move(4440, 1260, 2400, 1935);
    Label1.Move(120, 3300, 1500, 255);
    gefunden.Move(1680, 3300, 1200, 285);
    Filesgefunden.Move(kListLeft, 3720, kResultListWidth, 2400);
    HScroll1.Move(kListLeft, 6120, kResultListWidth, 255);
    Suchen.Move(120, 6480, 1500, 375);
    Beenden.Move(1800, 6480, 1500, 375);
    // The scroll value is the list's width in twips, so the minimum is the unscrolled width.
    HScroll1.SetRange(kResultListWidth, 32767);
    HScroll1.SetSmallChange(kScrollStep);
    HScroll1.SetLargeChange(kScrollStep);
    HScroll1.SetValue(kResultListWidth);

    // The handlers form a chain: a new drive sets the folder, a new folder sets the file list.
    // ListFolder depends on the second link.
    Drive1.Change = [this] { Dir1.SetPath(Drive1.Drive()); };
    Dir1.Change = [this] { File1.SetPath(Dir1.Path()); };
    Dateityp.Change = [this] { File1.SetPattern(Dateityp.Text()); };
    Suchen.Click = [this] { Suchen_Click(); };
    Beenden.Click = [this] { Beenden_Click(); };
    Filesgefunden.DblClick = [this] { Filesgefunden_DblClick(); };
    HScroll1.Change = [this] { HScroll1_Change(); };
    hilfe.Click = [this] { hilfe_Click(); };
}

void frmSuchformular::Load() {
    if (Loaded()) return;
    SetLoaded(true);
    Form_Load();
}

void frmSuchformular::Form_Load() {
    SetCaption(main_.Caption());
    File1.SetPattern(main_.Dateityp.Text());
}

void frmSuchformular::Unload() {
    if (!Loaded()) return;
    SetVisible(false);
    SetLoaded(false);
    // A new load starts without results.
    Filesgefunden.Clear();
    gefunden.SetText("");
    HScroll1.SetValue(kResultListWidth);
    // Oeffnen unloaded the main window, so it is loaded first and the logon name is written into
    // its box afterwards.
    main_.Load();
    main_.Username.SetText(session_.Anmeldename);
}

void frmSuchformular::Oeffnen() {
    Load();
    KEMO_ZielSchalter.SetValue(main_.KEMO_ZielSchalter.Value());
    KEMO_ImportSchalter.SetValue(main_.KEMO_ImportSchalter.Value());
    Dateityp.SetText(main_.Dateityp.Text());
    const bool target = main_.KEMO_ZielSchalter.Value();
    const DriveListBox& drive = target ? main_.KEMO_Drive1 : main_.KEMO_Drive2;
    const DirListBox& dir = target ? main_.KEMO_Dirlist1 : main_.KEMO_Dirlist2;
    const DriveListBox& otherDrive = target ? main_.KEMO_Drive2 : main_.KEMO_Drive1;
    const DirListBox& otherDir = target ? main_.KEMO_Dirlist2 : main_.KEMO_Dirlist1;
    const FileListBox& otherFiles = target ? main_.KEMO_Filelist2 : main_.KEMO_Filelist1;
    // The drive goes first, because its Change handler sets Dir1 to the drive and would otherwise
    // replace the folder set here.
    Drive1.SetDrive(drive.Drive());
    Dir1.SetPath(dir.Path());
    SetCaption(context_.info.Title() +
               (target ? " Suchen nach Zieldatenbank / Search for Target Database"
                       : " Suchen nach Importdatenbank / Search for Import Database"));
    Text1.SetCaption(target ? "Suche nach Zieldatenbank" : "Suche nach Importdatenbank");
    // The inactive half is remembered here; TakeResult puts it back unchanged by the search.
    Merklaufwerk.SetText(otherDrive.Drive());
    Merkpfad.SetText(otherDir.Path());
    Merkdatei.SetText(otherFiles.FileName());
    Dateityp.SetText(main_.Dateityp.Text());
    SetVisible(true);
    // Comes last, since everything above reads the main window's controls.
    main_.Unload();
}

void frmSuchformular::ListFolder() {
    for (const auto& name : File1.Items()) {
        count_ += 1;
        // count_ is a double; without the cast the text would carry decimal places.
        gefunden.SetText(" " + std::to_string(static_cast<long long>(count_)));
        Filesgefunden.AddItem(ResultEntry(name, Dir1.Path(), textWidth_));
    }
}

// Walks depth first without recursion. For each level, next is the index of the subfolder to try
// and path the folder to come back to. A folder is listed once, on entering it, and not again on
// the way back. With 256 levels the walk reaches at most 255 folders below the start.
void frmSuchformular::Suchen_Click() {
    gefunden.SetText("");
    struct Level {
        std::size_t next = 0;
        std::string path;
    };
    std::vector<Level> levels(kSearchLevels);
    std::size_t level = 0;
    count_ = 0;
    Filesgefunden.Clear();
    Dir1.SetVisible(false);
    dialogs_.SetMousePointer(app::kPointerHourglass);

    std::set<std::pair<dev_t, ino_t>> visited;
    if (const auto id = FolderId(Dir1.Path())) visited.insert(*id);
    ListFolder();
    for (;;) {
        const std::vector<std::string> subfolders = Dir1.List();
        bool entered = false;
        while (!entered && levels[level].next < subfolders.size()) {
            const std::string& candidate = subfolders[levels[level].next];
            const auto id = FolderId(candidate);
            // Beyond the deepest level, at a folder seen before (a link to a
            // folder above) or at one that is gone, the walk goes on beside it.
            if (level + 1 < levels.size() && id && !visited.count(*id)) {
                const std::string here = Dir1.Path();
                if (Dir1.SetPath(candidate)) {
                    visited.insert(*id);
                    levels[level].path = here;
                    ListFolder();
                    ++level;
                    entered = true;
                    // Ends the inner loop through its condition and skips the increment below;
                    // next still points at the entered folder until the walk returns from it.
                    continue;
                }
            }
            ++levels[level].next;
        }
        if (entered) continue;
        // Clears the finished level, so that the next sibling entered at this depth starts with
        // its first subfolder. Level 0 finished means the whole tree is done.
        for (std::size_t l = level; l < levels.size(); ++l) levels[l] = Level{};
        if (level == 0) break;
        --level;
        // Steps past the subfolder just completed before going back to its parent; otherwise the
        // walk would stay on the same entry.
        ++levels[level].next;
        Dir1.SetPath(levels[level].path);
    }

    Dir1.SetVisible(true);
    dialogs_.SetMousePointer(app::kPointerDefault);
    dialogs_.MsgBox(count_ == 0 ? "Keine Datei gefunden / no file found"
                                : "Wählen Sie die Datei per Doppelklick in der Ergebnisliste / "
                                  "choose the file by doubleclicking in the result-list",
                    app::kForeground, context_.info.Title());
}

// Widens the list and moves it left by the same amount, in whole steps of 240, so its right edge
// stays at 9615. A value of 10000 lies 625 above the minimum, snaps to 480, and gives width 9855
// and left edge -240.
void frmSuchformular::HScroll1_Change() {
    const int min = HScroll1.Min();
    int value = std::min(HScroll1.Value(), HScroll1.Max());
    if (value > min) {
        value = (value - min) / kScrollStep * kScrollStep + min;
        Filesgefunden.Move(kShiftedLeft - (value - min), Filesgefunden.Top(), value,
                           Filesgefunden.Height());
    } else {
        Filesgefunden.Move(kShiftedLeft, Filesgefunden.Top(), min, Filesgefunden.Height());
    }
    HScroll1.SetValue(value);  // a snapped value runs this once more, unchanged
}

void frmSuchformular::Filesgefunden_DblClick() {
    TakeResult();
}

void frmSuchformular::Beenden_Click() {
    TakeResult();
}

// All values are read into locals before Unload, which clears the result list. The main window
// must be loaded before its controls are written.
void frmSuchformular::TakeResult() {
    const std::string merkLaufwerk = Merklaufwerk.Text();
    const std::string merkPfad = Merkpfad.Text();
    const std::string merkDatei = Merkdatei.Text();

    main_.Load();
    main_.Dateityp.SetText(Dateityp.Text());
    if (Dateityp.Text() == "*.MDB") main_.KEMO_MDB.SetValue(true);
    if (Dateityp.Text() == "*.DBF") main_.KEMO_DBF.SetValue(true);

    const bool target = KEMO_ZielSchalter.Value();
    const std::string drive = Drive1.Drive();
    const std::string entry = Filesgefunden.Text();
    // Splits an entry at its TAB: the folder follows it, the name with its padding precedes it.
    // Without a TAB both parts are empty, and the current folder and the file type pattern take
    // their place.
    const auto tab = entry.find('\t');
    std::string folder = tab == std::string::npos ? std::string() : entry.substr(tab + 1);
    if (folder.empty()) folder = Dir1.Path();
    std::string pattern = tab == std::string::npos ? std::string() : entry.substr(0, tab);
    while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    if (pattern.empty()) pattern = Dateityp.Text();

    Unload();
    main_.Show();

    OptionButton& own = target ? main_.KEMO_ZielSchalter : main_.KEMO_ImportSchalter;
    DriveListBox& ownDrive = target ? main_.KEMO_Drive1 : main_.KEMO_Drive2;
    DirListBox& ownDir = target ? main_.KEMO_Dirlist1 : main_.KEMO_Dirlist2;
    FileListBox& ownFiles = target ? main_.KEMO_Filelist1 : main_.KEMO_Filelist2;
    TextBox& ownBox = target ? main_.Zieldatenbank : main_.Importdatenbank;
    DriveListBox& otherDrive = target ? main_.KEMO_Drive2 : main_.KEMO_Drive1;
    DirListBox& otherDir = target ? main_.KEMO_Dirlist2 : main_.KEMO_Dirlist1;
    FileListBox& otherFiles = target ? main_.KEMO_Filelist2 : main_.KEMO_Filelist1;
    TextBox& otherBox = target ? main_.Importdatenbank : main_.Zieldatenbank;

    own.SetValue(true);
    ownDrive.SetDrive(drive);
    ownDir.SetPath(folder);
    // A chosen file's name serves as the pattern, which narrows the list to that file; the
    // selection of index 0 at the end then picks it.
    ownFiles.SetPattern(pattern);
    otherDrive.SetDrive(merkLaufwerk);
    otherDir.SetPath(merkPfad);
    otherFiles.SetPattern(merkDatei);
    otherBox.SetText(merkDatei.empty() ? std::string() : PathInFolder(merkPfad, merkDatei));
    // Selects the first file in each half, but only where the path box has text and the list is
    // not empty, so index 0 exists.
    for (auto [box, files] : {std::pair{&ownBox, &ownFiles}, std::pair{&otherBox, &otherFiles}}) {
        if (!box->Text().empty() && files->ListCount() > 0) files->SetListIndex(0);
    }
}

void frmSuchformular::hilfe_Click() {
    navigation_.ShowHelp(app::HelpBook(context_));
}

}  // namespace feldwerk::forms
