// Small pieces the window views share: text conversion, placing a widget
// where its model control stands (twips at 15 per pixel), mirroring a list
// and a folder list without echoing the change back to the model.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "ui/forms/Control.h"
#include "ui/forms/DirListBox.h"
#include "ui/forms/DriveListBox.h"

namespace feldwerk::qtview {

inline constexpr int kTwipsPerPixel = 15;

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Geometry, visibility and enabled state of the control.
void Place(QWidget& widget, const forms::Control& control);

// Entries and selection; the widget's signals stay quiet meanwhile.
void SyncList(QListWidget& widget, const std::vector<std::string>& items, int index);

// A drive list: the volumes, the chosen one current.
void SyncDrives(QComboBox& widget, const forms::DriveListBox& drives);

// A folder list: the folder itself, "..", then its subfolders by name. The
// row's data holds the folder a double click goes to ("" for the first row).
void SyncFolders(QListWidget& widget, const forms::DirListBox& folders);

}  // namespace feldwerk::qtview
