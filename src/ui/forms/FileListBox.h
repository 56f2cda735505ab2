// A file list: the files of a folder (Path) that match a pattern, as a list
// box whose selected entry is the chosen file name. A new path or pattern
// lists again and clears the selection.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "ui/forms/FileSystemListing.h"
#include "ui/forms/ListBox.h"

namespace feldwerk::forms {

class FileListBox : public ListBox {
  public:
    using ListBox::ListBox;

    const std::string& Path() const noexcept { return path_; }
    // Returns false, changing nothing, when the text names no folder.
    bool SetPath(const std::string& path) {
        std::error_code error;
        if (path.empty() || !std::filesystem::is_directory(path, error)) return false;
        path_ = NormalFolder(path);
        Refresh();
        return true;
    }
    const std::string& Pattern() const noexcept { return pattern_; }
    void SetPattern(std::string pattern) {
        pattern_ = std::move(pattern);
        Refresh();
    }
    // The selected file name; "" when none.
    std::string FileName() const { return Text(); }
    // Lists the folder again.
    void Refresh() {
        Clear();
        if (path_.empty()) return;
        for (auto& name : MatchingFiles(path_, pattern_)) AddItem(std::move(name));
    }
    // Run by the view when the list gets the keyboard focus.
    void Focus() {
        if (GotFocus) GotFocus();
    }

    std::function<void()> GotFocus;

  private:
    std::string path_;
    std::string pattern_ = kDatabaseFileType;
};

}  // namespace feldwerk::forms
