// Small pieces the window views share: text conversion, colours, placing a widget
// where its model control stands (twips through the window font's scale),
// mirroring a list and a folder list without echoing the change back to the
// model, mnemonics and tooltips.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/forms/Control.h"
#include "ui/forms/DirListBox.h"
#include "ui/forms/DriveListBox.h"
#include "ui/qt/TwipsScale.h"

namespace feldwerk::qtview {

// Twips per pixel of the 8-point design font; TwipsScale for any other.
inline constexpr int kTwipsPerPixel = 15;

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Fills the widget's background with a model's colour (0xRRGGBB).
void SetBackground(QWidget& widget, int rgb);

// Geometry (through scale), visibility, enabled state and tooltip of the
// control; fallbackTip where the control has no tooltip of its own.
void Place(QWidget& widget, const forms::Control& control, const TwipsScale& scale,
           const QString& fallbackTip = {});

// How a control follows a window grown beyond its design size: the shares of
// the extra width its left edge and its width take, and of the extra height
// its top and its height.
struct Stretch {
    double left = 0, top = 0, width = 0, height = 0;
};

// Place, then moved and widened by the shares of extra (pixels).
void PlaceStretched(QWidget& widget, const forms::Control& control, const TwipsScale& scale,
                    QSize extra, Stretch stretch, const QString& fallbackTip = {});

// The size in twips the controls need: their right and bottom ends, and margin beyond.
QSize DesignExtent(const std::vector<const forms::Control*>& controls, int margin);

// A caption with a mnemonic: as given when it has one ("&" before a letter),
// otherwise with "&" before its first letter that used does not hold yet.
// The chosen letter is added to used.
QString WithMnemonic(const QString& caption, QString& used);

// The text a caption shows: without its mnemonic marks ("&&" stays "&").
QString ShownText(const QString& caption);

// Lets a list choose only what a person chooses: a click or an arrow key
// selects (select runs with the row), Enter or Return on an entry runs
// activate; the keyboard focus entering the list chooses nothing.
void ChooseOnSelection(QListWidget& list, QObject& context, std::function<void(int)> select,
                       std::function<void()> activate);

// Entries and selection; the widget's signals stay quiet meanwhile.
void SyncList(QListWidget& widget, const std::vector<std::string>& items, int index);

// A drive list: the volumes, the chosen one current.
void SyncDrives(QComboBox& widget, const forms::DriveListBox& drives);

// A folder list: the folder itself, "..", then its subfolders by name. The
// row's data holds the folder a double click goes to ("" for the first row).
void SyncFolders(QListWidget& widget, const forms::DirListBox& folders);

}  // namespace feldwerk::qtview
