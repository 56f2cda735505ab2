/*
 * Checks how database files, folders and volumes are found and named for selection. Pattern
 * matching, path joining and normalising work on plain text cases, the listings on a temporary
 * folder, and the volume functions on the mounts of the running machine, so those results are
 * checked against stat instead of fixed paths.
 */
#include "ui/forms/FileSystemListing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempFolder.h"

namespace feldwerk::forms {
namespace {

TEST(FileSystemListingTest, PatternsMatchWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // "*.MDB" also takes the Access and SQLite endings .accdb, .sqlite, .sqlite3 and .db, but not
    // .dbf. An empty pattern accepts a.db and refuses a.txt. A pattern must cover the whole name,
    // so a.mdb.bak fails.
    const Case cases[] = {
        {"a.mdb", "*.MDB", true},
        {"A.MDB", "*.MDB", true},
        {"a.Mdb", "*.mdb", true},
        {"a.accdb", "*.MDB", true},
        {"a.sqlite", "*.MDB", true},
        {"a.SQLITE3", "*.MDB", true},
        {"a.db", "*.MDB", true},
        {"a.dbf", "*.MDB", false},
        {"a.mdb.bak", "*.MDB", false},
        {"mdb", "*.MDB", false},
        {"a.db", "", true},
        {"a.txt", "", false},
        {"a.dbf", "*.DBF", true},
        {"a.mdb", "*.DBF", false},
        {"ziel.mdb", "ziel.mdb", true},
        {"Ziel.MDB", "ziel.mdb", true},
        {"ziel2.mdb", "ziel.mdb", false},
        {"a1.mdb", "a?.mdb", true},
        {"a.dbf", "*.txt; *.dbf", true},
        {"x", "*", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
    }
}

TEST(FileSystemListingTest, PathInFolderPutsExactlyOneSlashBeforeTheName) {
    struct Case {
        const char* folder;
        const char* path;
    };
    const Case cases[] = {{"/", "/a.mdb"}, {"/daten", "/daten/a.mdb"}, {"/daten/", "/daten/a.mdb"}};
    for (const auto& c : cases) EXPECT_EQ(PathInFolder(c.folder, "a.mdb"), c.path);
}

TEST(FileSystemListingTest, ListsSortedAndWithoutHiddenEntries) {
    feldwerk::testing::TempFolder dir;
    // Upper and lower case are mixed on purpose: sorted by byte value, Zoo would come before
    // alpha.
    for (const char* file : {"b.mdb", "A.mdb", "c.txt", ".h.mdb", "Zoo/x", "alpha/x", ".git/x"}) {
        dir.Write(file, "");
    }
    // A link to a folder is listed as a folder, under its own name.
    std::filesystem::create_directory_symlink(dir.Path() / "alpha", dir.Path() / "link");
    const std::string root = dir.Path().string();
    EXPECT_EQ(MatchingFiles(root, "*.MDB"), (std::vector<std::string>{"A.mdb", "b.mdb"}));
    EXPECT_EQ(Subfolders(root),
              (std::vector<std::string>{root + "/alpha", root + "/link", root + "/Zoo"}));
    // A missing folder gives an empty list, not an exception.
    EXPECT_TRUE(MatchingFiles(root + "/fehlt", "*.MDB").empty());
    EXPECT_TRUE(Subfolders(root + "/fehlt").empty());
}

TEST(FileSystemListingTest, TheVolumeOfAFolderIsTheHighestFolderOnItsDevice) {
    feldwerk::testing::TempFolder dir;
    const auto volume = VolumeOf(dir.Path().string());
    ASSERT_TRUE(volume);
    struct stat folder {
    }, root{};
    ASSERT_EQ(::stat(dir.Path().c_str(), &folder), 0);
    ASSERT_EQ(::stat(volume->c_str(), &root), 0);
    EXPECT_EQ(folder.st_dev, root.st_dev);
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(dir.Path().string().rfind(*volume, 0), 0u) << "the volume lies above the folder";
    // The parent of a mount point lies on another device; "/" has nothing above it to compare.
    if (*volume != "/") {
        struct stat above {};
        ASSERT_EQ(::stat(std::filesystem::path(*volume).parent_path().c_str(), &above), 0);
        EXPECT_NE(above.st_dev, root.st_dev);
    }
    EXPECT_EQ(VolumeOf("/"), "/");
    EXPECT_FALSE(VolumeOf(dir.File("fehlt")));
    EXPECT_FALSE(VolumeOf(""));
    const auto volumes = MountedVolumes();
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), "/"), volumes.end());
    // /proc holds no stored files and is not offered as a volume.
    EXPECT_EQ(std::find(volumes.begin(), volumes.end(), "/proc"), volumes.end());
}

TEST(FileSystemListingTest, NormalFolderIsAbsoluteWithoutATrailingSlash) {
    EXPECT_EQ(NormalFolder("/daten/./ziel/"), "/daten/ziel");
    EXPECT_EQ(NormalFolder("/"), "/");
    EXPECT_EQ(NormalFolder("/a/../b"), "/b");
}

}  // namespace
}  // namespace feldwerk::forms
