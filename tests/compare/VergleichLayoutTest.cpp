/*
 * Checks the arithmetic that places the controls of the comparison window. ComputeLayout takes the
 * window's width and height, optionally a design and the length of the longest field name, and
 * returns all rectangles; MinimumWindow and RowTop work from the design alone. Some tests fix
 * exact numbers, the others fix relations between rectangles that must hold at any of the widths
 * tried. Sizes are in twips, 15 to a pixel at 96 dpi.
 */
#include "compare/VergleichLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace feldwerk::compare {
namespace {

// The screen is 1024 * 15 = 15360 by 768 * 15 = 11520 twips. The frame is 2 * 255 narrower than
// the window, 14850, and the scroll bar of 255 starts where it ends.
TEST(VergleichLayoutTest, LaysTheWindowOutOnA1024By768Screen) {
    const VergleichLayout l = ComputeLayout(15360, 11520);
    EXPECT_EQ(l.window, (Rect{0, 0, 15360, 11520}));
    EXPECT_EQ(l.frame, (Rect{0, 1765, 14850, 8986}));
    EXPECT_EQ(l.vscroll, (Rect{14850, 1765, 255, 8986}));
    EXPECT_EQ(l.largeChange, 27);
    // 13170 / 100 * 15 is 1975.4999... in floating point.
    EXPECT_EQ(l.breiteBez, 1975);
    // 40 of 100 parts of 13170 for each value column, next to 15 for the name column.
    EXPECT_EQ(l.breiteFeld, 5268);
    EXPECT_EQ(l.breiteFeld2, 5268);

    // Neighbours build on each other: the name column ends at 1213 + 1975 = 3188, the next switch
    // starts 50 later at 3238, and the value column follows at 3238 + 255 + 50 = 3543. A change to
    // one width therefore moves all that lies to its right. Each control is reported by name, and
    // the loop goes on after a failure, so one run shows all that moved.
    const struct {
        const char* name;
        Rect actual;
        Rect expected;
    } rects[] = {
        {"fldAttrib", l.attrib, {148, 600, 380, 285}},
        {"fldType", l.type, {528, 600, 380, 285}},
        {"fldSchalter", l.schalter, {958, 600, 255, 285}},
        {"fldBez", l.bez, {1213, 600, 1975, 285}},
        {"fldSchalter2", l.schalter2, {3238, 600, 255, 285}},
        {"fldFeld", l.feld, {3543, 600, 5268, 285}},
        {"fldFeld2", l.feld2, {8959, 600, 5268, 285}},
        {"Label2(1)", l.label2Ziel, {3543, 120, 3000, 255}},
        {"Label2(2)", l.label2Import, {8959, 120, 3000, 255}},
        {"Text1", l.text1, {3543, 425, 1500, 285}},
        {"Command1", l.command1, {5093, 425, 375, 285}},
        {"Command2", l.command2, {5518, 425, 375, 285}},
        {"Command5", l.command5, {5943, 425, 2816, 285}},
        {"Text2", l.text2, {8959, 425, 1500, 285}},
        {"Command3", l.command3, {10509, 425, 375, 285}},
        {"Command4", l.command4, {10934, 425, 375, 285}},
        {"Command6", l.command6, {11359, 425, 2816, 285}},
        {"fldZieldatenbank", l.zieldatenbank, {3543, 730, 5216, 285}},
        {"fldImportdatenbank", l.importdatenbank, {8959, 730, 5216, 285}},
        {"Abbruchschalter", l.abbruch, {12009, 1065, 1215, 375}},
        {"Vergleich_Start", l.vergleichStart, {13274, 1065, 1815, 375}},
        {"cmdTransfer", l.transfer, {6593, 0, 1575, 255}},
        {"Label1", l.label1, {50, 120, 1900, 255}},
        {"fldAuto", l.fldAuto, {1715, 425, 255, 255}},
        {"Label3", l.label3, {50, 730, 1900, 255}},
        {"fldanfuegen", l.fldanfuegen, {1715, 1035, 255, 255}},
        {"Label4", l.label4, {50, 1390, 2400, 255}},
        {"RunProgress", l.progress, {12009, 1490, 3080, 225}},
    };
    for (const auto& r : rects) {
        EXPECT_EQ(r.actual, r.expected) << r.name;
    }
}

// The width is written as the frame's 1710 plus the 2 * 255 beside it. 30 / 100 * 40 is exactly
// 12, so only the name column shows which way a half is rounded.
TEST(VergleichLayoutTest, RoundsColumnWidthsHalfToEven) {
    // Frame 1710 wide: U = 30, 30 / 100 * 15 = 4.5 gives 4, not 5.
    const VergleichLayout l = ComputeLayout(1710 + 2 * 255, 11520);
    EXPECT_EQ(l.breiteBez, 4);
    EXPECT_EQ(l.breiteFeld, 12);
}

// Rows are 315 apart: 8986 / 315 is 28.5, so 28 whole rows fit and a page moves 27, which keeps
// one row in view as a landmark. Likewise 7020 / 315 gives 22 and a page of 21.
TEST(VergleichLayoutTest, FramePagesOneRowLessThanItHolds) {
    const struct {
        int screenHeight;
        int frameHeight;
        int largeChange;
    } cases[] = {{11520, 8986, 27}, {9000, 7020, 21}, {16200, 12636, 39}};
    for (const auto& c : cases) {
        const VergleichLayout l = ComputeLayout(15360, c.screenHeight);
        EXPECT_EQ(l.frame.height, c.frameHeight) << c.screenHeight;
        EXPECT_EQ(l.largeChange, c.largeChange) << c.screenHeight;
    }
}

// The name column is bounded from both sides: never below its share and never above a third of the
// window, and in a narrow window the captions over the value columns stop it earlier. At 15360 a
// third would be 5120, but a name of 9000 gets only 3571.
TEST(VergleichLayoutTest, LongNamesWidenTheNameColumnUpToAThirdOfTheWindow) {
    const struct {
        int width;
        int longestName;
        int breiteBez;
        int breiteFeld;  // 40 / 85 of what the name column leaves
    } cases[] = {
        {15360, 0, 1975, 5268},      // the share of 15 % of 13170
        {15360, 1975, 1975, 5268},   // no wider than the share
        {15360, 3000, 3000, 4786},   // (13170 - 3000) / 85 * 40 = 4785.88
        {15360, 9000, 3571, 4517},   // the value columns keep what their captions need
        {28800, 9000, 9000, 8287},   // (26610 - 9000) / 85 * 40 = 8287.06
        {28800, 12000, 9600, 8005},  // a third of the window; the view elides the rest
    };
    for (const auto& c : cases) {
        const VergleichLayout l = ComputeLayout(c.width, 11520, {}, c.longestName);
        const std::string label = std::to_string(c.width) + "/" + std::to_string(c.longestName);
        EXPECT_EQ(l.breiteBez, c.breiteBez) << label;
        EXPECT_EQ(l.breiteFeld, c.breiteFeld) << label;
        EXPECT_EQ(l.breiteFeld2, c.breiteFeld) << label;
        EXPECT_EQ(l.bez.width, c.breiteBez) << label;
        // What lies right of the name column has to move along with it, at the usual gap of 50.
        EXPECT_EQ(l.schalter2.left, l.bez.Right() + 50) << label;
        EXPECT_LE(l.feld2.Right(), l.frame.width) << label;
    }
}

// 20000 is longer than each of the widths tried, so the limits decide the column's width and not
// the name.
TEST(VergleichLayoutTest, LongNamesLeaveTheValueColumnsTheRoomOfTheirCaptions) {
    const VergleichDesign d;
    for (const int width : {9600, 12000, 15360, 19200}) {
        const VergleichLayout l = ComputeLayout(width, 11520, d, 20000);
        // The gap of 50 keeps the target's caption from running into the import's.
        EXPECT_LE(l.label2Ziel.Right() + 50, l.label2Import.left) << width;
        // The show-all caption stays whole where the share shows it whole;
        // elsewhere the button keeps a step button's width.
        const int shared = ComputeLayout(width, 11520, d).command5.width;
        EXPECT_GE(l.command5.width, shared >= d.showAllWidth ? d.showAllWidth : d.stepButtonWidth)
            << width;
        EXPECT_LE(l.breiteBez, width / 3) << width;
        // A long name may widen the column but must not leave it narrower than it is without one.
        EXPECT_GE(l.breiteBez, ComputeLayout(width, 11520, d).breiteBez) << width;
    }
}

// The buttons are moved left as a group: the start button ends at the window's edge, the cancel
// button stays 50 to its left, and the progress bar spans both. They may go left only as far as
// the import database's field begins.
TEST(VergleichLayoutTest, NarrowWindowsKeepTheButtonsInside) {
    // 12000 twips: right of the import caption the buttons would end at 13174.
    const VergleichLayout l = ComputeLayout(12000, 9000);
    EXPECT_EQ(l.vergleichStart.Right(), 12000);
    EXPECT_EQ(l.abbruch.Right() + 50, l.vergleichStart.left);
    EXPECT_EQ(l.abbruch.top, 1065);
    EXPECT_GE(l.abbruch.left, l.importdatenbank.left);
    EXPECT_EQ(l.progress.left, l.abbruch.left);
    EXPECT_EQ(l.progress.Right(), 12000);
    EXPECT_LE(l.progress.Bottom(), l.frame.top);
}

// Smallest is shown by trying: everything fits at the returned size, and taking 15 twips off the
// width or the height alone breaks at least one condition. A control added to the window needs its
// condition in this check, or the minimum is no longer tested for it.
TEST(VergleichLayoutTest, TheMinimumWindowIsTheSmallestThatHoldsEverything) {
    // Every control inside the window and the frame below the controls above it.
    const auto holds = [](int width, int height, const VergleichDesign& d) {
        const VergleichLayout l = ComputeLayout(width, height, d);
        return l.label2Import.Right() <= width && l.vergleichStart.Right() <= width &&
               l.feld2.Right() <= l.frame.width &&
               l.label2Ziel.Right() + 50 <= l.label2Import.left &&
               l.command5.width >= d.stepButtonWidth && l.command6.width == l.command5.width &&
               l.abbruch.left >= l.importdatenbank.left && l.frame.Bottom() <= height &&
               l.progress.Bottom() <= l.frame.top && l.label4.Bottom() <= l.frame.top;
    };
    // A second design with wider captions shows that the minimum is worked out from the design and
    // is not a fixed number.
    VergleichDesign wide;  // captions that need more room
    wide.vergleichStart.width = 2600;
    wide.label2Ziel.width = wide.label2Import.width = 3600;
    for (const VergleichDesign& d : {VergleichDesign{}, wide}) {
        const Rect m = MinimumWindow(d);
        EXPECT_TRUE(holds(m.width, m.height, d));
        EXPECT_FALSE(holds(m.width - 15, m.height, d));
        EXPECT_FALSE(holds(m.width, m.height - 15, d));
    }
    EXPECT_GT(MinimumWindow(wide).width, MinimumWindow({}).width);
}

// The step is 315, so row 10 starts at 600 + 10 * 315 = 3750. Rows count from 0.
TEST(VergleichLayoutTest, RowsAreOneStepApart) {
    const VergleichDesign d;
    EXPECT_EQ(RowTop(d, 0), 600);
    EXPECT_EQ(RowTop(d, 1), 915);
    EXPECT_EQ(RowTop(d, 10), 3750);
}

}  // namespace
}  // namespace feldwerk::compare
