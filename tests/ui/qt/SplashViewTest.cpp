/*
 * Checks the start-up window against its model: the view must show the model's texts, follow later
 * changes, and lead on to the main window. The fixture builds the models with faked services and
 * loads the splash before a view is attached. Input sent to the view's widgets goes to the model,
 * and the tests then look at both the model's state and the visible windows.
 */
#include "ui/qt/SplashView.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "FakeRegistry.h"
#include "QtTestApp.h"
#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "app/PlatformName.h"
#include "ui/qt/MainView.h"

namespace feldwerk::qtview {
namespace {

// The order of the members matters: main and splash are built from the ones above them, and
// Services() is already called while splash is being initialised.
class SplashViewTest : public ::testing::Test {
  protected:
    SplashViewTest() : splash(context, session, Services(), main, navigation, "") {
        // Set before Load; the tests expect these three numbers as "Version: 4.5.6".
        context.info.major = 4;
        context.info.minor = 5;
        context.info.revision = 6;
        splash.Load();
    }

    // Fixed answers keep the machine out of the tests: "2.8" comes back in the label Label2,
    // "anna" as the user name in the main window.
    forms::StartupServices Services() {
        return {dialogs, registry, [] { return std::optional<std::string>("2.8"); },
                [] { return std::optional<std::string>("anna"); }, nullptr};
    }

    app::AppContext context;
    data::Session session;
    forms::ScriptedDialogs dialogs;
    testing::FakeRegistry registry;
    testing::RecordingNavigation navigation;
    forms::frmMain main{context, dialogs, session, navigation};
    forms::frmSplash splash;
};

TEST_F(SplashViewTest, ShowsTheTextsOfTheStartUpWindow) {
    QtExit exit;
    SplashView view(splash, exit);
    EXPECT_FALSE(view.isVisible()) << "hidden until the model is shown";
    splash.Show();
    EXPECT_TRUE(view.isVisible());
    // Kept in a variable of its own because the table below stores just a pointer into it.
    const std::string platform = "Plattform: " + app::PlatformName();
    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "Programmname:"},      {"lblProductName", "KEMO-Feldwerk"},
        {"lblVersion", "Version: 4.5.6"}, {"lblPlatform", platform.c_str()},
        {"Label2", "MDAC-Version: 2.8"},
    };
    for (const auto& [name, text] : labels) {
        const auto* label = view.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text().toStdString(), text);
    }
    EXPECT_EQ(view.findChild<QPlainTextEdit*>("Text1")->toPlainText().toStdString(),
              context.info.comments);
    EXPECT_EQ(view.findChild<QPushButton*>("Command1")->text(), "&Weiter") << "with its mnemonic";
    EXPECT_FALSE(view.findChild<QLabel*>("KEMO_Logo")->pixmap().isNull());
    EXPECT_EQ(view.windowTitle(), "KEMO-Feldwerk Version: 4.5.6");

    // Changed after the view was built, so the label must follow the model and not just copy it
    // once.
    splash.Label2.SetCaption("geändert");
    EXPECT_EQ(view.findChild<QLabel*>("Label2")->text(), "geändert") << "mirrors model changes";
}

// Each way on must unload the splash, hide its view and bring up the main window with the version
// and user name filled in.
TEST_F(SplashViewTest, WeiterFrameClickOrKeyOpensTheMainWindow) {
    const std::function<void(SplashView&)> continues[] = {
        [](SplashView& v) { v.findChild<QPushButton*>("Command1")->click(); },
        [](SplashView& v) {
            auto* frame = v.findChild<QFrame*>("fraMainFrame");
            // The release alone, without a press before it, must be enough to go on.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(frame, &release);
        },
        [](SplashView& v) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QCoreApplication::sendEvent(&v, &key);
        },
    };
    for (const auto& go : continues) {
        // Going on unloads the splash, so each way gets its own pair of models and views.
        forms::frmMain otherMain(context, dialogs, session, navigation);
        forms::frmSplash other(context, session, Services(), otherMain, navigation, "");
        other.Load();
        QtExit exit;
        // The view of the main window must exist before the splash moves on, or nothing could
        // appear.
        MainView mainView(otherMain, exit);
        SplashView view(other, exit);
        other.Show();
        go(view);
        EXPECT_FALSE(other.Loaded());
        EXPECT_FALSE(view.isVisible());
        EXPECT_TRUE(mainView.isVisible());
        EXPECT_EQ(mainView.windowTitle(), "KEMO-Feldwerk Version: 4.5.6");
        EXPECT_EQ(mainView.findChild<QLineEdit*>("Username")->text(), "anna");
    }
}

}  // namespace
}  // namespace feldwerk::qtview
