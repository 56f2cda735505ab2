/*
 * Runs the start-up window through its load, which carries out the whole program start: version
 * check, driver lookup, main window, logon name and command line. The services it needs are
 * replaced by lambdas over fixture members and by a fake registry, so a test sets version, logon
 * or registry values first and then calls Start. A start that ends the program arrives as a
 * ProgramExit exception, which Start turns into a number; an interactive start returns and leaves
 * the main window loaded but hidden until the splash is dismissed.
 */
#include "ui/forms/frmSplash.h"

#include <gtest/gtest.h>

#include "app/PlatformName.h"

#include "FakeRegistry.h"
#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "app/ProgramExit.h"

namespace feldwerk::forms {
namespace {

using app::Hive;

class frmSplashTest : public ::testing::Test {
  protected:
    frmSplashTest() {
        context.info.major = 1;
        context.info.minor = 2;
        context.info.revision = 3;
        // Two different folders, so the checks can tell that the current folder follows
        // programFolder while the help file is found under executableFolder.
        context.programFolder = "/srv/kemo";
        context.executableFolder = "/opt/feldwerk";
    }

    StartupServices Services() {
        // The lambdas capture this and read version and logon when they are called, so a test may
        // still change them just before Start.
        return StartupServices{
            dialogs,
            registry,
            [this] { return version; },
            [this] { return logon; },
            [this](const std::filesystem::path& folder) { currentFolders.push_back(folder); },
        };
    }

    // Loads the start-up window; the exit code when the program ended, else -1.
    int Start(frmSplash& splash) {
        try {
            splash.Load();
            // The exit codes expected in these tests are 0, 1 and 2, so -1 cannot be mistaken for
            // one.
            return -1;
        } catch (const app::ProgramExit& exit) {
            return exit.Code();
        }
    }

