#include "compare/VergleichLayout.h"

#include <gtest/gtest.h>

namespace feldwerk::compare {
namespace {

TEST(VergleichLayoutTest, LaysTheWindowOutOnA1024By768Screen) {
    const VergleichLayout l = ComputeLayout(15360, 11520);
    EXPECT_EQ(l.window, (Rect{0, 0, 15360, 11520}));
    EXPECT_EQ(l.frame, (Rect{0, 1765, 14850, 8986}));
    EXPECT_EQ(l.vscroll, (Rect{14850, 1765, 255, 8986}));
    EXPECT_EQ(l.largeChange, 27);
    // 13170 / 100 * 15 is 1975.4999... in floating point.
    EXPECT_EQ(l.breiteBez, 1975);
    EXPECT_EQ(l.breiteFeld, 5268);
    EXPECT_EQ(l.breiteFeld2, 5268);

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
    };
    for (const auto& r : rects) {
        EXPECT_EQ(r.actual, r.expected) << r.name;
    }
}

TEST(VergleichLayoutTest, RoundsColumnWidthsHalfToEven) {
    // Frame 1710 wide: U = 30, 30 / 100 * 15 = 4.5 gives 4, not 5.
    const VergleichLayout l = ComputeLayout(1710 + 2 * 255, 11520);
    EXPECT_EQ(l.breiteBez, 4);
    EXPECT_EQ(l.breiteFeld, 12);
}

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

TEST(VergleichLayoutTest, RowsAreOneStepApart) {
    const VergleichDesign d;
    EXPECT_EQ(RowTop(d, 0), 600);
    EXPECT_EQ(RowTop(d, 1), 915);
    EXPECT_EQ(RowTop(d, 10), 3750);
}

}  // namespace
}  // namespace feldwerk::compare
