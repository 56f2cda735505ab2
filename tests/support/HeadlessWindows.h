// The program's windows without a display, as the tests and the benchmarks
// drive them: one WindowSet with ports that print nothing, start no help
// viewer and read no registry, and the batch runner's lines kept in memory.
#pragma once

#include <sstream>

#include "FakeRegistry.h"
#include "report/Printer.h"
#include "ui/forms/Help.h"
#include "ui/forms/WindowSet.h"

namespace feldwerk::testing {

class HeadlessWindows {
  public:
    // help, when given, takes the place of a help that starts no viewer.
    // Nothing is owned; everything must outlive this object.
    HeadlessWindows(app::AppContext& context, data::Session& session, app::Dialogs& dialogs,
                    forms::Help* help = nullptr)
        : windows(context, session,
                  {dialogs, printer, help != nullptr ? *help : noViewer, registry,
                   forms::FixedPitchWidth, 15360, 11520, summary, progress},
                  "") {}

    report::NoPrinter printer;
    forms::NoHelpViewer noViewer;
    FakeRegistry registry;
    std::ostringstream summary;
    std::ostringstream progress;
    forms::WindowSet windows;  // declared last: made with the ports above
};

}  // namespace feldwerk::testing
