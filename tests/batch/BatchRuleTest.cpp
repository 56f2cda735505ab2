/*
 * Checks the text form of a batch rule in both directions. A line is target*import*table, then key
 * names each led by # and excluded names each led by §. Parsing splits such a line or gives one
 * error, and composing builds a line from its parts or refuses them. The composing test feeds its
 * result back to the parser, so a change to the format on one side alone fails here. Two further
 * tests cover how paths and whole lines are shown without passwords.
 */
#include "batch/BatchRule.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace feldwerk::batch {
namespace {

using Names = std::vector<std::string>;

// "#K1#K2...#Kn" and "§E1§E2...§En".
std::string Marks(const std::string& mark, const std::string& prefix, int count) {
    std::string s;
    for (int i = 1; i <= count; ++i) s += mark + prefix + std::to_string(i);
    return s;
}
// Builds the list that parsing the output of Marks should give: Numbered("K", 2) is {"K1", "K2"},
// matching "#K1#K2".
Names Numbered(const std::string& prefix, int count) {
    Names names;
    for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

TEST(BatchRuleTest, ClassifiesLinesByTheirFirstCharacter) {
    // Only the very first character decides. A blank before # makes the line a rule, and so does a
    // line of blanks alone; such lines are then refused by the parser instead of being skipped.
    const std::pair<std::string, LineKind> cases[] = {
        {"", LineKind::Empty},           {"#", LineKind::Comment},
        {"##", LineKind::Comment},       {"# Beispiel", LineKind::Comment},
        {" # Beispiel", LineKind::Rule}, {"   ", LineKind::Rule},
        {"a*b*T#K", LineKind::Rule},
    };
    for (const auto& [line, kind] : cases)
        EXPECT_EQ(ClassifyLine(line), kind) << '"' << line << '"';
}

struct ParseCase {
    const char* label;
    std::string line;
    RuleError error;
    BatchRule rule;  // compared only when error is None
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseRuleLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRuleLineTest, SplitsOrRefusesTheLine) {
    const ParseCase& c = GetParam();
    const RuleLineResult result = ParseRuleLine(c.line);
    EXPECT_EQ(result.error, c.error) << c.line;
    // After an error the content of the rule is left open, so refused rows give an empty one and
    // it is not compared.
    if (c.error == RuleError::None) {
        EXPECT_EQ(result.rule.targetPath, c.rule.targetPath);
        EXPECT_EQ(result.rule.importPath, c.rule.importPath);
        EXPECT_EQ(result.rule.table, c.rule.table);
        EXPECT_EQ(result.rule.keyNames, c.rule.keyNames);
        EXPECT_EQ(result.rule.excludedNames, c.rule.excludedNames);
    }
}

// The stars are split off first, so a # inside a path is plain text, while a § there is a
// misplaced mark. "T#" alone means no key, but "T##" has an empty key name. The limits are 31 keys
// and 101 exclusions; 32 and 102 are errors. A control character wins over a missing mark, as "z"
// plus NUL shows. Strings holding NUL need their length spelled out, for example 7 + 1 = 8 for the
// NUL in a name, because the constructor without a length stops at the first NUL.
const ParseCase kParseCases[] = {
    {"OneKeyNoExclusion",
     "/d/z.mdb*/d/i.mdb*Artikel#Nr",
     RuleError::None,
     {"/d/z.mdb", "/d/i.mdb", "Artikel", {"Nr"}, {}}},
    {"TwoKeysTwoExclusionsInLineOrder",
     "z*i*T#K1#K2§E1§E2",
     RuleError::None,
     {"z", "i", "T", {"K1", "K2"}, {"E1", "E2"}}},
    {"BlanksBelongToTheirField",
     " z * i *T # K §E ",
     RuleError::None,
     {" z ", " i ", "T ", {" K "}, {"E "}}},
    {"HashInsideAPathIsNotTheTableMark",
     "/d/a#b.mdb*/d/i#.mdb*T#K",
     RuleError::None,
     {"/d/a#b.mdb", "/d/i#.mdb", "T", {"K"}, {}}},
    {"UmlautsInNames",
     "z*i*Lager#Schlüssel§Größe",
     RuleError::None,
     {"z", "i", "Lager", {"Schlüssel"}, {"Größe"}}},
    {"SingleHashAtTheEndGivesNoKey", "z*i*T#", RuleError::None, {"z", "i", "T", {}, {}}},
    {"SingleHashThenExclusion", "z*i*T#§E", RuleError::None, {"z", "i", "T", {}, {"E"}}},
    {"SingleSectionAtTheEndExcludesNothing",
     "z*i*T#K§",
     RuleError::None,
     {"z", "i", "T", {"K"}, {}}},
    {"ThirtyOneKeys",
     "z*i*T" + Marks("#", "K", 31),
     RuleError::None,
     {"z", "i", "T", Numbered("K", 31), {}}},
    {"HundredAndOneExclusions",
     "z*i*T#K" + Marks("§", "E", 101),
     RuleError::None,
     {"z", "i", "T", {"K"}, Numbered("E", 101)}},

    {"ThirtyTwoKeys", "z*i*T" + Marks("#", "K", 32), RuleError::TooManyKeyNames, {}},
    {"HundredAndTwoExclusions",
     "z*i*T#K" + Marks("§", "E", 102),
     RuleError::TooManyExcludedNames,
     {}},
    {"TwoHashesInARow", "z*i*T#K1##K2", RuleError::EmptyKeyName, {}},
    {"DoubleHashAfterTheTable", "z*i*T##", RuleError::EmptyKeyName, {}},
    {"TrailingHashAfterAKey", "z*i*T#K1#", RuleError::EmptyKeyName, {}},
    {"EmptyLastKeyBeforeSection", "z*i*T#K1#§E", RuleError::EmptyKeyName, {}},
    {"TrailingSectionAfterAnExclusion", "z*i*T#K§E§", RuleError::EmptyExcludedName, {}},
    {"TwoSectionsInARow", "z*i*T#K§§E", RuleError::EmptyExcludedName, {}},
    {"NoHash", "z*i*T", RuleError::MissingMark, {}},
    {"OnlyOneStar", "z*iT#K", RuleError::MissingMark, {}},
    {"NoStar", "ziT#K", RuleError::MissingMark, {}},
    {"CommentAfterABlank", " # Beispiel", RuleError::MissingMark, {}},
    {"OnlyBlanks", "   ", RuleError::MissingMark, {}},
    {"EmptyTarget", "*i*T#K", RuleError::EmptyTarget, {}},
    {"EmptyImport", "z**T#K", RuleError::EmptyImport, {}},
    {"EmptyTable", "z*i*#K", RuleError::EmptyTable, {}},
    {"SectionBeforeTheFirstHash", "z*i*T§E#K", RuleError::MisplacedMark, {}},
    {"SectionInAPath", "z§.mdb*i*T#K", RuleError::MisplacedMark, {}},
    {"HashAfterTheExclusions", "z*i*T#K1§E#K2", RuleError::MisplacedMark, {}},
    {"HashAfterTheOnlyExclusion", "z*i*T#K§E#", RuleError::MisplacedMark, {}},
    {"NulInATargetPath",
     std::string("/d/ziel.mdb\0.bak*/d/i.mdb*T#K", 29),
     RuleError::ControlCharacter,
     {}},
    {"NulAtTheEndOfTheImportPath",
     std::string("/d/z.mdb*/d/z.mdb\0*T#K", 22),
     RuleError::ControlCharacter,
     {}},
    {"NulInAName", std::string("z*i*T#K\0", 8), RuleError::ControlCharacter, {}},
    {"TabInATable", "z*i*T\tab#K", RuleError::ControlCharacter, {}},
    {"EscapeInAKey", "z*i*T#K\x1B[2J", RuleError::ControlCharacter, {}},
    {"DeleteInAnExclusion", "z*i*T#K§E\x7F", RuleError::ControlCharacter, {}},
    {"C1ControlInAPath", "/d/\xC2\x85z*i*T#K", RuleError::ControlCharacter, {}},
    {"ControlCharacterBeforeAMissingMark", std::string("z\0", 2), RuleError::ControlCharacter, {}},
    {"NoBreakSpaceIsNoControl",
     "/d/a\xC2\xA0"
     "b*i*T#K",
     RuleError::None,
     {"/d/a\xC2\xA0"
      "b",
      "i",
      "T",
      {"K"},
      {}}},
};

// The label becomes part of the test name, so it must be unique within the table and consist of
// ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ParseRuleLineTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BatchRuleTest, RulePathTextDropsEveryPasswordOfAServerDatabase) {
    // File paths pass unchanged. For a text led by "odbc:" the password entries are removed whole,
    // whatever the case of their key and with blanks around it. A semicolon inside braces belongs
    // to the value and does not end the entry. A semicolon at the end is dropped too.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/anna/Lager.mdb", "/home/anna/Lager.mdb"},
        {"/home/anna/Lager.MDB", "/home/anna/Lager.MDB"},
        {"/home/anna/lager.sqlite", "/home/anna/lager.sqlite"},
        {"odbc:DSN=lager;UID=anna;PWD=geheim", "odbc:DSN=lager;UID=anna"},
        {"odbc:PWD=geheim;DSN=lager", "odbc:DSN=lager"},
        {"odbc:DSN=lager; Pwd ={ge;heim};UID=anna;Password=x;", "odbc:DSN=lager;UID=anna"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(RulePathText(text), expected) << text;
}

TEST(BatchRuleTest, AShownLineHoldsNoPasswordAndNoControlCharacter) {
    // Here the value is replaced by *** and the key stays, so the entry remains visible. Four
    // stars in a row are the mask followed by the star that separates the fields. Braces protect a
    // star as well as a semicolon. The key must match as a whole, so UIDPWD is left alone, and so
    // is pwd= in a plain file path. An empty password is masked like any other. Control characters
    // appear as \x and two hex digits.
    const std::pair<std::string, std::string> cases[] = {
        {"/d/z.mdb*/d/i.mdb*T", "/d/z.mdb*/d/i.mdb*T"},
        {"odbc:DSN=x;PWD=geheim*odbc:DSN=y;pwd=g2*T", "odbc:DSN=x;PWD=****odbc:DSN=y;pwd=****T"},
        {"odbc:PWD=geheim;DSN=x*i*T", "odbc:PWD=***;DSN=x*i*T"},
        {"odbc:DSN=x; Password = {ge;he*im}*i*T", "odbc:DSN=x; Password =****i*T"},
        {" odbc:DSN=x;PWD=geheim", " odbc:DSN=x;PWD=***"},
        {"odbc:DSN=x;PWD=", "odbc:DSN=x;PWD=***"},
        {"/d/pwd=1.mdb*i*T", "/d/pwd=1.mdb*i*T"},
        {"odbc:DSN=x;UIDPWD=1", "odbc:DSN=x;UIDPWD=1"},
        {std::string("/d/z.mdb\0.bak\x1B[2J\t*i*T", 22), "/d/z.mdb\\x00.bak\\x1B[2J\\x09*i*T"},
    };
    for (const auto& [line, shown] : cases) EXPECT_EQ(ShownRuleLine(line), shown) << line;
}

// The parts handed to ComposeRuleLine and what should come back. For a refusal, line is empty and
// is not compared.
struct ComposeCase {
    const char* label;
    std::string target;
    std::string import;
    std::string table;
    Names keys;
    Names excluded;
    ComposeError error;
    std::string line;
};
void PrintTo(const ComposeCase& c, std::ostream* os) {
    *os << c.label;
}

class ComposeRuleLineTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeRuleLineTest, ComposesOrRefuses) {
    const ComposeCase& c = GetParam();
    // The counts, the texts and the presence of a key are all judged in this one call, which
    // reports a single error.
    const ComposedRule composed = ComposeRuleLine(c.target, c.import, c.table, c.keys, c.excluded);
    EXPECT_EQ(composed.error, c.error);
    if (c.error != ComposeError::None) return;
    EXPECT_EQ(composed.line, c.line);
    // Reading the line back shows that the parser finds the same names in the same order. The
    // target is left out of this comparison because composing may have dropped a password from it.
    const RuleLineResult back = ParseRuleLine(composed.line);
    // Stops here if the line does not parse, since the rule compared below would then mean
    // nothing.
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(back.rule.keyNames, c.keys);
    EXPECT_EQ(back.rule.excludedNames, c.excluded);
}

// Composing is stricter than parsing: a rule without a key is refused, although the parser accepts
// "T#". A text that holds a mark of the format, a line break or nothing at all cannot be written,
// because reading it back would give other fields. A # in the table name, for instance, would be
// read as the start of a key. The limits are those of the parser, 31 keys and 101 exclusions, and
// each is tried on both sides.
const ComposeCase kComposeCases[] = {
    {"KeysThenExclusions",
     "/d/Ziel.mdb",
     "/d/Import.mdb",
     "Artikel",
     {"Nr", "Lager"},
     {"Umsatz", "Größe"},
     ComposeError::None,
     "/d/Ziel.mdb*/d/Import.mdb*Artikel#Nr#Lager§Umsatz§Größe"},
    {"OtherFileKindKeepsItsName",
     "/d/ziel.sqlite",
     "/d/Import.MDB",
     "T",
     {"K"},
     {},
     ComposeError::None,
     "/d/ziel.sqlite*/d/Import.MDB*T#K"},
    {"ServerDatabaseWithoutPassword",
     "odbc:DSN=lager;UID=anna;PWD=geheim",
     "/d/i.mdb",
     "T",
     {"K"},
     {},
     ComposeError::None,
     "odbc:DSN=lager;UID=anna*/d/i.mdb*T#K"},
    {"NoKey", "/d/z.mdb", "/d/i.mdb", "T", {}, {"E"}, ComposeError::NoKeyField, ""},
    {"StarInPath", "/d/a*b.mdb", "/d/i.mdb", "T", {"K"}, {}, ComposeError::UnwritableText, ""},
    {"HashInTable", "/d/z.mdb", "/d/i.mdb", "T#1", {"K"}, {}, ComposeError::UnwritableText, ""},
    {"SectionInPath", "/d/§.mdb", "/d/i.mdb", "T", {"K"}, {}, ComposeError::UnwritableText, ""},
    {"HashInKey", "/d/z.mdb", "/d/i.mdb", "T", {"K#1"}, {}, ComposeError::UnwritableText, ""},
    {"SectionInExcluded",
     "/d/z.mdb",
     "/d/i.mdb",
     "T",
     {"K"},
     {"E§1"},
     ComposeError::UnwritableText,
     ""},
    {"LineBreakInName",
     "/d/z.mdb",
     "/d/i.mdb",
     "T",
     {"K\r1"},
     {},
     ComposeError::UnwritableText,
     ""},
    {"EmptyKeyName", "/d/z.mdb", "/d/i.mdb", "T", {""}, {}, ComposeError::UnwritableText, ""},
    {"ThirtyTwoKeys",
     "/d/z.mdb",
     "/d/i.mdb",
     "T",
     Numbered("K", 32),
     {},
     ComposeError::TooManyKeyFields,
     ""},
    {"HundredAndTwoExcluded",
     "/d/z.mdb",
     "/d/i.mdb",
     "T",
     {"K"},
     Numbered("E", 102),
     ComposeError::TooManyExcludedFields,
     ""},
    {"HundredAndOneExcluded",
     "z",
     "i",
     "T",
     {"K"},
     Numbered("E", 101),
     ComposeError::None,
     "z*i*T#K" + Marks("§", "E", 101)},
    {"ThirtyOneKeys",
     "z",
     "i",
     "T",
     Numbered("K", 31),
     {},
     ComposeError::None,
     "z*i*T" + Marks("#", "K", 31)},
};

// Labels must be unique within this table only; the prefix and the fixture name keep its tests
// apart from the parser's.
INSTANTIATE_TEST_SUITE_P(Rules, ComposeRuleLineTest, ::testing::ValuesIn(kComposeCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace feldwerk::batch
