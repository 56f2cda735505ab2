// A drive list: the mounted volumes, one of them chosen. Setting the drive
// to any existing path chooses the volume that holds it and runs Change when
// the chosen volume changes.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/forms/Control.h"
#include "ui/forms/FileSystemListing.h"

namespace feldwerk::forms {

class DriveListBox : public Control {
  public:
    explicit DriveListBox(std::string name) : Control(std::move(name)) { Refresh(); }

    const std::string& Drive() const noexcept { return drive_; }
    // Returns false, changing nothing, when the path does not exist.
    bool SetDrive(const std::string& path) {
        const auto volume = VolumeOf(path);
        if (!volume) return false;
        if (std::find(volumes_.begin(), volumes_.end(), *volume) == volumes_.end()) {
            volumes_.push_back(*volume);
        }
        if (Assign(drive_, *volume) && Change) Change();
        return true;
    }
    const std::vector<std::string>& List() const noexcept { return volumes_; }
    // Reads the mounted volumes again.
    void Refresh() {
        volumes_ = MountedVolumes();
        if (!drive_.empty() &&
            std::find(volumes_.begin(), volumes_.end(), drive_) == volumes_.end()) {
            volumes_.push_back(drive_);
        }
        Notify();
    }
    // Run by the view when the list gets the keyboard focus.
    void Focus() {
        if (GotFocus) GotFocus();
    }

    std::function<void()> Change;
    std::function<void()> GotFocus;

  private:
    std::string drive_;
    std::vector<std::string> volumes_;
};

}  // namespace feldwerk::forms
