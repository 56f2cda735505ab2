// The executable: wires the layers together. A non-empty command line runs
// without any window, with every message on the console; an empty one starts
// the windows. "The program ends at once" arrives here as ProgramExit.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>

#include "app/AppContext.h"
#include "app/CommandLine.h"
#include "app/CommittingDialogs.h"
#include "app/ConsoleDialogs.h"
#include "app/Fehlermeldungen.h"
#include "app/LogonName.h"
#include "app/MessageStyle.h"
#include "app/OdbcRegistry.h"
#include "app/ProgramExit.h"
#include "app/ProgramFolder.h"
#include "data/ado/Connection.h"
#include "data/ado/Session.h"
#include "data/values/DataError.h"
#include "ui/forms/Batchverarbeitung.h"
#include "ui/forms/frmBericht.h"
#include "ui/forms/frmMain.h"
#include "ui/forms/frmSplash.h"
#include "ui/forms/frmSuchformular.h"
#include "ui/forms/frmTabellen.h"
#include "ui/forms/frmVergleich.h"
#include "ui/qt/BerichtView.h"
#include "ui/qt/MainView.h"
#include "ui/qt/QtDialogs.h"
#include "ui/qt/QtExit.h"
#include "ui/qt/QtPrinter.h"
#include "ui/qt/QtTranslations.h"
#include "ui/qt/SplashView.h"
#include "ui/qt/SuchformularView.h"
#include "ui/qt/TabellenView.h"
#include "ui/qt/VergleichView.h"
#include "ui/qt/ViewHelpers.h"

