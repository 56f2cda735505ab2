// The help port with Qt: the help book opens in the desktop's default viewer
// for its file type.
#pragma once

#include <filesystem>

#include "ui/forms/Help.h"

namespace feldwerk::qtview {

class QtHelp : public forms::Help {
  public:
    // False when the desktop could start no viewer for the file.
    bool Open(const std::filesystem::path& file) override;
};

}  // namespace feldwerk::qtview