    app::AppContext context;
    data::Session session;
    ScriptedDialogs dialogs;
    testing::FakeRegistry registry;
    std::optional<std::string> version = "2.8";
    std::optional<std::string> logon = "anna";
    std::vector<std::filesystem::path> currentFolders;
    testing::RecordingNavigation navigation;
    int& batchRuns = navigation.batchRuns;
    int& batchExit = navigation.batchExit;
};

TEST_F(frmSplashTest, InteractiveStartFillsTheWindowAndWaits) {
    frmMain main(context, dialogs, session, navigation);
    frmSplash splash(context, session, Services(), main, navigation, "");
    EXPECT_EQ(Start(splash), -1);

    // Kept in a named string because labels stores only the pointer from c_str().
    const std::string platform = "Plattform: " + app::PlatformName();
    const std::pair<const Label*, const char*> labels[] = {
        {&splash.Label1, "Programmname:"},      {&splash.lblProductName, "KEMO-Feldwerk"},
        {&splash.lblVersion, "Version: 1.2.3"}, {&splash.lblPlatform, platform.c_str()},
        {&splash.Label2, "MDAC-Version: 2.8"},
    };
    for (const auto& [label, caption] : labels) EXPECT_EQ(label->Caption(), caption);
    EXPECT_EQ(splash.Text1.Text(), context.info.comments);
    EXPECT_EQ(splash.Command1.Caption(), "Weiter");
    EXPECT_EQ(splash.Caption(), "KEMO-Feldwerk Version: 1.2.3");
    EXPECT_FALSE(splash.Visible());
    EXPECT_TRUE(dialogs.calls.empty());

    EXPECT_TRUE(main.Loaded());
    EXPECT_FALSE(main.Visible());
    EXPECT_EQ(main.Caption(), "KEMO-Feldwerk Version: 1.2.3");
    EXPECT_EQ(main.Username.Text(), "anna");
    EXPECT_EQ(session.Anmeldename, "anna");
    EXPECT_EQ(session.Befehlszeile, "");
    // The start sets the current folder twice, both times to the program folder.
    EXPECT_EQ(currentFolders, (std::vector<std::filesystem::path>{"/srv/kemo", "/srv/kemo"}));
    EXPECT_EQ(context.helpFile, "/opt/feldwerk/Hilfe/KEMO-Feldwerk.html");
    EXPECT_EQ(main.helpFile, context.helpFile);
    EXPECT_EQ(batchRuns, 0);
}

TEST_F(frmSplashTest, ButtonFrameOrKeyUnloadsAndShowsTheMainWindow) {
    const std::function<void(frmSplash&)> continues[] = {
        [](frmSplash& s) { s.Command1.Press(); },
        [](frmSplash& s) { s.fraMainFrame.Press(); },
        [](frmSplash& s) { s.Form_KeyPress(' '); },
    };
    for (const auto& go : continues) {
        frmMain main(context, dialogs, session, navigation);
        frmSplash splash(context, session, Services(), main, navigation, "");
        ASSERT_EQ(Start(splash), -1);
        splash.Show();
        EXPECT_TRUE(splash.Visible());
        go(splash);
        EXPECT_FALSE(splash.Loaded());
        EXPECT_FALSE(splash.Visible());
        EXPECT_TRUE(main.Visible());
        EXPECT_EQ(main.Username.Text(), "anna");
    }
}

TEST_F(frmSplashTest, CommandLineDispatch) {
    struct Case {
        const char* commandLine;
        int batchExit;
        int exitCode;
        int batchRuns;
        const char* message;  // nullptr: none
    };
    // The parameter is compared exactly: a capital B or a trailing space makes it unknown and ends
    // with 2, and the message repeats it as typed. For /batch the exit code is that of the batch
    // run, so a batchExit of 1 ends the program with 1, while /? ends with 0 without a run.
    const Case cases[] = {
        {"/batch", 0, 0, 1, nullptr},
        {"/batch", 1, 1, 1, nullptr},
        {"/?", 0, 0, 0,
         "Sie können das Programm mit dem Parameter /batch starten\rDadurch wird die "
         "Batchverarbeitung mittels der Datei Batch.cfg gestartet\r\rYou can start the Programm "
         "with the Argument /batch\rThen the Programm will work in batch-mode defined over the "
         "file Batch.cfg"},
        {"/Batch", 0, 2, 0,
         "/Batch ist kein gültiger Befehlszeilenparameter!\rerlaubt: /batch\r/Batch is no "
         "possible Argument!\rallowed: /batch"},
        {"/batch ", 0, 2, 0,
         "/batch  ist kein gültiger Befehlszeilenparameter!\rerlaubt: /batch\r/batch  is no "
         "possible Argument!\rallowed: /batch"},
        {"x", 0, 2, 0,
         "x ist kein gültiger Befehlszeilenparameter!\rerlaubt: /batch\rx is no possible "
         "Argument!\rallowed: /batch"},
    };
    for (const auto& c : cases) {
        // batchRuns refers to navigation's counter, which outlives the windows of one case, so it
        // is reset here.
        batchRuns = 0;
        batchExit = c.batchExit;
        dialogs.calls.clear();
        frmMain main(context, dialogs, session, navigation);
        frmSplash splash(context, session, Services(), main, navigation, c.commandLine);
        EXPECT_EQ(Start(splash), c.exitCode) << c.commandLine;
        EXPECT_EQ(batchRuns, c.batchRuns) << c.commandLine;
        EXPECT_EQ(session.Befehlszeile, c.commandLine);
        EXPECT_EQ(main.Username.Text(), "anna") << "the start-up ran first";
        EXPECT_FALSE(splash.Visible());
        if (c.message == nullptr) {
            EXPECT_TRUE(dialogs.calls.empty()) << c.commandLine;
        } else {
            ASSERT_EQ(dialogs.calls.size(), 1u) << c.commandLine;
            EXPECT_EQ(dialogs.calls[0].text, c.message);
            EXPECT_EQ(dialogs.calls[0].style, 65536);
            EXPECT_EQ(dialogs.calls[0].title, "KEMO-Feldwerk Version: 1.2.3");
        }
    }
}

TEST_F(frmSplashTest, StepsRunInOrderAndAFailedStepEndsAtOnce) {
    // A version below 2.80 only gives a message, and the start goes on to the next step.
    version = "2.7";
    // The interactive test has no such entry and sees no message; with this one the driver step
    // reports a failure and ends the start with code 1.
    registry.values[{Hive::LocalMachine,
                     "SOFTWARE\\ODBC\\ODBCINST.INI\\Microsoft Access Driver (*.mdb)", "Driver"}] = {
        "", app::kRegSz};
    frmMain main(context, dialogs, session, navigation);
    frmSplash splash(context, session, Services(), main, navigation, "/batch");
    EXPECT_EQ(Start(splash), 1);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].text,
              "Die MDAC Version ist < 2.80!\rBitte installieren Sie eine neuere Version!");
    EXPECT_EQ(dialogs.calls[1].text, "Es wurde kein Access ODBC Treiber gefunden.");
    EXPECT_EQ(dialogs.calls[1].style, 17);
    EXPECT_EQ(dialogs.calls[1].title, "KEMO-Feldwerk");
    EXPECT_EQ(splash.Label2.Caption(), "MDAC-Version: 2.7");
    // The driver step comes before the main window, the current folder and the command line, so
    // none of them shows a trace although /batch was passed.
    EXPECT_FALSE(main.Loaded());
    EXPECT_TRUE(currentFolders.empty());
    EXPECT_EQ(batchRuns, 0);
    EXPECT_EQ(session.Befehlszeile, "");
}

