/*
 * Pins down the text of a connection string and the way back from it. One test compares the built
 * string as a whole, others check quoting, and the round trip feeds the output of the builder to
 * the parser. Quoting is what holds the two together: a value containing a separator must come
 * back as one value. Folder extraction is checked on its own.
 */
#include "data/values/ConnectionString.h"

#include <gtest/gtest.h>

namespace feldwerk::data {
namespace {

TEST(ConnectionStringTest, BuildsTheFixedFormWithAnEmptyPassword) {
    EXPECT_EQ(BuildConnectionString("/daten/kunden.mdb", "/daten", ""),
              "Provider=MSDASQL.1;Persist Security Info=False;Mode=ReadWrite;Extended "
              "Properties=DSN=KEMO-Access;DBQ=/daten/kunden.mdb;DefaultDir=/daten;DriverId=281;"
              "FIL=MS Access;MaxBufferSize=2048;PageTimeout=5;UID=admin;pwd=;");
}

struct QuoteCase {
    const char* value;
    const char* written;
};

class QuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, BracesValuesThatWouldSplitTheString) {
    // A semicolon, a brace or a blank at either end calls for braces, and a closing brace inside
    // is doubled: "a}b" becomes "{a}}b}". An opening brace stays single, and inner blanks or "="
    // need no braces.
    EXPECT_EQ(QuoteConnectionValue(GetParam().value), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Values, QuoteTest,
                         ::testing::Values(QuoteCase{"geheim", "geheim"}, QuoteCase{"", ""},
                                           QuoteCase{"a;b", "{a;b}"}, QuoteCase{"a}b", "{a}}b}"},
                                           QuoteCase{"{x", "{{x}"}, QuoteCase{" lead", "{ lead}"},
                                           QuoteCase{"trail ", "{trail }"},
                                           QuoteCase{"in ner", "in ner"}, QuoteCase{"a=b", "a=b"}));

struct RoundTrip {
    const char* path;
    const char* folder;
    const char* password;
};

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, ParseGivesBackWhatBuildWrote) {
    const auto& c = GetParam();
    // The password "}}" tests the doubling hardest: quoted it is "{}}}}}", where the parser must
    // read two pairs as two braces and take the last one as the end.
    auto parts = ParseConnectionString(BuildConnectionString(c.path, c.folder, c.password));
    EXPECT_EQ(parts.dbq, c.path);
    EXPECT_EQ(parts.defaultDir, c.folder);
    EXPECT_EQ(parts.pwd, c.password);
    // In the built string DSN follows "Extended Properties=" within the same segment, so the
    // parser has to look behind that first key to find it.
    EXPECT_EQ(parts.dsn, "KEMO-Access");
    EXPECT_EQ(parts.mode, "ReadWrite");
}

INSTANTIATE_TEST_SUITE_P(Values, RoundTripTest,
                         ::testing::Values(RoundTrip{"/a/b.mdb", "/a", ""},
                                           RoundTrip{"/a;b/c.mdb", "/a;b", "p;w"},
                                           RoundTrip{"/x}y/z.db", "/x}y", "}}"},
                                           RoundTrip{"/a/b.mdb", "/a", " pw "},
                                           RoundTrip{"/a=b/c.mdb", "/a=b", "x=y"},
                                           RoundTrip{"odbc:DSN=lager;UID=kemo", "", "geheim"}));

TEST(ConnectionStringTest, KeepsUnknownKeysInOrderAndMatchesKeysWithoutCase) {
    auto parts = ParseConnectionString("dbq=/x.db;FOO=1;PWD={a;b};Bar = 2");
    EXPECT_EQ(parts.dbq, "/x.db");
    EXPECT_EQ(parts.pwd, "a;b");
    // Stops the test here on a wrong count, since the lines below index into the vector. Blanks
    // around "Bar = 2" are dropped, but the key keeps its spelling.
    ASSERT_EQ(parts.rest.size(), 2u);
    EXPECT_EQ(parts.rest[0], (std::pair<std::string, std::string>{"FOO", "1"}));
    EXPECT_EQ(parts.rest[1], (std::pair<std::string, std::string>{"Bar", "2"}));
}

TEST(ConnectionStringTest, FolderIsThePathUpToItsLastSlash) {
    EXPECT_EQ(FolderOf("/daten/abgleich/ziel.mdb"), "/daten/abgleich");
    // The slash of the root is not kept, so a file in the root gives the same empty folder as a
    // name without a path.
    EXPECT_EQ(FolderOf("/ziel.mdb"), "");
    EXPECT_EQ(FolderOf("ziel.mdb"), "");
}

}  // namespace
}  // namespace feldwerk::data
