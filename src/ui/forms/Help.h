// The help port: shows the help book in the desktop's viewer. Owned here,
// beside the windows whose help items use it; the Qt implementation starts
// the desktop's default viewer, and the batch road, which has no desktop,
// starts none.
#pragma once

#include <filesystem>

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

}  // namespace feldwerk::forms
