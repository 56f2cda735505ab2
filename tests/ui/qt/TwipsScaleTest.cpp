/*
 * Checks the conversion between twips and pixels, with fixed factors and with factors taken from a
 * font. The tests with fixed factors do not depend on the desktop's font; the last one measures
 * real fonts and therefore compares with tolerances.
 */
#include "ui/qt/TwipsScale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>

#include "QtTestApp.h"

namespace feldwerk::qtview {
namespace {

TEST(TwipsScaleTest, FifteenTwipsPerPixelGrowWithTheFont) {
    const struct {
        double x, y;
        int twips;
        int pixelsX, pixelsY;
    } cases[] = {
        {1.0, 1.0, 1500, 100, 100}, {1.0, 1.0, 7, 0, 0},
        {1.0, 1.0, 8, 1, 1},  // rounded to the nearest pixel
        {1.5, 1.2, 1500, 150, 120}, {2.0, 1.0, -720, -96, -48},
    };
    // At factors 1.5 and 1.2, 1500 twips are 100 unscaled pixels, so 150 across and 120 down.
    for (const auto& c : cases) {
        const TwipsScale s(c.x, c.y);
        EXPECT_EQ(s.X(c.twips), c.pixelsX) << c.x << " " << c.twips;
        EXPECT_EQ(s.Y(c.twips), c.pixelsY) << c.y << " " << c.twips;
    }
}

TEST(TwipsScaleTest, ALayoutForThePixelsBackStaysWithinThem) {
    for (const double factor : {1.0, 1.233, 1.5, 1.853}) {
        const TwipsScale s(factor, factor * 0.9);
        for (int pixels = 100; pixels < 2500; pixels += 37) {
            // The way back may lose a pixel but not gain one, or a layout computed from a window's
            // size would stick out of it.
            EXPECT_LE(s.X(s.TwipsX(pixels)), pixels) << factor;
            EXPECT_GE(s.X(s.TwipsX(pixels)), pixels - 1) << factor;
            EXPECT_LE(s.Y(s.TwipsY(pixels)), pixels) << factor;
        }
    }
}

TEST(TwipsScaleTest, NeighboursInTwipsTouchInPixels) {
    const TwipsScale s(1.233, 1.077);
    // 380 + 380 twips: the second starts where the first ends, at any left.
    for (int left = 0; left < 400; left += 13) {
        // The edges must be rounded, not the width: at left 65 they fall on 5.34 and 36.58, so 5
        // and 37, while 5 plus the rounded width 31 gives 36 and a gap.
        const QRect a = s.Rect(left, 600, 380, 285);
        const QRect b = s.Rect(left + 380, 600, 380, 285);
        // QRect::right() and bottom() name the last pixel inside, hence the + 1.
        EXPECT_EQ(a.right() + 1, b.left()) << left;
        EXPECT_EQ(s.Rect(left, 600, 380, 285).bottom() + 1, s.Rect(left, 885, 380, 30).top());
    }
}

TEST(TwipsScaleTest, AFontOneHalfLargerMakesTheWindowOneHalfLarger) {
    QFont small = QApplication::font();
    small.setPointSizeF(9);
    QFont large = small;
    large.setPointSizeF(13.5);
    const TwipsScale a(small);
    const TwipsScale b(large);
    EXPECT_NEAR(b.FactorX() / a.FactorX(), 1.5, 0.1);
    EXPECT_NEAR(b.FactorY() / a.FactorY(), 1.5, 0.15);
    // A caption takes the room in either font that it took in the design font.
    const QString caption = "Importdatenbank";  // 15 characters of 6 pixels: 1350 twips
    for (const QFont& font : {small, large}) {
        const TwipsScale s(font);
        EXPECT_NEAR(QFontMetricsF(font).horizontalAdvance(caption), s.X(1350), 0.25 * s.X(1350));
    }
}

}  // namespace
}  // namespace feldwerk::qtview
