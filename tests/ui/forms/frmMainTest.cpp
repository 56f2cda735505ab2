#include "ui/forms/frmMain.h"

#include <gtest/gtest.h>

namespace feldwerk::forms {
namespace {

TEST(frmMainTest, LoadsOnceWithTheProgramTitleAndShowsOnDemand) {
    app::AppContext context;
    context.info.major = 3;
    frmMain main(context);
    int changes = 0;
    main.SetObserver([&] { ++changes; });
    main.Username.SetText("anna");
    main.Load();
    main.SetCaption("geändert");
    main.Load();  // a second load does not run the load step again
    EXPECT_EQ(main.Caption(), "geändert");
    EXPECT_FALSE(main.Visible());
    main.Show();
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(main.Username.Text(), "anna");
    EXPECT_EQ(changes, 4);  // loaded, title, new caption, shown

    frmMain fresh(context);
    fresh.Show();
    EXPECT_EQ(fresh.Caption(), "KEMO-Feldwerk Version: 3.0.0");
}

}  // namespace
}  // namespace feldwerk::forms
