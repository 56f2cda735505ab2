// The help port: shows the help book in the desktop's viewer. Owned here,
// beside the windows whose help items use it; the Qt implementation starts
// the desktop's default viewer, and the batch road, which has no desktop,
// starts none. Every window's help item goes through ShowHelpFile, the one
// rule for a help that cannot be shown.
#pragma once

#include <filesystem>
#include <string_view>

#include "app/Dialogs.h"

namespace feldwerk::forms {

class Help {
  public:
    virtual ~Help() = default;
    // Starts a viewer on file; false when no viewer could be started.
    virtual bool Open(const std::filesystem::path& file) = 0;
};

// Help where no viewer can be started (the batch road).
class NoHelpViewer : public Help {
  public:
    bool Open(const std::filesystem::path&) override { return false; }
};

// Shows file through help. When the file is missing or no viewer can be
// started, a message titled title names the file; the program goes on.
void ShowHelpFile(Help& help, app::Dialogs& dialogs, const std::filesystem::path& file,
                  std::string_view title);

}  // namespace feldwerk::forms
