// The checks made on an Access file before libmdb reads it: the database
// password in the header page, encryption, and files that are not sound
// Access databases. Copies of the shared samples are protected or damaged in
// a temporary folder.
#include "data/jet/JetHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CapturedStdout.h"
#include "JetFixture.h"
#include "data/jet/JetEngine.h"
#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

using testing::JetSample;
using testing::JetScratch;

long OpenError(const std::string& path, const std::string& password = {}) {
    try {
        auto db = OpenJetDatabase(OpenRequest{path, password, false});
        // A file that opens must also give its tables, or refuse them cleanly.
        for (const auto& table : db->Tables()) {
            if (table.type != "TABLE") continue;
            sql::Statement select;
            select.table = table.name;
            auto rows = db->Execute(select);
            for (std::size_t r = 0; r < rows->RowCount(); ++r) {
                for (std::size_t c = 0; c < rows->Fields().size(); ++c) rows->Read(r, c);
            }
        }
        return 0;
    } catch (const DataError& e) {
        return e.Number();
    }
}

// --- password ----------------------------------------------------------------

struct PasswordCase {
    const char* sample;
    const char* stored;  // "" leaves the copy without a password
    const char* given;
    long error;  // 0 when the file opens
};

class JetPasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(JetPasswordTest, ChecksThePasswordAsAccessDoes) {
    const auto& c = GetParam();
    const std::string sample = JetSample(c.sample);
    if (sample.empty()) GTEST_SKIP() << "shared Access sample absent: " << c.sample;
    JetScratch scratch;
    const std::string copy = scratch.Copy(sample, "geschuetzt.mdb");
    if (*c.stored != '\0') testing::WriteJetPassword(copy, c.stored);
    EXPECT_EQ(JetHeader::Read(copy).HasPassword(), *c.stored != '\0');
    EXPECT_EQ(OpenError(copy, c.given), c.error);
}

