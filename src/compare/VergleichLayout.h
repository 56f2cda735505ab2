// The layout arithmetic of the comparison window, in twips: the window covers
// the screen (or the size a person gave it), the field-row frame takes 78 % of
// its height, and the columns share the frame's width. The view converts
// twips to pixels.
#pragma once

namespace feldwerk::compare {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int Right() const noexcept { return left + width; }
    int Bottom() const noexcept { return top + height; }
    bool operator==(const Rect&) const = default;
};

// The positions and sizes of the window design that the layout keeps or
// starts from. Only left/width or top/height are read where the layout sets
// the rest.
struct VergleichDesign {
    int vscrollWidth = 255;
    int bezDesignLeft = 1680;  // design left of the first name label
    int rowTop = 600;          // top of row 0 inside the frame
    int rowHeight = 285;
    int switchWidth = 255;  // key and exclude check boxes
    Rect label2Ziel{0, 120, 3000, 255};
    Rect label2Import{0, 120, 3000, 255};
    int numberBoxHeight = 285;  // Text1, Text2 and the buttons beside them
    int stepButtonWidth = 375;
    int showAllWidth = 1815;  // what the show-all caption needs; long names leave it
    int databaseBoxHeight = 285;
    int importDatabaseDesignBottom = 1015;
    Rect abbruch{0, 0, 1215, 375};
    Rect vergleichStart{0, 0, 1815, 375};
    Rect transfer{0, 0, 1575, 255};
    Rect label1{0, 0, 1900, 255};
    Rect checkBox{0, 0, 255, 255};  // fldAuto and fldanfuegen
    Rect label3{0, 0, 1900, 255};
    Rect label4{0, 0, 2400, 255};
    int progressHeight = 225;  // the run's progress bar below the start button
};

struct VergleichLayout {
    Rect window, frame, vscroll;
    int breiteBez = 0, breiteFeld = 0, breiteFeld2 = 0;
    // Row 0, inside the frame.
    Rect attrib, type, schalter, bez, schalter2, feld, feld2;
    Rect label2Ziel, label2Import;
    Rect text1, command1, command2, command5;
    Rect text2, command3, command4, command6;
    Rect abbruch, vergleichStart, transfer;
    Rect zieldatenbank, importdatenbank;
    Rect label1, fldAuto, label3, fldanfuegen, label4;
    Rect progress;
    int largeChange = 0;  // rows that fit into the frame, less one
};

// The layout for a window of the given size in twips. Fractions are rounded
// to the nearest twip, halves to even. longestName is the width the longest
// field name needs: the name column widens to it, up to a third of the
// window, and the value columns share what is left. Where the window is too
// narrow for the stop and start buttons right of the import caption, they
// keep their row and end at the window's right edge.
VergleichLayout ComputeLayout(int windowWidth, int windowHeight, const VergleichDesign& design = {},
                              int longestName = 0);

// The smallest window, in twips, whose layout keeps every control inside it
// and apart from the others (the show-all buttons at least a step button wide).
Rect MinimumWindow(const VergleichDesign& design = {});

// Top of field row i inside the frame: rows are rowHeight high and 30 apart.
int RowTop(const VergleichDesign& design, int row);

}  // namespace feldwerk::compare
