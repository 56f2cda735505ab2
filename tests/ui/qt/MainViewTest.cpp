#include "ui/qt/MainView.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "QtTestApp.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "batch/SettingFiles.h"

namespace feldwerk::qtview {
namespace {

class MainViewTest : public ::testing::Test {
  protected:
    MainViewTest() {
        context.programFolder = home.Path();
        tree.Write("ziel/a.mdb", "");
        tree.Write("ziel/b.mdb", "");
        tree.Write("ziel/unten/c.mdb", "");
        batch::WriteSpeicherpfad(home.Path(), {(tree.Path() / "ziel").string(), ""});
        main.showTables = [this] { ++tablesShown; };
        main.Show();
    }
    template <typename W>
    W& Widget(const char* name) {
        auto* w = view.findChild<W*>(name);
        if (!w) throw std::runtime_error(name);
        return *w;
    }

    feldwerk::testing::TempFolder home;
    feldwerk::testing::TempFolder tree;
    app::AppContext context;
    data::Session session;
    forms::ScriptedDialogs dialogs;
    forms::frmMain main{context, dialogs, session};
    QtExit exit;
    MainView view{main, exit};
    int tablesShown = 0;
};

TEST_F(MainViewTest, FollowsTheModelAndForwardsAPick) {
    auto& files = Widget<QListWidget>("KEMO_Filelist1");
    auto& box = Widget<QLineEdit>("Zieldatenbank");
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle().toStdString(), main.Caption());
    ASSERT_EQ(files.count(), 2);
    EXPECT_EQ(files.item(1)->text(), "b.mdb");

    files.setCurrentRow(1);  // as a person's click does
    EXPECT_EQ(main.Zieldatenbank.Text(), (tree.Path() / "ziel" / "b.mdb").string());
    EXPECT_EQ(box.text().toStdString(), main.Zieldatenbank.Text());

    main.KEMO_Dirlist1.SetPath((tree.Path() / "ziel" / "unten").string());
    EXPECT_EQ(box.text(), "");
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.item(0)->text(), "c.mdb");
    auto& folders = Widget<QListWidget>("KEMO_Dirlist1");
    EXPECT_EQ(folders.item(0)->text().toStdString(), main.KEMO_Dirlist1.Path());
}

TEST_F(MainViewTest, TablesButtonChecksAndHidesTheWindow) {
    Widget<QPushButton>("Tables").click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(view.isVisible());
    main.Zieldatenbank.SetText("/a.mdb");
    main.Importdatenbank.SetText("/b.mdb");
    Widget<QPushButton>("Tables").click();
    EXPECT_EQ(tablesShown, 1);
    EXPECT_FALSE(view.isVisible());
}

}  // namespace
}  // namespace feldwerk::qtview