TEST_F(frmSplashTest, DataSourceIsRegisteredForTheFoundDriver) {
    registry.values[{Hive::LocalMachine,
                     "SOFTWARE\\ODBC\\ODBCINST.INI\\Microsoft Access-Treiber (*.mdb)", "Driver"}] =
        {"/usr/lib/de.so", app::kRegSz};
    frmMain main(context, dialogs, session, navigation);
    frmSplash splash(context, session, Services(), main, navigation, "");
    EXPECT_EQ(Start(splash), -1);
    // The order is part of the check: the data source's own key, its Engines\Jet subkey, then the
    // list of data sources. The Driver value written must be the path found for the installed
    // driver.
    EXPECT_EQ(registry.writtenKeys,
              (std::vector<std::string>{"SOFTWARE\\ODBC\\ODBC.INI\\KEMO-Access",
                                        "SOFTWARE\\ODBC\\ODBC.INI\\KEMO-Access\\Engines\\Jet",
                                        "SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources"}));
    const auto driver =
        registry.values[{Hive::LocalMachine, "SOFTWARE\\ODBC\\ODBC.INI\\KEMO-Access", "Driver"}];
    EXPECT_EQ(driver.data, "/usr/lib/de.so");
}

TEST_F(frmSplashTest, LogonNameFromTheRegistryOrTheEnd) {
    // With no logon name from the service, the name is taken from the CurrentUser value. It
    // reaches the Username box, while session.Anmeldename stays empty.
    logon = std::nullopt;
    {
        registry.values[{Hive::LocalMachine, "System\\CurrentControlSet\\Control", "CurrentUser"}] =
            {"bob", app::kRegSz};
        frmMain main(context, dialogs, session, navigation);
        frmSplash splash(context, session, Services(), main, navigation, "");
        EXPECT_EQ(Start(splash), -1);
        EXPECT_EQ(main.Username.Text(), "bob");
        EXPECT_EQ(session.Anmeldename, "");
    }
    // The first start left traces in both: without the registry value no name is left to find, and
    // the folder list must begin empty for the check at the end.
    registry.values.clear();
    currentFolders.clear();
    frmMain main(context, dialogs, session, navigation);
    frmSplash splash(context, session, Services(), main, navigation, "");
    EXPECT_EQ(Start(splash), 1);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text,
              "Aktueller User konnte nicht ermittelt werden, Programm wird beendet!");
    EXPECT_EQ(dialogs.calls[0].title, "KEMO-Feldwerk Version: 1.2.3") << "the main window's";
    // The logon step comes after the main window's load and before the current folder is set, so a
    // failure here leaves the main window loaded but hidden.
    EXPECT_TRUE(main.Loaded());
    EXPECT_FALSE(main.Visible());
    EXPECT_TRUE(currentFolders.empty());
}

}  // namespace
}  // namespace feldwerk::forms
