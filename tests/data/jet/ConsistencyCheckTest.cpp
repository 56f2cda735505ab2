// The consistency check against the ground truth: every file made by Access
// passes (but the one whose row count Access left wrong), and damaged copies
// of a real file are reported, never a crash or a hang.
#include "data/jet/ConsistencyCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "AccessFiles.h"
#include "data/jet/Catalog.h"
#include "data/jet/IndexPage.h"
#include "data/jet/PageFile.h"
#include "data/jet/TableScan.h"
#include "data/jet/UsageMap.h"
#include "data/values/DataError.h"

namespace feldwerk::data::jet {
namespace {

using testing::AccessFile;
using testing::kAccessFiles;

// --- every real file ---------------------------------------------------------

class RealFileCheckTest : public ::testing::TestWithParam<const char*> {};

// The findings list must be empty for a sound file. The figures are checked as well, because a run
// that visited no table or compared no text key would also return an empty list.
TEST_P(RealFileCheckTest, AcceptsWhatAccessWrote) {
    const std::string path = AccessFile(GetParam());
    if (path.empty()) GTEST_SKIP() << "shared Access files absent: " << GetParam();
    CheckFigures figures;
    const auto findings = CheckAccessFile(path, {}, &figures);
    EXPECT_GT(figures.tables, 0u);
    // Every text index entry's key is made in the file's sort order and compared.
    EXPECT_EQ(figures.textKeysSkipped, 0u);
    EXPECT_GT(figures.textKeysCompared, 0u);
    std::vector<std::string> texts;
    for (const auto& f : findings) texts.push_back(f.Text());
    if (std::string_view(GetParam()).ends_with("calcFieldTestV2010.accdb")) {
        // Access counts 3 rows in this table's definition where it holds 4.
        ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
        // The ASSERT above has ended the test unless there is exactly one finding, so index 0 is
        // valid in both vectors.
        EXPECT_EQ(findings[0].table, "Table1");
        EXPECT_NE(texts[0].find("counts 3 rows, the data pages hold 4"), std::string::npos)
            << texts[0];
    } else {
        EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
    }
}

INSTANTIATE_TEST_SUITE_P(AccessFiles, RealFileCheckTest, ::testing::ValuesIn(kAccessFiles),
                         [](const auto& info) { return testing::CaseName(info.param); });

// --- damaged copies ----------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the bytes as they are on disk, so offsets worked out from page numbers fit the
// vector.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where the damage goes: the first user table with rows and an index.
struct Target {
    // The definition as read from the undamaged file. The damage functions take page numbers and
    // map pointers from it and turn them into byte offsets.
    TableDef def;
    std::uint32_t dataPage = 0;
    std::uint32_t leafPage = 0;
};

// Takes the first table that fits and gives its first data page and the leftmost leaf of its first
// real index. It must run on an undamaged file, as it follows child pages without a limit or a
// check for loops.
Target FindTarget(const PageFile& file) {
    for (const auto& entry : ReadCatalog(file)) {
        if (!entry.IsLocalTable() || entry.IsSystem()) continue;
        Target t;
        t.def = ReadTableDef(file, entry.TableDefPage());
        const auto pages = TableDataPages(file, t.def);
        // Besides picking a useful table, this makes the front() calls below valid and gives the
        // index rows to hold entries for.
        if (pages.empty() || t.def.realIndexes.empty() || t.def.rowCount == 0) continue;
        t.dataPage = pages.front();
        std::uint32_t page = t.def.realIndexes.front().rootPage;
        // Goes down from the root by the first child until a leaf is reached. A root that is
        // itself a leaf ends the loop at once, and an inner page without entries is left through
        // its tail page.
        for (;;) {
            const IndexPage ip = IndexPage::Parse(file.Page(page), file.Format());
            if (ip.Leaf()) break;
            page = ip.Entries().empty() ? ip.Tail() : ip.Entries().front().child;
        }
        t.leafPage = page;
        return t;
    }
    // Not a DataError, and thrown outside the test's try block, so a file without a fitting table
    // fails the test instead of passing as a refusal.
    throw std::runtime_error("no user table with rows and an index");
}

// Low byte first, as the file stores its numbers: 0x1fff is written as ff 1f. The caller makes
// sure that at + 1 lies within the bytes.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

struct DamageCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* file;
    const char* expect;  // part of a finding's text (or of the refusal)
    // Damages bytes (a copy of the file, whose sound reading is given).
    std::function<void(Bytes&, const PageFile&, const Target&)> damage;
};

// Each case finds its offsets in the sound reading and writes only to the bytes. CutFile adds a
// third of a page to half the file's length, so that the cut falls inside a page and not on a page
// boundary.
const DamageCase kDamage[] = {
    {"CutFile", "real/V2003/compIndexTestV2003.mdb", "cut file",
     [](Bytes& b, const PageFile& f, const Target&) { b.resize(b.size() / 2 + f.PageSize() / 3); }},
    {"CutToTwoPages", "real/V2000/compIndexTestV2000.mdb", "three pages",
     [](Bytes& b, const PageFile& f, const Target&) { b.resize(2 * f.PageSize()); }},
    {"DataPageNoise", "real/V2003/compIndexTestV2003.mdb", "which is no live row",
     [](Bytes& b, const PageFile& f, const Target& t) {
         std::mt19937 random(7);
         // Starts at 1 to leave the page's type byte alone: the page is still taken for a data
         // page and the noise is met in its contents.
         for (std::size_t i = 1; i < f.PageSize(); ++i) {
             b[t.dataPage * f.PageSize() + i] = static_cast<std::uint8_t>(random());
         }
     }},
    {"LeafPageNoise", "real/V2007/compIndexTestV2007.accdb", "expected an index page",
     [](Bytes& b, const PageFile& f, const Target& t) {
         std::mt19937 random(11);
         // Starts at 0, so here the type byte is overwritten too, and that is what the expected
         // text is about.
         for (std::size_t i = 0; i < f.PageSize(); ++i) {
             b[t.leafPage * f.PageSize() + i] = static_cast<std::uint8_t>(random());
         }
     }},
    {"DefinitionChainLoops", "real/V2003/compIndexTestV2003.mdb", "chains back",
     [](Bytes& b, const PageFile& f, const Target& t) {
         // The number of the definition's next page stands at offset 4. Writing the page's own
         // number there makes a chain that never ends unless the reader notices the repeat. Only
         // the low two bytes are set, which is enough for page numbers below 65536.
         const std::size_t at = t.def.page * f.PageSize() + 4;
         b[at] = static_cast<std::uint8_t>(t.def.page);
         b[at + 1] = static_cast<std::uint8_t>(t.def.page >> 8);
     }},
    {"DefinitionChainToDataPage", "real/V1997/compIndexTestV1997.mdb", "continues on page",
     [](Bytes& b, const PageFile& f, const Target& t) {
         const std::size_t at = t.def.page * f.PageSize() + 4;
         b[at] = static_cast<std::uint8_t>(t.dataPage);
         b[at + 1] = static_cast<std::uint8_t>(t.dataPage >> 8);
     }},
    {"RowOffsetOutOfRange", "real/V2003/compIndexTestV2003.mdb", "outside the page's row area",
     [](Bytes& b, const PageFile& f, const Target& t) {
         // 0x1fff is 8191, past the end of a page of 4096 bytes. Its top three bits are clear, so
         // the first row gets a bad offset but no row mark.
         Put16(b, t.dataPage * f.PageSize() + f.Format().dataRowTable, 0x1fff);
     }},
    {"RowCountOfPageTooLarge", "real/V2010/compIndexTestV2010.accdb", "offset table",
     [](Bytes& b, const PageFile& f, const Target& t) {
         // 32767 rows at two bytes each would need an offset table of 65534 bytes, far more than a
         // page holds.
         Put16(b, t.dataPage * f.PageSize() + f.Format().dataRowCount, 0x7fff);
     }},
    {"EntryNamesMissingRow", "real/V2003/compIndexTestV2003.mdb", "no live row",
     [](Bytes& b, const PageFile& f, const Target& t) {
         // The last byte of the first entry is its row number.
         const IndexPage ip = IndexPage::Parse(f.Page(t.leafPage), f.Format());
         const auto& first = ip.Entries().front();
         // An entry is its key, three bytes of page number and one byte of row number. With a key
         // of 5 bytes the row number is at 5 + 3 = 8 from the start of the entries. The first
         // entry is the one to use, since its place does not depend on the lengths of others.
         const std::size_t at =
             t.leafPage * f.PageSize() + f.Format().IndexEntriesStart() + first.key.size() + 3;
         b[at] = 0xee;
     }},
    {"UsageMapBitCleared", "real/V2003/compIndexTestV2003.mdb", "which is no live row",
     [](Bytes& b, const PageFile& f, const Target& t) {
         const UsageMap map = ReadUsageMap(f, t.def.ownedPages);
         // Only an inline map keeps its bits in the row itself, which the offsets below rely on. A
         // failed ASSERT leaves just this lambda: the test runs on, but already counts as failed.
         ASSERT_EQ(map.kind, UsageMap::Kind::Inline);
         // Find the map's row and clear the data page's bit in it.
         const DataPage holder = DataPage::Parse(f.Page(map.row.page), f.Format());
         const std::size_t row = map.row.page * f.PageSize() + holder.Rows()[map.row.row].start;
         const std::uint32_t bit = t.dataPage - map.firstPage;
         // The bits follow one byte of map kind and four bytes of first page, hence the 5. For a
         // map starting at page 0 and data page 42, the bit is in byte 5 + 42 / 8 = 10 under mask
         // 1 << 2. With it cleared the table no longer owns the page, while index entries still
         // name its rows.
         b[row + 5 + bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
     }},
    {"FreeSpaceFigureWrong", "real/V2007/compIndexTestV2007.accdb", "free space reads 17",
     [](Bytes& b, const PageFile& f, const Target& t) {
         Put16(b, t.dataPage * f.PageSize() + 2, 17);
     }},
    {"UsedPageMarkedFree", "real/V2003/compIndexTestV2003.mdb", "is marked free",
     [](Bytes& b, const PageFile& f, const Target& t) {
         // Row 0 of page 1 holds the map of free pages for the whole file, not for one table.
         const UsageMap map = ReadUsageMap(f, RowPointer{1, 0});
         ASSERT_EQ(map.kind, UsageMap::Kind::Inline);
         const DataPage holder = DataPage::Parse(f.Page(1), f.Format());
         const std::size_t row = f.PageSize() + holder.Rows()[0].start;
         const std::uint32_t bit = t.leafPage - map.firstPage;
         // In this map a set bit means a free page, so setting the leaf's bit contradicts the
         // index that uses it.
         b[row + 5 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
     }},
    {"IndexRootNotAnIndexPage", "real/V2000/compIndexTestV2000.mdb", "expected an index page",
     [](Bytes& b, const PageFile& f, const Target& t) {
         // Only the type byte changes. The rest of the root page stays intact, so the finding must
         // come from the type alone.
         b[t.def.realIndexes.front().rootPage * f.PageSize()] = 0x07;
     }},
    {"LevelByteWrong", "real/V2003/compIndexTestV2003.mdb", "level byte reads 3",
     [](Bytes& b, const PageFile& f, const Target& t) { b[t.leafPage * f.PageSize() + 26] = 3; }},
    {"MovedRowNothingPointsTo", "real/V2007/compIndexTestV2007.accdb", "has no row pointing to it",
     [](Bytes& b, const PageFile& f, const Target& t) {
         // The row's offset is stored low byte first, so + 1 reaches its high byte. OR sets the
         // mark and keeps the other bits: the row stays where it is, but now counts as moved and
         // needs a row that points to it.
         b[t.dataPage * f.PageSize() + f.Format().dataRowTable + 1] |= 0x80;
     }},
    {"FreeSpaceMapNamesAnotherPage", "real/V2003/compIndexTestV2003.mdb",
     "free-space map names a page the table does not own",
     [](Bytes& b, const PageFile& f, const Target& t) {
         const UsageMap map = ReadUsageMap(f, t.def.freeSpacePages);
         ASSERT_EQ(map.kind, UsageMap::Kind::Inline);
         const DataPage holder = DataPage::Parse(f.Page(map.row.page), f.Format());
         const std::size_t row = map.row.page * f.PageSize() + holder.Rows()[map.row.row].start;
         const std::uint32_t bit = t.leafPage - map.firstPage;
         b[row + 5 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
     }},
    // Two tables sharing a definition's maps: each would take the other's pages.
    {"DefinitionCopiedOverAnother", "real/V2007/testV2007.accdb", "usage map row",
     [](Bytes& b, const PageFile& f, const Target&) {
         // Zero stands for "not found". The ASSERT below then keeps the copy from touching page 0.
         std::uint32_t from = 0, to = 0;
         for (const auto& e : ReadCatalog(f)) {
             if (e.name == "MSysComplexType_GUID") from = e.TableDefPage();
             if (e.name == "Table2") to = e.TableDefPage();
         }
         ASSERT_TRUE(from != 0 && to != 0);
         std::copy_n(b.begin() + from * f.PageSize(), f.PageSize(), b.begin() + to * f.PageSize());
     }},
};

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> {};

// The target is looked up and the damage placed with the help of the sound reading, since the
// damaged bytes may no longer parse. Either a finding or the refusal must then contain the
// expected text. An exception of another type escapes the catch and fails the test.
TEST_P(DamagedFileTest, IsReportedNeverCrashes) {
    const std::string path = AccessFile(GetParam().file);
    if (path.empty()) GTEST_SKIP() << "shared Access files absent: " << GetParam().file;
    Bytes bytes = ReadBytes(path);
    {
        const PageFile sound = PageFile::FromBytes(bytes, path);
        const Target target = FindTarget(sound);
        GetParam().damage(bytes, sound, target);
    }
    try {
        const PageFile damaged = PageFile::FromBytes(std::move(bytes), "damaged");
        ConsistencyCheck check(damaged);
        // One damaged spot can lead to several findings, so they are joined and the expected text
        // may be in whichever of them has it.
        std::string texts;
        for (const auto& f : check.Run()) texts += f.Text() + "\n";
        EXPECT_NE(texts.find(GetParam().expect), std::string::npos) << texts;
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kNotADatabase) << e.Description();
        EXPECT_NE(e.Description().find(GetParam().expect), std::string::npos) << e.Description();
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedFileTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// --- text keys ---------------------------------------------------------------

// A text changed in its row but not in its index entry keeps the entries in
// order: only the comparison of the keys, in the file's sort order, sees it.
TEST(TextKeyCheckTest, ReportsATextOutOfStepWithItsEntry) {
    const char* files[] = {"real/V1997/testV1997.mdb", "real/V2003/testV2003.mdb",
                           "real/V2010/testV2010.accdb"};
    const std::string text = "abcdefg";  // stored as single bytes in each of them
    for (const char* name : files) {
        const std::string path = AccessFile(name);
        // The skip ends the whole test at the first absent file, so files later in the list are
        // not tried either.
        if (path.empty()) GTEST_SKIP() << "shared Access files absent: " << name;
        Bytes bytes = ReadBytes(path);
        const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
        ASSERT_NE(at, bytes.end()) << name;
        // Turns the first "abcdefg" in the file into "abcdefh". The length stays the same, so row
        // offsets and free space still agree and exactly one finding is expected.
        at[6] = 'h';
        const PageFile file = PageFile::FromBytes(std::move(bytes), name);
        std::vector<std::string> texts;
        for (const auto& f : ConsistencyCheck(file).Run()) texts.push_back(f.Text());
        ASSERT_EQ(texts.size(), 1u) << name << ::testing::PrintToString(texts);
        EXPECT_NE(texts[0].find("table 'Table1'"), std::string::npos) << texts[0];
        EXPECT_NE(texts[0].find("holds a key that differs from the row's"), std::string::npos)
            << texts[0];
    }
}

// With an encoder that makes no text keys, text indexes are still walked
// and their rows counted, and their entries are counted as not compared.
TEST(TextKeyCheckTest, CountsTextKeysItCannotMake) {
    struct NoTextKeys final : TextKeyEncoder {
        bool Supports(const ColumnDef&) const override { return false; }
        bool Append(const ColumnDef&, const std::string&, bool,
                    std::vector<std::uint8_t>&) const override {
            return false;
        }
    };
    const std::string path = AccessFile("real/V2010/testV2010.accdb");
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    // The options hold only its address, so it has to live until the check has returned.
    const NoTextKeys none;
    CheckFigures figures;
    EXPECT_TRUE(CheckAccessFile(path, CheckOptions{&none}, &figures).empty());
    EXPECT_EQ(figures.textKeysCompared, 0u);
    EXPECT_GT(figures.textKeysSkipped, 0u);
    // Shows that keys of other column types are still compared when text keys cannot be made.
    EXPECT_GT(figures.keysCompared, 0u);
}

// Random bytes over random pages of several files: whatever the check finds,
// it comes back with findings or a refusal.
TEST(DamagedFileTest, SurvivesRandomDamage) {
    const char* files[] = {"real/V1997/indexTestV1997.mdb", "real/V2003/overflowTestV2003.mdb",
                           "real/V2007/delColTestV2007.accdb"};
    // The fixed seed makes each run repeat the same damage. One generator serves all files, so
    // changing the list, the rounds or the draws changes the damage in what follows.
    std::mt19937 random(20240611);
    int checked = 0;
    for (const char* name : files) {
        const std::string path = AccessFile(name);
        if (path.empty()) GTEST_SKIP() << "shared Access files absent: " << name;
        const Bytes sound = ReadBytes(path);
        for (int round = 0; round < 25; ++round) {
            // A fresh copy for each round, so damage does not add up from one round to the next.
            Bytes bytes = sound;
            const int hits = 1 + static_cast<int>(random() % 40);
            // Between 1 and 40 writes. Two may hit the same place or write the value already
            // there, so a round can change fewer bytes than it has hits.
            for (int h = 0; h < hits; ++h)
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            try {
                const PageFile file = PageFile::FromBytes(std::move(bytes), name);
                // The findings are dropped on purpose, since harmless damage may give none. What
                // counts is that Run returns or refuses with the expected error.
                ConsistencyCheck(file).Run();
            } catch (const DataError& e) {
                EXPECT_EQ(e.Number(), errc::kNotADatabase) << e.Description();
            }
            // Reached after a normal return and after a refusal alike, so three files of 25 rounds
            // give the 75 expected below.
            ++checked;
        }
    }
    EXPECT_EQ(checked, 75);
}

}  // namespace
}  // namespace feldwerk::data::jet
