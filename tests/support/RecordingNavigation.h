// The moves between windows for a window tested on its own: counts what the
// window asked of the others, records the help files it showed, and answers
// with the title and table name the test gives. A move does nothing more
// unless the test gives it something to do.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/forms/Navigation.h"

namespace feldwerk::testing {

class RecordingNavigation : public forms::Navigation {
  public:
    std::function<std::string()> mainCaption = [] { return std::string("Titel"); };
    std::string tableName;
    bool otherWindowsLoaded = false;
    int batchExit = 0;
    // What a move does besides being counted; unset: nothing.
    std::function<void()> showTables, showComparison, openSearch, showReport;

    int tablesShown = 0;
    int comparisonsShown = 0;
    int searchesOpened = 0;
    int reportsShown = 0;
    int laterWindowsUnloaded = 0;
    int batchRuns = 0;
    std::vector<std::filesystem::path> helpShown;

    std::string MainCaption() const override { return mainCaption(); }
    std::string TableName() const override { return tableName; }
    void ShowTables() override { Count(tablesShown, showTables); }
    void ShowComparison() override { Count(comparisonsShown, showComparison); }
    void OpenSearch() override { Count(searchesOpened, openSearch); }
    void ShowReport() override { Count(reportsShown, showReport); }
    bool OtherWindowsLoaded() const override { return otherWindowsLoaded; }
    void UnloadLaterWindows() override { ++laterWindowsUnloaded; }
    void ShowHelp(const std::filesystem::path& file) override { helpShown.push_back(file); }
    int RunBatch() override {
        ++batchRuns;
        return batchExit;
    }

  private:
    static void Count(int& count, const std::function<void()>& then) {
        ++count;
        if (then) then();
    }
};

}  // namespace feldwerk::testing
