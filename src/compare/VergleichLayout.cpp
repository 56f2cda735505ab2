/*
 * Computes the window's rectangles one after another, each from those already placed. The frame's
 * width fixes the column widths, row 0 follows from left to right, and the captions and number
 * boxes above the frame take their left edges from the two value columns. The frame's top comes
 * late, because it hangs below the import database box. MinimumWindow runs the same computation on
 * growing sizes until its conditions hold.
 */
#include "compare/VergleichLayout.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace feldwerk::compare {
namespace {

// Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4; the caller's rounding mode is put back
// before returning.
int HalfEven(double v) {
    // nearbyint rounds by the current mode; the default is half to even.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(mode);
    return static_cast<int>(r);
}

// Fractions of twips are rounded as every conversion to a whole number is.
int Nearest(double v) {
    return HalfEven(v);
}

Rect RightOf(const Rect& neighbour, int gap, int width, int top, int height) {
    return {neighbour.Right() + gap, top, width, height};
}

}  // namespace

int RowTop(const VergleichDesign& design, int row) {
    return design.rowTop + row * (design.rowHeight + 30);
}

VergleichLayout ComputeLayout(int windowWidth, int windowHeight, const VergleichDesign& d,
                              int longestName) {
    VergleichLayout l;
    l.window = {0, 0, windowWidth, windowHeight};
    l.frame.left = 0;
    l.frame.width = windowWidth - 2 * d.vscrollWidth;
    l.frame.height = Nearest(windowHeight * 0.78);

    // The shares use 95 of 100 parts: a window 12190 wide has a frame of 11680, so u is 10000 and
    // the columns get 1500, 4000 and 4000.
    const double u = l.frame.width - d.bezDesignLeft;
    l.breiteBez = HalfEven(u / 100 * 15);
    l.breiteFeld = HalfEven(u / 100 * 40);
    l.breiteFeld2 = HalfEven(u / 100 * 40);
    // Names that tell the rows apart: the value columns keep their share of
    // the rest, but never less than the captions and buttons above them need;
    // the show-all caption only where the share would show it whole.
    const int margin0 = Nearest(l.frame.width * 0.01);
    // Room taken left of command5: text1 at half the caption's width, two step buttons with their
    // gaps, and 300 more; 2650 by default.
    const int beforeShowAll = d.label2Ziel.width / 2 + 2 * (d.stepButtonWidth + 50) + 300;
    const bool showAllFits = l.breiteFeld + margin0 - beforeShowAll - 200 >= d.showAllWidth;
    const int valueNeed =
        std::max(d.label2Ziel.width + 50,
                 beforeShowAll + (showAllFits ? d.showAllWidth : d.stepButtonWidth) + 200) -
        margin0;
    // Reverses the 40 of 85 split below, rounding up at the names' expense. With u 10000 and a
    // need of 3108 it leaves 3395 for names; in a narrow window it turns negative and the 15 %
    // share stands.
    const int roomForNames = static_cast<int>(u - std::ceil(valueNeed / 40.0 * 85));
    const int wanted = std::min({longestName, windowWidth / 3, roomForNames});
    if (wanted > l.breiteBez) {
        l.breiteBez = wanted;
        // With u 10000 and wanted 3000, each value column gets 7000 / 85 * 40, rounded to 3294.
        l.breiteFeld = std::max(0, HalfEven((u - wanted) / 85 * 40));
        l.breiteFeld2 = l.breiteFeld;
    }

    const int margin = Nearest(l.frame.width * 0.01);
    const int top = d.rowTop;
    const int h = d.rowHeight;
    l.attrib = {margin, top, 380, h};
    l.type = RightOf(l.attrib, 0, 380, top, h);
    l.schalter = RightOf(l.type, 50, d.switchWidth, top, h);
    l.bez = RightOf(l.schalter, 0, l.breiteBez, top, h);
    l.schalter2 = RightOf(l.bez, 50, d.switchWidth, top, h);
    l.feld = RightOf(l.schalter2, 50, l.breiteFeld, top, h);
    l.feld2 = {l.feld.left + l.breiteFeld + margin, top, l.breiteFeld2, h};

    l.label2Ziel = d.label2Ziel;
    l.label2Import = d.label2Import;
    const int bh = d.numberBoxHeight;
    const int bw = d.stepButtonWidth;
    l.text1 = {l.feld.left, d.label2Ziel.Bottom() + 50, d.label2Ziel.width / 2, bh};
    l.command1 = RightOf(l.text1, 50, bw, l.text1.top, bh);
    l.command2 = RightOf(l.command1, 50, bw, l.text1.top, bh);
    l.command5 = RightOf(l.command2, 50, 0, l.text1.top, bh);
    l.text2 = {l.feld2.left, d.label2Import.Bottom() + 50, d.label2Import.width / 2, bh};
    l.command3 = RightOf(l.text2, 50, bw, l.text2.top, bh);
    l.command4 = RightOf(l.command3, 50, bw, l.text2.top, bh);
    l.command6 = RightOf(l.command4, 50, 0, l.text2.top, bh);
    // The captions must move to their columns before the buttons below are placed from
    // label2Import's right end.
    l.label2Ziel.left = l.feld.left;
    l.label2Import.left = l.feld2.left;

    const int buttonsTop = d.importDatabaseDesignBottom + 50;
    l.abbruch = {l.label2Import.Right() + 50, buttonsTop, d.abbruch.width, d.abbruch.height};
    l.vergleichStart = {l.label2Import.Right() + d.abbruch.width + 100, buttonsTop,
                        d.vergleichStart.width, d.vergleichStart.height};
    // Both buttons shift by the same amount, which keeps the 50 between them; the progress bar is
    // placed afterwards so that it follows.
    const int overflow = l.vergleichStart.Right() - windowWidth;
    if (overflow > 0) {
        l.abbruch.left -= overflow;
        l.vergleichStart.left -= overflow;
    }
    l.progress = {l.abbruch.left, l.vergleichStart.Bottom() + 50,
                  l.vergleichStart.Right() - l.abbruch.left, d.progressHeight};
    l.transfer = {l.label2Ziel.Right() + 50, 0, d.transfer.width, d.transfer.height};

    const int boxWidth = l.text2.left - l.text1.left - 200;
    l.zieldatenbank = {l.text1.left, l.text1.Bottom() + 20, boxWidth, d.databaseBoxHeight};
    // Set only now, because the width ends at the database box, whose own width depends on both
    // value columns.
    l.command5.width = l.zieldatenbank.Right() - l.command2.Right() - 50;
    l.command6.width = l.command5.width;
    l.importdatenbank = {l.text2.left, l.text2.Bottom() + 20, boxWidth, d.databaseBoxHeight};
    // With the default design the import box ends at 1015, so the frame starts at 1765 whatever
    // the window's height.
    l.frame.top = l.importdatenbank.Bottom() + 750;

    l.label1 = {50, l.label2Ziel.top, d.label1.width, d.label1.height};
    l.fldAuto = {l.label1.Right() + 20 - d.checkBox.width, l.label2Ziel.Bottom() + 50,
                 d.checkBox.width, d.checkBox.height};
    l.label3 = {50, l.fldAuto.Bottom() + 50, d.label3.width, d.label3.height};
    l.fldanfuegen = {l.fldAuto.left, l.label3.Bottom() + 50, d.checkBox.width, d.checkBox.height};
    l.label4 = {50, l.fldanfuegen.Bottom() + 100, d.label4.width, d.label4.height};

    l.vscroll = {l.frame.width, l.frame.top, d.vscrollWidth, l.frame.height};
    // Whole rows only: a frame 7800 high holds 24 rows of 315 and gives 23; one lower than a row
    // gives -1.
    l.largeChange = l.frame.height / (d.rowHeight + 30) - 1;
    return l;
}

Rect MinimumWindow(const VergleichDesign& d) {
    // Every control inside: the import caption's right end and the frame's
    // bottom, found by widening and heightening until they fit.
    const auto fits = [&d](int width, int height) {
        // Uses longestName 0, so the minimum reserves nothing extra for long field names.
        const VergleichLayout l = ComputeLayout(width, height, d);
        return l.label2Import.Right() <= width && l.feld2.Right() <= l.frame.width &&
               l.label2Ziel.Right() + 50 <= l.label2Import.left &&
               l.command5.width >= d.stepButtonWidth && l.abbruch.left >= l.label2Import.left &&
               l.frame.Bottom() <= height && l.label4.Bottom() <= l.frame.top &&
               l.progress.Bottom() <= l.frame.top;
    };
    // The width is searched first, under a height large enough not to decide the result. The
    // default design gives 9600 by 8025; a search that finds no fit stops at about 65536.
    int width = 1500;
    while (!fits(width, 1 << 16) && width < (1 << 16)) width += 15;
    int height = 1500;
    while (!fits(width, height) && height < (1 << 16)) height += 15;
    return {0, 0, width, height};
}

}  // namespace feldwerk::compare