namespace {

using namespace feldwerk;

forms::StartupServices Services(app::Dialogs& dialogs, app::RegistryView& registry,
                                std::function<int()> runBatch) {
    return forms::StartupServices{
        dialogs,
        registry,
        [] { return std::optional<std::string>(data::DataLayerVersion()); },
        app::SystemLogonName,
        [](const std::filesystem::path& folder) {
            std::error_code ignored;  // a missing folder shows when its files are used
            std::filesystem::current_path(folder, ignored);
        },
        std::move(runBatch),
    };
}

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
        // The batch drives the same window models as the Qt road, headless.
        app::ConsoleDialogs console(std::cout);
        app::CommittingDialogs dialogs(console, session);
        forms::frmMain mainWindow(context, dialogs, session);
        std::function<void()> unloadLaterWindows;
        app::Fehlermeldungen errors(
            dialogs, context, session, [&mainWindow] { return mainWindow.Caption(); },
            [&unloadLaterWindows] {
                if (unloadLaterWindows) unloadLaterWindows();
            });
        forms::frmTabellen tables(
            context, session, dialogs, mainWindow,
            [&errors](const app::ErrorInfo& e) { errors.Fehlerauswertung(e); });
        mainWindow.showTables = [&tables] { tables.Show(); };
        forms::frmVergleich comparison(forms::VergleichInputs{
            session,
            context,
            dialogs,
            [&tables] { return tables.List1.Text(); },
            [&mainWindow] { return mainWindow.Caption(); },
            [&tables] { tables.Show(); },
            15360,
            11520,
            nullptr,  // no report run without a window
            {},       // no help without a window
        });
        tables.showComparison = [&comparison] { comparison.Show(); };
        unloadLaterWindows = [&comparison, &tables] {
            if (comparison.Loaded()) comparison.Unload();
            tables.Unload();
        };
        mainWindow.otherWindowsLoaded = [&] { return tables.Loaded() || comparison.Loaded(); };
        mainWindow.unloadOtherWindows = unloadLaterWindows;
        forms::Batchverarbeitung runner(context, session, dialogs,
                                        forms::BatchWindows{mainWindow, tables, comparison},
                                        std::cout, std::cerr);
        forms::frmSplash splash(
            context, session, Services(dialogs, registry, [&runner] { return runner.Batchlauf(); }),
            mainWindow, commandLine);
        splash.Load();  // every non-empty command line ends the program in here
        return app::kExitNormal;
    }

    QApplication application(argc, argv);
    // Qt's standard buttons in German for a German desktop.
    const qtview::QtTranslations translations(QLocale::system());
    // Ties the windows to the menu entry feldwerk.desktop (its name and icon).
    QGuiApplication::setDesktopFileName("feldwerk");
    qtview::QtExit exit;
    qtview::QtDialogs qtDialogs(exit);
    app::CommittingDialogs dialogs(qtDialogs, session);
    // Whenever the program waits for the user, what it wrote reaches the file
    // and other programs may write it.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [&session] { app::CommitSession(session); });
    forms::frmMain mainWindow(context, dialogs, session);
    exit.SetReports({
        [&dialogs](const data::DataError& e) {
            dialogs.MsgBox("Fehler # " + app::NumberWithSign(e.Number()) + " wurde ausgelöst von " +
                               e.Source() + "\r" + e.Description(),
                           app::kOkOnly, "Fehler");
        },
        // Not through the committing dialogs: nothing more is written.
        [&qtDialogs, &mainWindow](const std::string& what) {
            qtDialogs.MsgBox("Unerwarteter Fehler: " + what + "! Programm wird beendet!\r" +
                                 "Unexpected error: " + what + "! Programm will be stopped!",
                             app::kCritical, mainWindow.Caption());
        },
    });
    // Set once the windows exist: unloads them, the most recently loaded first.
    std::function<void()> unloadLaterWindows;
    app::Fehlermeldungen errors(
        dialogs, context, session, [&mainWindow] { return mainWindow.Caption(); },
        [&unloadLaterWindows] {
            if (unloadLaterWindows) unloadLaterWindows();
        });
    forms::frmTabellen tables(context, session, dialogs, mainWindow,
                              [&errors](const app::ErrorInfo& e) { errors.Fehlerauswertung(e); });
    forms::frmSuchformular search(context, session, dialogs, mainWindow,
                                  qtview::TextWidthIn(QApplication::font()));
    const auto showHelp = [](const std::filesystem::path& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    };
    mainWindow.showTables = [&tables] { tables.Show(); };
    mainWindow.openSearch = [&search] { search.Oeffnen(); };
    mainWindow.showHelp = showHelp;
    tables.showHelp = showHelp;
    search.showHelp = showHelp;
    qtview::QtPrinter printer;
    // Set once the report window's view exists: its modal loop.
    std::function<void()> runReportModal;
    forms::frmBericht reportWindow(
        context, mainWindow, forms::BerichtServices{dialogs, printer, showHelp, [&runReportModal] {
                                                        if (runReportModal) runReportModal();
                                                    }});
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    forms::frmVergleich comparison(forms::VergleichInputs{
        session,
        context,
        dialogs,
        [&tables] { return tables.List1.Text(); },
        [&mainWindow] { return mainWindow.Caption(); },
        [&tables] { tables.Show(); },
        screen.width() * qtview::kTwipsPerPixel,
        screen.height() * qtview::kTwipsPerPixel,
        nullptr,  // a report run writes its own file for exactly its duration
        showHelp,
        &std::cerr,
        {},
        [&reportWindow] { reportWindow.Show(true); },
    });
    tables.showComparison = [&comparison] { comparison.Show(); };
    unloadLaterWindows = [&comparison, &tables] {
        if (comparison.Loaded()) comparison.Unload();
        tables.Unload();
    };
    mainWindow.otherWindowsLoaded = [&] {
        return tables.Loaded() || search.Loaded() || comparison.Loaded();
    };
    mainWindow.unloadOtherWindows = unloadLaterWindows;

    forms::frmSplash splash(context, session, Services(dialogs, registry, {}), mainWindow,
                            commandLine);
    splash.Load();
    qtview::MainView mainView(mainWindow, exit);
    qtview::TabellenView tablesView(tables, exit);
    qtview::SuchformularView searchView(search, exit);
    qtview::VergleichView comparisonView(comparison, exit);
    qtview::BerichtView reportView(reportWindow, exit);
    runReportModal = [&reportView] { reportView.RunModal(); };
    qtview::SplashView splashView(splash, exit);
    splash.Show();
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
