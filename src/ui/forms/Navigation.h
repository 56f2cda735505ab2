// The moves between the windows: what one window asks of the others (show
// the table or the comparison window, unload the later windows, the title
// and table name they share, the help, the batch run). One object does them
// for all windows (WindowSet); a window sees only this face of it.
#pragma once

#include <filesystem>
#include <string>

namespace feldwerk::forms {

class Navigation {
  public:
    virtual ~Navigation() = default;

    // The main window's caption, the title of most messages.
    virtual std::string MainCaption() const = 0;
    // The table chosen in the table window.
    virtual std::string TableName() const = 0;

    // Shows the table window, loading it (and opening both databases) when
    // it is not loaded. Throws ProgramExit as the table window's load does.
    virtual void ShowTables() = 0;
    // Shows the comparison window after a table was chosen. Throws DataError
    // from its load, ProgramExit after its fatal messages.
    virtual void ShowComparison() = 0;
    // Opens the search window for the main window's active half.
    virtual void OpenSearch() = 0;
    // Shows the report window modal; returns when it is closed.
    virtual void ShowReport() = 0;
    // True while a window other than the main window is loaded.
    virtual bool OtherWindowsLoaded() const = 0;
    // Unloads the comparison window and then the table window, each only
    // when loaded; their unload handling runs.
    virtual void UnloadLaterWindows() = 0;

    // Shows the help file in the help viewer; when it cannot, a message
    // names the file (ShowHelpFile).
    virtual void ShowHelp(const std::filesystem::path& file) = 0;

    // Hands the program to the batch runner; returns the exit code the
    // program ends with.
    virtual int RunBatch() = 0;
};

}  // namespace feldwerk::forms
