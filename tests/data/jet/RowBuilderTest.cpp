// Rows laid out as Access lays them out: a small definition by hand, and the
// ground truth: every row of every Jet 4 and ACE table that Access wrote with
// the table's current definition, rebuilt from its decoded values, equals the
// stored bytes (but for what Access leaves uninitialised).
#include "data/jet/RowBuilder.h"

#include <gtest/gtest.h>

#include <map>

#include "AccessFiles.h"
#include "data/jet/Catalog.h"
#include "data/jet/PageFile.h"
#include "data/jet/TableScan.h"
#include "data/jet/ValueDecoder.h"
#include "data/jet/ValueEncoder.h"

namespace feldwerk::data::jet {
namespace {

using testing::AccessFile;
using Bytes = std::vector<std::uint8_t>;

ColumnDef Col(const char* name, ColumnType type, std::uint16_t number, bool fixed,
              std::uint16_t offsetOrSlot, std::uint16_t length = 0) {
    ColumnDef c;
    c.name = name;
    c.type = static_cast<std::uint8_t>(type);
    c.number = number;
    c.flags = fixed ? 0x01 : 0x00;
    if (fixed) {
        c.fixedOffset = offsetOrSlot;
    } else {
        c.varIndex = offsetOrSlot;
    }
    c.length = length;
    return c;
}

TEST(RowBuilderTest, LaysOutFixedVariableAndMask) {
    TableDef def;
    def.maxColumns = 5;  // column 3 was deleted: its mask bit stays, its slot too
    def.varColumnCount = 3;
    def.columns = {
        Col("id", ColumnType::Int32, 0, true, 0), Col("ok", ColumnType::Boolean, 1, true, 0),
        Col("a", ColumnType::Text, 2, false, 0, 20), Col("b", ColumnType::Text, 4, false, 2, 20),
        Col("n", ColumnType::Int16, 5, true, 4)};
    def.maxColumns = 6;
    const std::vector<Cell> cells = {
        {false, false, {1, 0, 0, 0}},
        {false, true, {}},
        {false, false, {'x', 0}},
        {true, false, {}},
        {true, false, {}},
    };
    const Bytes expected = {
        6,    0,               // column count
        1,    0, 0,  0, 0, 0,  // id, then the null Int16's room
        'x',  0,               // slot 0
        10,   0,               // end of data
        10,   0, 10, 0, 8, 0,  // slot 2, slot 1 (deleted), slot 0
        3,    0,               // slots
        0x07,                  // id, ok (Yes), a
    };
    EXPECT_EQ(BuildRow(def, cells), expected);
}

TEST(RowBuilderTest, RefusesCellsThatDoNotFitTheDefinition) {
    TableDef def;
    def.maxColumns = 1;
    def.columns = {Col("id", ColumnType::Int32, 0, true, 0)};
    EXPECT_THROW(BuildRow(def, std::vector<Cell>{}), std::invalid_argument);
    EXPECT_THROW(BuildRow(def, std::vector<Cell>{{false, false, {1, 2}}}), std::invalid_argument);
}

// --- ground truth ------------------------------------------------------------

struct Replay {
    std::size_t rows = 0;
    std::size_t padded = 0;
    std::vector<std::string> mismatches;
};

// The stored row with what Access leaves uninitialised zeroed: the bytes of
// null fixed columns and of deleted columns' fixed room.
Bytes Normalised(const TableDef& def, const RowView& view, std::span<const std::uint8_t> stored) {
    Bytes b(stored.begin(), stored.end());
    std::vector<bool> live(view.FixedEnd(), false);
    for (const auto& c : def.columns) {
        if (!c.IsFixed() || c.Type() == ColumnType::Boolean || view.Get(c).null) continue;
        for (std::size_t i = 2 + c.fixedOffset; i < 2 + c.fixedOffset + FixedColumnSize(c); ++i)
            live[i] = true;
    }
    for (std::size_t i = 2; i < view.FixedEnd(); ++i) {
        if (!live[i]) b[i] = 0;
    }
    return b;
}

bool WrittenWithCurrentDefinition(const TableDef& def, const RowView& view) {
    if (view.ColumnCount() != def.maxColumns || view.VarCount() != def.varColumnCount) return false;
    // A deleted variable column keeps its data in rows written before.
    std::vector<bool> owned(def.varColumnCount, false);
    for (const auto& c : def.columns) {
        if (!c.IsFixed() && c.varIndex < owned.size()) owned[c.varIndex] = true;
    }
    for (std::size_t slot = 0; slot < owned.size(); ++slot) {
        if (!owned[slot] && !view.Slot(slot).empty()) return false;
    }
    return true;
}

Replay ReplayEveryRow(const std::string& path) {
    Replay replay;
    const PageFile file = PageFile::Open(path);
    std::map<std::uint32_t, std::string> tables{{2, "MSysObjects"}};
    for (const auto& e : ReadCatalog(file)) {
        if (e.IsLocalTable()) tables.emplace(e.TableDefPage(), e.name);
    }
    for (const auto& [page, name] : tables) {
        const TableDef def = ReadTableDef(file, page);
        // Calculated columns keep their value in a wrapper the writer does not write.
        if (std::any_of(def.columns.begin(), def.columns.end(),
                        [](const ColumnDef& c) { return c.IsCalculated(); })) {
            continue;
        }
        ScanTable(file, def, [&](const TableRow& row, const RowView& view) {
            if (!WrittenWithCurrentDefinition(def, view)) return;
            std::vector<Cell> cells;
            for (const auto& col : def.columns) {
                const Field f = view.Get(col);
                Cell cell;
                cell.null = col.Type() != ColumnType::Boolean && f.null;
                cell.boolean = f.boolean;
                if (!cell.null && col.Type() != ColumnType::Boolean) {
                    const bool encodable = WritableType(col) && !col.IsLongValue();
                    if (encodable) {
                        cell.bytes = EncodeValue(col, DecodeValue(file, page, col, f));
                        if (!std::equal(cell.bytes.begin(), cell.bytes.end(), f.bytes.begin(),
                                        f.bytes.end())) {
                            replay.mismatches.push_back(name + " " + row.id.Text() + " column " +
                                                        col.name);
                        }
                    } else {
                        cell.bytes.assign(f.bytes.begin(), f.bytes.end());
                    }
                }
                cells.push_back(std::move(cell));
            }
            const Bytes ours = BuildRow(def, cells);
            const Bytes stored = Normalised(def, view, row.bytes.Bytes());
            ++replay.rows;
            if (ours == stored) return;
            // Access pads a row it shortened in place between its data and the offsets.
            const std::size_t trailer =
                def.varColumnCount == 0 ? 0 : 2 + 2 * def.varColumnCount + 2;
            const std::size_t tail = trailer + (def.maxColumns + 7u) / 8u;
            if (trailer > 0 && stored.size() > ours.size()) {
                Bytes padded(ours.begin(), ours.end() - static_cast<std::ptrdiff_t>(tail));
                padded.resize(stored.size() - tail, 0);
                padded.insert(padded.end(), ours.end() - static_cast<std::ptrdiff_t>(tail),
                              ours.end());
                if (padded == stored) {
                    ++replay.padded;
                    return;
                }
            }
            replay.mismatches.push_back(name + " row " + row.id.Text());
        });
    }
    return replay;
}

class StoredRowTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StoredRowTest, RebuildsEveryRowAccessWrote) {
    const std::string path = AccessFile(GetParam());
    if (path.empty()) GTEST_SKIP() << "shared Access files absent: " << GetParam();
    if (PageFile::Open(path).Format().IsJet3()) GTEST_SKIP() << "Jet 3 files are not written";
    const Replay replay = ReplayEveryRow(path);
    EXPECT_TRUE(replay.mismatches.empty()) << ::testing::PrintToString(replay.mismatches);
    EXPECT_GT(replay.rows, 0u);
    RecordProperty("rows", static_cast<int>(replay.rows));
}

INSTANTIATE_TEST_SUITE_P(AccessFiles, StoredRowTest, ::testing::ValuesIn(testing::kAccessFiles),
                         [](const auto& info) { return testing::CaseName(info.param); });

}  // namespace
}  // namespace feldwerk::data::jet
