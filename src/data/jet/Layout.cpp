/*
 * Gives each format version one table of offsets and sizes and hands it out by reference. The
 * member defaults of the struct are the Jet 4 values, so the other two tables start from them and
 * override what differs. The tables are built on the first call of the lookup and stay valid,
 * unchanged, until the program ends.
 */
#include "data/jet/Layout.h"

namespace feldwerk::data::jet {

namespace {

Layout Jet3Layout() {
    Layout l;
    l.format = JetFormat::Jet3;
    l.pageSize = 2048;
    l.dataRowCount = 8;
    l.dataRowTable = 10;
    l.tdefRowCount = 12;
    l.tdefAutoNumber = 16;
    l.tdefTableType = 20;
    l.tdefMaxColumns = 21;
    l.tdefVarColumns = 23;
    l.tdefColumns = 25;
    l.tdefLogicalIndexes = 27;
    l.tdefRealIndexes = 31;
    l.tdefOwnedPages = 35;
    l.tdefFreeSpacePages = 39;
    l.tdefIndexCounts = 43;
    l.indexCountSize = 8;
    l.columnSize = 18;
    l.nameLengthSize = 1;
    l.realIndexSize = 39;
    l.realIndexSkip = 0;
    l.realIndexFlagsSkip = 0;
    l.logicalIndexSize = 20;
    l.logicalIndexSkip = 0;
    l.colNumber = 1;
    l.colVarIndex = 3;
    l.colSortOrder = 9;
    l.colFlags = 13;
    // The default of 16 must be overridden, because 0 is what tells a parser that the version has
    // no such field.
    l.colExtFlags = 0;
    l.colFixedOffset = 14;
    l.colLength = 16;
    l.rowColumnCountSize = 1;
    l.rowVarOffsetSize = 1;
    l.indexPrev = 8;
    l.indexNext = 12;
    l.indexTail = 16;
    l.indexPrefixLength = 20;
    l.indexPrefixLengthSize = 1;
    l.indexMask = 22;
    // Index entries follow the mask, so they start at 22 + 226 = 248 here, against 27 + 453 = 480
    // in Jet 4.
    l.indexMaskSize = 226;
    l.headerSortOrder = 58;
    return l;
}

Layout AceLayout() {
    Layout l;
    l.format = JetFormat::Ace;
    l.tdefComplexAutoNumber = 28;
    return l;
}

}  // namespace

const Layout& Layout::For(JetFormat format) noexcept {
    static const Layout jet3 = Jet3Layout();
    static const Layout jet4{};
    static const Layout ace = AceLayout();
    // A value outside the three versions falls through to the Jet 4 table.
    switch (format) {
        case JetFormat::Jet3:
            return jet3;
        case JetFormat::Ace:
            return ace;
        case JetFormat::Jet4:
            break;
    }
    return jet4;
}

}  // namespace feldwerk::data::jet
