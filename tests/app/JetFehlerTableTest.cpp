/*
 * Checks the table that gives error numbers a meaning, first with small files written here, then
 * with the delivered file against the numbers of the data layer. A line is "number;meaning":
 * ParseErrorNumber reads the part before the first semicolon, and LookUpJetFehler returns the rest
 * of the first line that matches, or nullopt. The delivered file is found through
 * FELDWERK_SOURCE_DIR, so its tests need the source tree when they run.
 */
#include "app/JetFehlerTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "TempFolder.h"
#include "app/TextDecoding.h"
#include "data/values/DataError.h"

namespace feldwerk::app {
namespace {

TEST(JetFehlerTableTest, NumberPartMustBeAWholeNumber) {
    struct Case {
        const char* text;
        std::optional<long> number;
    };
    // Blanks around the number and a sign before it are accepted, a blank inside it is not. A
    // number too large for long gives nullopt, not a clipped value.
    const Case cases[] = {{"3022", 3022},
                          {" 3022 ", 3022},
                          {"-2147217887", -2147217887},
                          {"+5", 5},
                          {"", std::nullopt},
                          {"  ", std::nullopt},
                          {"30x", std::nullopt},
                          {"x", std::nullopt},
                          {"3 0", std::nullopt},
                          {"99999999999999999999", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseErrorNumber(c.text), c.number) << c.text;
}

TEST(JetFehlerTableTest, FirstMatchingLineWinsAndOtherLinesAreSkipped) {
    testing::TempFolder temp;
    // \xFC and \xE4 are ü and ä in Windows-1252; the look-up has to return them as UTF-8. Only the
    // first semicolon separates, so the meaning of 3022 keeps its second one. The last line has no
    // line end and no text: 3265 gives "", which differs from no match.
    const auto file = temp.Write("JetFehler.txt",
                                 "Kopfzeile ohne Trenner\r\n"
                                 "abc;keine Zahl\r\n"
                                 ";leer\r\n"
                                 "3022;Schl\xFCssel doppelt; zweiter Teil\r\n"
                                 "3022;sp\xE4tere Zeile\r\n"
                                 "-2147217887;zu lang\r\n"
                                 "3265;");
    struct Case {
        long number;
        std::optional<std::string> meaning;
    };
    // 0 has to stay without a match although two lines have a number part that cannot be read:
    // such a line must not count as number 0.
    const Case cases[] = {{3022, "Schlüssel doppelt; zweiter Teil"},
                          {-2147217887, "zu lang"},
                          {3265, ""},
                          {0, std::nullopt},
                          {3021, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(LookUpJetFehler(file, c.number), c.meaning) << c.number;
}

TEST(JetFehlerTableTest, MissingOrUnreadableFileIsNoMatch) {
    testing::TempFolder temp;
    EXPECT_EQ(LookUpJetFehler(temp.Path() / "JetFehler.txt", 3022), std::nullopt);
    // A folder where the file should be.
    std::filesystem::create_directory(temp.Path() / "Ordner");
    EXPECT_EQ(LookUpJetFehler(temp.Path() / "Ordner", 3022), std::nullopt);
}

TEST(JetFehlerTableTest, DeliveredTableNamesEveryNumberTheDataLayerRaises) {
    const std::filesystem::path file =
        std::filesystem::path(FELDWERK_SOURCE_DIR) / "resources" / kJetFehlerFile;
    namespace errc = data::errc;
    // This list is kept by hand: a number added to the data layer has to be added here too, or its
    // missing line goes unnoticed.
    const long raised[] = {errc::kNoSuchTable,    errc::kNotADatabase,     errc::kCannotOpen,
                           errc::kReadOnly,       errc::kValueTooLong,     errc::kNullNotAllowed,
                           errc::kConversion,     errc::kNoCurrentRecord,  errc::kDuplicateKey,
                           errc::kEncrypted,      errc::kObjectClosed,     errc::kObjectOpen,
                           errc::kItemNotFound,   errc::kDamaged,          errc::kLocked,
                           errc::kDiskFull,       errc::kChangedMeanwhile, errc::kKeyReferenced,
                           errc::kNoRelatedRecord};
    for (const long number : raised) {
        const auto meaning = LookUpJetFehler(file, number);
        // ASSERT, not EXPECT, because the next line reads the optional.
        ASSERT_TRUE(meaning.has_value()) << number;
        EXPECT_NE(meaning->find(" / "), std::string::npos) << "bilingual: " << *meaning;
    }
    // The translation handles these two after its look-up; a line would cut that short.
    EXPECT_EQ(LookUpJetFehler(file, errc::kPasswordRefused), std::nullopt);
    EXPECT_EQ(LookUpJetFehler(file, errc::kSyntax), std::nullopt);
    // The loop above has already stopped the test if kEncrypted or kLocked has no line, so their
    // optionals can be read directly.
    EXPECT_NE(
        LookUpJetFehler(file, errc::kEncrypted)->find("Encrypted Access files cannot be read"),
        std::string::npos);
    EXPECT_NE(LookUpJetFehler(file, errc::kLocked)->find("in use by another program"),
              std::string::npos);
    EXPECT_EQ(LookUpJetFehler(file, errc::kDiskFull),
              "Nicht genügend Speicherplatz auf dem Datenträger / Not enough space on disk");
}

TEST(JetFehlerTableTest, DeliveredTableIsWindows1252WithOneNumberPerLine) {
    const std::string bytes = testing::FileBytes(std::filesystem::path(FELDWERK_SOURCE_DIR) /
                                                 "resources" / kJetFehlerFile);
    ASSERT_FALSE(bytes.empty());
    // The file would count as valid UTF-8 if it had been saved in that encoding or had lost its
    // umlauts.
    EXPECT_FALSE(IsValidUtf8(bytes)) << "the umlauts are single bytes";
    // With the last line ended, a line appended later cannot run into it.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    std::set<long> seen;
    for (const auto& line : SplitLines(DecodeFileText(bytes))) {
        const auto separator = line.find(';');
        ASSERT_NE(separator, std::string::npos) << line;
        const auto number = ParseErrorNumber(std::string_view(line).substr(0, separator));
        ASSERT_TRUE(number.has_value()) << line;
        // second is false when the number is already in the set. As the look-up takes the first
        // match, a repeated line would have no effect.
        EXPECT_TRUE(seen.insert(*number).second) << "twice: " << *number;
    }
}

}  // namespace
}  // namespace feldwerk::app
