// A folder list: the chosen folder (Path) and its subfolders. Setting the
// path runs Change when it changes; a path that is no folder is refused.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/forms/Control.h"
#include "ui/forms/FileSystemListing.h"

namespace feldwerk::forms {

class DirListBox : public Control {
  public:
    using Control::Control;

    const std::string& Path() const noexcept { return path_; }
    // Returns false, changing nothing, when the text names no folder.
    bool SetPath(const std::string& path) {
        std::error_code error;
        if (path.empty() || !std::filesystem::is_directory(path, error)) return false;
        const std::string normal = NormalFolder(path);
        if (normal == path_) return true;
        path_ = normal;
        subfolders_ = Subfolders(path_);
        Notify();
        if (Change) Change();
        return true;
    }
    // The subfolders of Path, as full paths in list order.
    const std::vector<std::string>& List() const noexcept { return subfolders_; }
    std::size_t ListCount() const noexcept { return subfolders_.size(); }
    // Reads the subfolders again.
    void Refresh() {
        if (path_.empty()) return;
        subfolders_ = Subfolders(path_);
        Notify();
    }
    // Run by the view when the list gets the keyboard focus.
    void Focus() {
        if (GotFocus) GotFocus();
    }

    std::function<void()> Change;
    std::function<void()> GotFocus;

  private:
    std::string path_;
    std::vector<std::string> subfolders_;
};

}  // namespace feldwerk::forms
