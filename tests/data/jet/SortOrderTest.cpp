// Which sort order a column's keys follow, and the names of sort orders in
// the messages: the header's order stands in for a column naming none, the
// version tells the General orders apart, Jet 3 files have their own.
#include "data/jet/SortOrder.h"

#include <gtest/gtest.h>

namespace feldwerk::data::jet {
namespace {

using O = TextSortOrder;

// A column that names an order is judged by its own id and version alone. The header counts only
// when the column's id is 0.
TEST(SortOrderTest, TellsTheOrdersApart) {
    struct Case {
        JetFormat format;
        SortOrderId column;
        SortOrderId header;
        std::optional<O> order;
    };
    // The first two rows cross the versions of column and header, so reading the wrong one fails
    // both. The pair 1033/0 gives GeneralLegacy for Ace and Jet4 but Jet3General for Jet3, so the
    // format has to take part in the choice. An unknown version (1033/2) or a foreign id gives no
    // order, and so does a column of id 0 whose header names 1055: the fallback is checked like
    // any other order.
    const Case cases[] = {
        {JetFormat::Ace, {1033, 1}, {1033, 0}, O::General},
        {JetFormat::Ace, {1033, 0}, {1033, 1}, O::GeneralLegacy},
        {JetFormat::Jet4, {1033, 0}, {1033, 0}, O::GeneralLegacy},
        {JetFormat::Ace, {0, 0}, {1033, 1}, O::General},
        {JetFormat::Jet4, {0, 0}, {1033, 0}, O::GeneralLegacy},
        {JetFormat::Jet3, {1033, 0}, {1033, 0}, O::Jet3General},
        {JetFormat::Ace, {1033, 2}, {1033, 1}, std::nullopt},
        {JetFormat::Ace, {1049, 0}, {1033, 1}, std::nullopt},
        {JetFormat::Jet3, {1034, 0}, {1033, 0}, std::nullopt},
        {JetFormat::Ace, {0, 0}, {1055, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The cast prints the version as a number, where a byte type would come out as a
        // character.
        EXPECT_EQ(TextSortOrderOf(c.format, c.column, c.header), c.order)
            << c.column.id << "/" << int(c.column.version) << " header " << c.header.id;
    }
}

TEST(SortOrderTest, NamesOrdersInWords) {
    struct Case {
        JetFormat format;
        SortOrderId order;
        const char* german;
        const char* english;
    };
    // The id appears in the name only for orders other than 1033. For 1033 the version or the
    // format picks the wording, and a version without a name of its own, such as 3, is spelled
    // out. An id with no known language, 4711, is named by its number alone.
    const Case cases[] = {
        {JetFormat::Ace, {1033, 1}, "Allgemein", "General"},
        {JetFormat::Ace, {1033, 0}, "Allgemein – Legacy", "General – Legacy"},
        {JetFormat::Jet3, {1033, 0}, "Allgemein (Access 97)", "General (Access 97)"},
        {JetFormat::Ace, {1033, 3}, "Allgemein, Version 3", "General, version 3"},
        {JetFormat::Jet4, {1055, 0}, "Türkisch (1055)", "Turkish (1055)"},
        {JetFormat::Ace, {2052, 0}, "Chinesisch (VR China) (2052)", "Chinese (PRC) (2052)"},
        {JetFormat::Ace, {4711, 0}, "Nummer 4711", "number 4711"},
    };
    for (const auto& c : cases) {
        const SortOrderName name = NameOfSortOrder(c.format, c.order);
        EXPECT_EQ(name.german, c.german);
        EXPECT_EQ(name.english, c.english);
    }
}

}  // namespace
}  // namespace feldwerk::data::jet
