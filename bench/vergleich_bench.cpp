// Interactive figures of the comparison window on a large pair, driven
// through the window models as a user would, without a display:
//   vergleich_bench ZIEL IMPORT TABLE RECORD
// prints the time of opening the comparison window (choosing TABLE in the
// table window) and of typing RECORD into the import record box.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "HeadlessWindows.h"
#include "ScriptedDialogs.h"
#include "app/AppContext.h"
#include "app/ProgramExit.h"
#include "data/ado/Session.h"

using namespace feldwerk;

namespace {

template <class F>
double Seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: vergleich_bench ZIEL IMPORT TABLE RECORD\n");
        return 2;
    }
    try {
        app::AppContext context;
        context.programFolder = std::filesystem::temp_directory_path();
        data::Session session;
        forms::ScriptedDialogs dialogs;
        testing::HeadlessWindows headless(context, session, dialogs);
        forms::frmMain& main = headless.windows.main;
        forms::frmTabellen& tables = headless.windows.tables;
        forms::frmVergleich& comparison = headless.windows.comparison;
        main.Show();
        main.Zieldatenbank.SetText(argv[1]);
        main.Importdatenbank.SetText(argv[2]);
        const double tablesSeconds = Seconds([&] { main.Tables.Press(); });
        tables.List1.SetText(argv[3]);
        const double openSeconds = Seconds([&] { tables.cmdAuswahl.Press(); });
        if (!comparison.Loaded()) {
            std::fprintf(stderr, "the comparison window did not open (%zu messages)\n",
                         dialogs.calls.size());
            for (const auto& c : dialogs.calls) std::fprintf(stderr, "  %s\n", c.text.c_str());
            return 1;
        }
        const double moveSeconds = Seconds([&] { comparison.Text2.SetText(argv[4]); });
        std::printf(
            "table window %.3f s, open comparison window %.3f s, move to record %s %.3f s"
            " (box shows %s)\n",
            tablesSeconds, openSeconds, argv[4], moveSeconds, comparison.Text2.Text().c_str());
    } catch (const app::ProgramExit& e) {
        std::fprintf(stderr, "the program ended with %d\n", e.Code());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vergleich_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