constexpr long kRefused = errc::kPasswordRefused;
INSTANTIATE_TEST_SUITE_P(
    Samples, JetPasswordTest,
    ::testing::Values(
        // Jet 3: Windows-1252 in the header.
        PasswordCase{"nwind.mdb", "Geheim1", "Geheim1", 0},
        PasswordCase{"nwind.mdb", "Geheim1", "geheim1", kRefused},
        PasswordCase{"nwind.mdb", "Geheim1", "Geheim", kRefused},
        PasswordCase{"nwind.mdb", "Geheim1", "", kRefused},
        PasswordCase{"nwind.mdb", "Prüfung", "Prüfung", 0},
        PasswordCase{"nwind.mdb", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst", 0},
        // Jet 4: UCS-2, masked with the creation date.
        PasswordCase{"DateTestDatabase.mdb", "Kennwört", "Kennwört", 0},
        PasswordCase{"DateTestDatabase.mdb", "Kennwört", "Kennwort", kRefused},
        PasswordCase{"DateTestDatabase.mdb", "Kennwört", "", kRefused},
        PasswordCase{"DateTestDatabase.mdb", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst", 0},
        // Without a password in the header any given one is accepted.
        PasswordCase{"nwind.mdb", "", "irgendwas", 0},
        PasswordCase{"DateTestDatabase.mdb", "", "", 0},
        PasswordCase{"ASampleDatabase.accdb", "", "irgendwas", 0}));

TEST(JetPasswordTest, TheRefusalNamesNoPassword) {
    const std::string sample = JetSample("nwind.mdb");
    if (sample.empty()) GTEST_SKIP() << "shared Access sample absent: nwind.mdb";
    JetScratch scratch;
    const std::string copy = scratch.Copy(sample, "geschuetzt.mdb");
    testing::WriteJetPassword(copy, "Geheim1");
    try {
        OpenJetDatabase(OpenRequest{copy, "Falsch99", false});
        FAIL() << "wrong password accepted";
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kPasswordRefused);
        EXPECT_EQ(e.Description().find("Geheim1"), std::string::npos);
        EXPECT_EQ(e.Description().find("Falsch99"), std::string::npos);
    }
}

// --- versions ------------------------------------------------------------------

struct VersionCase {
    const char* name;
    const char* sample;
    std::vector<std::uint8_t> versionBytes;  // written at 0x14; empty keeps the file as it is
    JetFormat format;
};

class JetVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(JetVersionTest, OpensEveryVersionAccessWrites) {
    const auto& c = GetParam();
    const std::string sample = JetSample(c.sample);
    if (sample.empty()) GTEST_SKIP() << "shared Access sample absent: " << c.sample;
    JetScratch scratch;
    auto bytes = testing::ReadAll(sample);
    std::copy(c.versionBytes.begin(), c.versionBytes.end(), bytes.begin() + 0x14);
    const std::string path = scratch.Write("version.accdb", bytes);
    EXPECT_EQ(JetHeader::Read(path).Format(), c.format);
    EXPECT_EQ(OpenError(path), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JetVersionTest,
    ::testing::Values(
        VersionCase{"Ace12", "ASampleDatabase.accdb", {}, JetFormat::Ace},
        // Access 2010 writes 0x03 and sets the byte after the version too.
        VersionCase{"Ace14AsAccessWritesIt", "ASampleDatabase.accdb", {0x03, 0x01}, JetFormat::Ace},
        VersionCase{"Ace14", "ASampleDatabase.accdb", {0x03, 0x00}, JetFormat::Ace},
        VersionCase{"Ace16", "ASampleDatabase.accdb", {0x05}, JetFormat::Ace},
        VersionCase{"Ace17", "ASampleDatabase.accdb", {0x06}, JetFormat::Ace},
        VersionCase{"RealAce14", "real/V2010/testV2010.accdb", {}, JetFormat::Ace},
        VersionCase{"Jet4", "DateTestDatabase.mdb", {}, JetFormat::Jet4},
        VersionCase{"Jet3", "nwind.mdb", {}, JetFormat::Jet3}),
    [](const auto& info) { return std::string(info.param.name); });

// --- files that cannot be read -------------------------------------------------

enum class Damage {
    Empty,             // an empty file named .mdb
    RandomBytes,       // 64 KiB of noise
    TruncatedMidPage,  // cut inside a page
    TruncatedPages,    // cut after a few whole pages: the header is sound
    CatalogueLoop,     // cut where libmdb's catalogue reader loops for ever
    NoisyPages,        // sound header, noise from page 1 on
    UnknownVersion,    // Jet signature with a version byte no engine wrote
    WrongPageSize,     // Jet 3 header on a file of 4 KiB pages plus a half
    EncryptedAce,      // ACE with an encoding key
};

struct BrokenCase {
    const char* name;
    const char* sample;
    Damage damage;
    long error;
};

std::vector<char> Damaged(const std::vector<char>& sound, Damage damage) {
    std::mt19937 noise(20240601);
    auto randomBytes = [&](std::size_t n) {
        std::vector<char> bytes(n);
        for (auto& b : bytes) b = static_cast<char>(noise());
        return bytes;
    };
    const std::size_t page = sound.at(0x14) == 0 ? 2048 : 4096;
    switch (damage) {
        case Damage::Empty:
            return {};
        case Damage::RandomBytes:
            return randomBytes(65536);
        case Damage::TruncatedMidPage:
            return {sound.begin(), sound.begin() + 5 * page + 100};
        case Damage::TruncatedPages:
            return {sound.begin(), sound.begin() + 4 * page};
        case Damage::CatalogueLoop:
            return {sound.begin(), sound.begin() + 744 * static_cast<long>(page)};
        case Damage::NoisyPages: {
            auto bytes = randomBytes(sound.size());
            std::copy(sound.begin(), sound.begin() + static_cast<long>(page), bytes.begin());
            bytes[2 * page] = 0x02;  // keep the catalogue page's type byte
            return bytes;
        }
        case Damage::UnknownVersion: {
            auto bytes = sound;
            bytes[0x14] = 0x07;
            return bytes;
        }
        case Damage::WrongPageSize: {
            std::vector<char> bytes(sound.begin(), sound.begin() + 2048 * 7);
            bytes[0x14] = 0x00;
            return bytes;
        }
        case Damage::EncryptedAce:
            return sound;
    }
    return sound;
}

class JetBrokenFileTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(JetBrokenFileTest, RefusesWithoutCrashing) {
    const auto& c = GetParam();
    const std::string sample = JetSample(c.sample);
    if (sample.empty()) GTEST_SKIP() << "shared Access sample absent: " << c.sample;
    JetScratch scratch;
    const std::string path =
        scratch.Write("kaputt.mdb", Damaged(testing::ReadAll(sample), c.damage));
    if (c.damage == Damage::EncryptedAce) testing::MarkEncrypted(path);
    long error = 0;
    EXPECT_EQ(feldwerk::testing::CapturedStdout([&] { error = OpenError(path); }), "");
    EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JetBrokenFileTest,
    ::testing::Values(
        BrokenCase{"Empty", "nwind.mdb", Damage::Empty, errc::kNotADatabase},
        BrokenCase{"RandomBytes", "nwind.mdb", Damage::RandomBytes, errc::kNotADatabase},
        BrokenCase{"TruncatedMidPage", "DateTestDatabase.mdb", Damage::TruncatedMidPage,
                   errc::kNotADatabase},
        BrokenCase{"TruncatedPagesJet3", "nwind.mdb", Damage::TruncatedPages, errc::kNotADatabase},
        BrokenCase{"CatalogueLoopJet3", "nwind.mdb", Damage::CatalogueLoop, errc::kNotADatabase},
        BrokenCase{"TruncatedPagesAce", "ASampleDatabase.accdb", Damage::TruncatedPages,
                   errc::kNotADatabase},
        BrokenCase{"NoisyPagesJet3", "nwind.mdb", Damage::NoisyPages, errc::kNotADatabase},
        BrokenCase{"NoisyPagesJet4", "DateTestDatabase.mdb", Damage::NoisyPages,
                   errc::kNotADatabase},
        BrokenCase{"UnknownVersion", "DateTestDatabase.mdb", Damage::UnknownVersion,
                   errc::kNotADatabase},
        BrokenCase{"WrongPageSize", "DateTestDatabase.mdb", Damage::WrongPageSize,
                   errc::kNotADatabase},
        BrokenCase{"EncryptedAce", "ASampleDatabase.accdb", Damage::EncryptedAce,
                   errc::kEncrypted}),
    [](const auto& info) { return std::string(info.param.name); });

// --- damaged table and column properties -------------------------------------------

// The offsets of the property blocks of the catalogue ("MR2" in Jet 4 and
// ACE, "KKD" in Jet 3).
std::vector<std::size_t> PropertyBlocks(const std::vector<char>& bytes) {
    std::vector<std::size_t> found;
    for (const std::string& mark : {std::string("MR2\0", 4), std::string("KKD\0", 4)}) {
        for (auto at = std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end());
             at != bytes.end(); at = std::search(at + 1, bytes.end(), mark.begin(), mark.end())) {
            found.push_back(static_cast<std::size_t>(at - bytes.begin()));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::uint32_t Le(const std::vector<char>& b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int k = size - 1; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b.at(at + k));
    return v;
}

// Gives the second property of the first block that has two the name of the
// first one, as a damaged page may: libmdb then loses the first value.
bool DuplicatePropertyName(std::vector<char>& bytes) {
    for (const std::size_t block : PropertyBlocks(bytes)) {
        std::size_t chunk = block + 4;
        for (int n = 0; n < 8 && chunk + 12 < bytes.size(); ++n) {
            const std::uint32_t length = Le(bytes, chunk, 4);
            const std::uint32_t type = Le(bytes, chunk + 4, 2);
            if (length < 6 || (type > 2 && type != 0x80)) break;
            if (type <= 2) {
                const std::size_t first = chunk + 12 + Le(bytes, chunk + 10, 2);
                const std::size_t second = first + Le(bytes, first, 2);
                if (Le(bytes, first, 2) > 0 && second + 8 <= chunk + length) {
                    bytes[second + 4] = bytes[first + 4];
                    bytes[second + 5] = bytes[first + 5];
                    return true;
                }
            }
            chunk += length;
        }
    }
    return false;
}

struct PropertyCase {
    const char* name;
    const char* sample;
    bool duplicateName;  // otherwise the block's mark is spoilt
};

class JetDamagedPropertiesTest : public ::testing::TestWithParam<PropertyCase> {};

// libmdb prints a page dump of a property block it cannot read to standard
// output and loses what it read of a block with a repeated name; the file
// still opens, and standard output stays the program's.
TEST_P(JetDamagedPropertiesTest, OpensWithoutPrintingAnything) {
    const auto& c = GetParam();
    const std::string sample = JetSample(c.sample);
    if (sample.empty()) GTEST_SKIP() << "shared Access sample absent: " << c.sample;
    auto bytes = testing::ReadAll(sample);
    if (c.duplicateName) {
        ASSERT_TRUE(DuplicatePropertyName(bytes));
    } else {
        const auto blocks = PropertyBlocks(bytes);
        ASSERT_FALSE(blocks.empty());
        bytes[blocks.front()] = 'X';
    }
    JetScratch scratch;
    const std::string path = scratch.Write("eigenschaften.mdb", bytes);
    long error = -1;
    EXPECT_EQ(feldwerk::testing::CapturedStdout([&] { error = OpenError(path); }), "");
    EXPECT_EQ(error, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JetDamagedPropertiesTest,
    ::testing::Values(PropertyCase{"UnreadableJet4", "DateTestDatabase.mdb", false},
                      PropertyCase{"UnreadableAce", "ASampleDatabase.accdb", false},
                      PropertyCase{"RepeatedNameJet4", "DateTestDatabase.mdb", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JetBrokenFileTest, AMissingFileCannotBeOpened) {
    JetScratch scratch;
    EXPECT_EQ(OpenError(scratch.Write("da.mdb", {}) + ".fehlt"), errc::kCannotOpen);
}

}  // namespace
}  // namespace feldwerk::data
