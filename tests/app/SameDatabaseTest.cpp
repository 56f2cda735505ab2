/*
 * Checks SameDatabase, which holds two names equal if their texts match or if both lead to one
 * existing file. The first test uses real files and links, the second names without a file behind
 * them.
 */
#include "app/SameDatabase.h"

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"

namespace feldwerk::app {
namespace {

TEST(SameDatabaseTest, EqualTextsOrOneFileUnderTwoSpellings) {
    testing::TempFolder temp;
    temp.Write("a.sqlite", "a");
    temp.Write("b.sqlite", "b");
    std::filesystem::create_symlink(temp.Path() / "a.sqlite", temp.Path() / "weich.sqlite");
    std::filesystem::create_hard_link(temp.Path() / "a.sqlite", temp.Path() / "hart.sqlite");
    const std::string t = temp.Path().string();
    const std::string a = t + "/a.sqlite";
    struct Case {
        const char* name;
        std::string second;
        bool same;
    };
    // The letter case row needs a file system that tells cases apart. The NUL row has to compare
    // the whole text, since system calls would stop at the NUL and open a.sqlite itself.
    const Case cases[] = {
        {"the same text", a, true},
        {"with ./", t + "/./a.sqlite", true},
        {"with //", t + "//a.sqlite", true},
        {"through ..", t + "/../" + temp.Path().filename().string() + "/a.sqlite", true},
        {"a symbolic link", t + "/weich.sqlite", true},
        {"a hard link", t + "/hart.sqlite", true},
        {"another file", t + "/b.sqlite", false},
        {"another letter case", t + "/A.sqlite", false},
        {"a NUL suffix", a + std::string(1, '\0') + ".bak", false},
        {"a missing file", t + "/c.sqlite", false},
        {"a server database", "odbc:DSN=a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameDatabase(a, c.second), c.same) << c.name;
        EXPECT_EQ(SameDatabase(c.second, a), c.same) << c.name;
    }
}

TEST(SameDatabaseTest, TextsThatNameNoFileAreComparedAsTexts) {
    EXPECT_TRUE(SameDatabase("/fehlt/a.mdb", "/fehlt/a.mdb"));
    // Both spellings mean one path, but without a file there is nothing to identify, so the
    // differing texts decide.
    EXPECT_FALSE(SameDatabase("/fehlt/a.mdb", "/fehlt/./a.mdb"));
    EXPECT_TRUE(SameDatabase("odbc:DSN=x;UID=a", "odbc:DSN=x;UID=a"));
    EXPECT_FALSE(SameDatabase("odbc:DSN=x;UID=a", "odbc:DSN=x; UID=a"));
    EXPECT_FALSE(SameDatabase("", "/fehlt/a.mdb"));
}

}  // namespace
}  // namespace feldwerk::app
