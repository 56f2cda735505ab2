/*
 * Checks how a version text is read and which warning follows from it. LeadingVersionNumber takes
 * the number at the front of the text; CheckDataAccess gets the version from a function and turns
 * it into a label, the version text and, where needed, one message box. Since the version comes
 * from a lambda, each row can choose it, including none at all.
 */
#include "app/DataAccessCheck.h"

#include <gtest/gtest.h>

#include "ScriptedDialogs.h"

namespace feldwerk::app {
namespace {

TEST(DataAccessCheckTest, LeadingNumberStopsAtTheFirstOtherCharacter) {
    struct Case {
        const char* text;
        double number;
    };
    // A second point or a comma ends the number: "2.8.1" gives 2.8 and "2,8" gives 2. Text that
    // does not begin with a number gives 0.
    const Case cases[] = {{"2.8", 2.8},   {"2.81", 2.81},     {"2.8 SQLite 3.40.1", 2.8},
                          {"2.8.1", 2.8}, {"10", 10},         {".5x", 0.5},
                          {"", 0},        {"Version 2.8", 0}, {"2,8", 2}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(LeadingVersionNumber(c.text), c.number) << c.text;
    }
}

TEST(DataAccessCheckTest, WarnsOnlyBelowTwoPointEight) {
    struct Case {
        std::optional<std::string> version;
        const char* message;  // nullptr: none
        const char* label2;
    };
    // 2.8 itself passes without a message. nullopt, no version found, has its own message and
    // label, and the version in the result is then empty.
    const Case cases[] = {
        {"2.8", nullptr, "MDAC-Version: 2.8"},
        {"2.8 SQLite 3.40.1 libmdb 1.0", nullptr, "MDAC-Version: 2.8 SQLite 3.40.1 libmdb 1.0"},
        {"2.81", nullptr, "MDAC-Version: 2.81"},
        {"2.7", "Die MDAC Version ist < 2.80!\rBitte installieren Sie eine neuere Version!",
         "MDAC-Version: 2.7"},
        {std::nullopt,
         "Es konnte keine MDAC Installation gefunden werden!\rDas Programm wird vermutlich nicht "
         "laufen!",
         "MDAC-Treiber fehlen!"},
    };
    for (const auto& c : cases) {
        forms::ScriptedDialogs dialogs;
        const auto result = CheckDataAccess(dialogs, "KEMO-Feldwerk", [&] { return c.version; });
        EXPECT_EQ(result.label2, c.label2);
        EXPECT_EQ(result.version, c.version.value_or(""));
        if (c.message == nullptr) {
            EXPECT_TRUE(dialogs.calls.empty()) << result.label2;
        } else {
            ASSERT_EQ(dialogs.calls.size(), 1u);
            EXPECT_EQ(dialogs.calls[0].text, c.message);
            EXPECT_EQ(dialogs.calls[0].style, 16);
            EXPECT_EQ(dialogs.calls[0].title, "KEMO-Feldwerk");
        }
    }
}

}  // namespace
}  // namespace feldwerk::app
