// The executable: chooses the implementations of the ports (the console for
// a command line, Qt for the windows) and, on the windows road, creates the
// views. The windows themselves are one WindowSet on both roads. "The
// program ends at once" arrives here as ProgramExit.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <iostream>
#include <string>

#include "app/AppContext.h"
#include "app/CommandLine.h"
#include "app/CommittingDialogs.h"
#include "app/ConsoleDialogs.h"
#include "app/Fehlermeldungen.h"
#include "app/MessageStyle.h"
#include "app/OdbcRegistry.h"
#include "app/ProgramExit.h"
#include "app/ProgramFolder.h"
#include "data/ado/Session.h"
#include "data/values/DataError.h"
#include "report/Printer.h"
#include "ui/forms/Help.h"
#include "ui/forms/WindowSet.h"
#include "ui/qt/BerichtView.h"
#include "ui/qt/MainView.h"
#include "ui/qt/QtDialogs.h"
#include "ui/qt/QtExit.h"
#include "ui/qt/QtHelp.h"
#include "ui/qt/QtPrinter.h"
#include "ui/qt/QtTranslations.h"
#include "ui/qt/SplashView.h"
#include "ui/qt/SuchformularView.h"
#include "ui/qt/TabellenView.h"
#include "ui/qt/VergleichView.h"
#include "ui/qt/ViewHelpers.h"

namespace {

using namespace feldwerk;

int Run(int argc, char** argv) {
    const std::string commandLine = app::JoinArguments(argc, argv);
    app::AppContext context;
    context.info.major = FELDWERK_VERSION_MAJOR;
    context.info.minor = FELDWERK_VERSION_MINOR;
    context.info.revision = FELDWERK_VERSION_PATCH;
    const auto folderSources = app::ProcessProgramFolderSources();
    context.executableFolder = folderSources.executableFolder;
    context.resourceFolder = app::InstalledResourceFolder();
    context.programFolder = app::ProgramFolderAtStart(folderSources);
    data::Session session;
    app::OdbcRegistry registry;

    if (!commandLine.empty()) {
        // Without any window and without a display: every message on the console.
        app::ConsoleDialogs console(std::cout);
        report::NoPrinter printer;
        forms::NoHelpViewer help;
        forms::WindowSet windows(context, session,
                                 {console, printer, help, registry, forms::FixedPitchWidth, 15360,
                                  11520, std::cout, std::cerr},
                                 commandLine);
        windows.splash.Load();  // every non-empty command line ends the program in here
        return app::kExitNormal;
    }

    QApplication application(argc, argv);
    // Qt's standard buttons in German for a German desktop.
    const qtview::QtTranslations translations(QLocale::system());
    // Ties the windows to the menu entry feldwerk.desktop (its name and icon).
    QGuiApplication::setDesktopFileName("feldwerk");
    qtview::QtExit exit;
    qtview::QtDialogs qtDialogs(exit);
    qtview::QtPrinter printer;
    qtview::QtHelp help;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    forms::WindowSet windows(
        context, session,
        {qtDialogs, printer, help, registry, qtview::TextWidthIn(QApplication::font()),
         screen.width() * qtview::kTwipsPerPixel, screen.height() * qtview::kTwipsPerPixel,
         std::cout, std::cerr},
        commandLine);
    // Whenever the program waits for the user, what it wrote reaches the file
    // and other programs may write it.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [&session] { app::CommitSession(session); });
    exit.SetReports({
        [&windows](const data::DataError& e) {
            windows.Dialogs().MsgBox("Fehler # " + app::NumberWithSign(e.Number()) +
                                         " wurde ausgelöst von " + e.Source() + "\r" +
                                         e.Description(),
                                     app::kOkOnly, "Fehler");
        },
        // Not through the committing dialogs: nothing more is written.
        [&qtDialogs, &windows](const std::string& what) {
            qtDialogs.MsgBox("Unerwarteter Fehler: " + what + "! Programm wird beendet!\r" +
                                 "Unexpected error: " + what + "! Programm will be stopped!",
                             app::kCritical, windows.MainCaption());
        },
    });

    windows.splash.Load();
    qtview::MainView mainView(windows.main, exit);
    qtview::TabellenView tablesView(windows.tables, exit);
    qtview::SuchformularView searchView(windows.search, exit);
    qtview::VergleichView comparisonView(windows.comparison, exit);
    qtview::BerichtView reportView(windows.report, exit);
    qtview::SplashView splashView(windows.splash, exit);
    windows.splash.Show();
    const int code = QApplication::exec();
    return exit.Pending().value_or(code);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const feldwerk::app::ProgramExit& exit) {
        return exit.Code();
    } catch (const std::exception& e) {
        std::cerr << "KEMO-Feldwerk: " << e.what() << '\n';
        return feldwerk::app::kExitFatal;
    }
}
