// The generated code table against the published code tables it was made
// from: every unit of the basic plane, in each order, looks up to the code of
// its line (read here with a parser of its own), but for the facts the files
// made by Access correct and the surrogates the engine computes or refuses.
// The table stays compact.
#include "data/jet/SortCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace feldwerk::data::jet {
namespace {

using Kind = CharCode::Kind;

const std::filesystem::path kCodes =
    std::filesystem::path(FELDWERK_SHARED_DATA) / "access" / "sortcodes";

std::vector<std::string> Lines(const std::string& name) {
    std::ifstream in(kCodes / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::uint8_t> HexBytes(std::string hex) {
    if (hex.size() % 2 != 0) hex.insert(0, "0");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// A line as the published files write it: a letter for the kind, then
// comma-separated fields of hex digits.
struct Published {
    char letter = 'X';
    std::vector<std::vector<std::uint8_t>> fields;
    std::vector<std::string> raw;
};

Published Parse(const std::string& line) {
    Published p;
    p.letter = line.empty() ? '?' : line[0];
    std::string rest = line.size() > 1 ? line.substr(1) : "";
    if (line.size() > 1) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = rest.find(',', from);
            p.raw.push_back(rest.substr(from, comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    for (const auto& r : p.raw) p.fields.push_back(HexBytes(r));
    return p;
}

std::vector<std::uint8_t> InlineOf(const CharCode& c) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < c.inlineLength; ++i) out.push_back(c.InlineByte(i));
    return out;
}
std::vector<std::uint8_t> ExtraOf(const CharCode& c) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < c.extraLength; ++i) out.push_back(c.ExtraByte(i));
    return out;
}

// "" when code is what line says, else what differs.
std::string Compare(const Published& p, const CharCode& code) {
    auto want = [&](Kind kind, std::vector<std::uint8_t> in, std::vector<std::uint8_t> extra,
                    std::uint8_t byte) -> std::string {
        if (code.kind != kind) return "kind " + std::to_string(static_cast<int>(code.kind));
        if (InlineOf(code) != in) return "inline bytes";
        if (ExtraOf(code) != extra) return "extra bytes";
        if (code.byte != byte) return "byte " + std::to_string(code.byte);
        return "";
    };
    switch (p.letter) {
        case 'X':
            return want(Kind::Ignored, {}, {}, 0);
        case 'S':
            return want(Kind::Simple, p.fields.at(0), {}, 0);
        case 'G':
            return want(Kind::Significant, p.fields.at(0), {}, 1);
        case 'I':
            return want(Kind::International, p.fields.at(0), p.fields.at(1), 0);
        case 'U':
            return want(Kind::Unprintable, {}, {}, p.fields.at(0).at(0));
        case 'P':
            return want(Kind::Modifier, {}, {}, p.fields.at(0).at(0));
        case 'Z':
            return want(p.raw.at(2) == "1" ? Kind::KanaSmall : Kind::Kana, p.fields.at(0),
                        p.fields.at(1), 0);
        default:
            return std::string("unknown letter ") + p.letter;
    }
}

struct OrderFiles {
    const char* name;
    TextSortOrder order;
    const char* first;
    const char* rest;
    Kind surrogate;
};

class PublishedCodesTest : public ::testing::TestWithParam<OrderFiles> {};

TEST_P(PublishedCodesTest, EveryUnitLooksUpToItsLine) {
    const auto& o = GetParam();
    if (!std::filesystem::is_directory(kCodes)) GTEST_SKIP() << "code tables absent: " << kCodes;
    const auto first = Lines(o.first), rest = Lines(o.rest);
    ASSERT_EQ(first.size(), 256u);
    std::size_t next = 0, differ = 0;
    for (std::uint32_t u = 0; u <= 0xffff; ++u) {
        const CharCode code = LookUpCode(o.order, static_cast<char16_t>(u));
        if (u >= 0xd800 && u <= 0xdfff) {
            EXPECT_EQ(code.kind, o.surrogate) << u;
            continue;
        }
        const std::string& line = u < 0x100 ? first[u] : rest.at(next++);
        const std::string why = Compare(Parse(line), code);
        if (!why.empty() && ++differ <= 10)
            ADD_FAILURE() << "U+" << std::hex << u << " " << line << ": " << why;
    }
    EXPECT_EQ(next, rest.size());
    EXPECT_EQ(differ, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, PublishedCodesTest,
    ::testing::Values(OrderFiles{"General", TextSortOrder::General, "index_codes_gen.txt",
                                 "index_codes_ext_gen.txt", Kind::Surrogate},
                      OrderFiles{"Legacy", TextSortOrder::GeneralLegacy, "index_codes_genleg.txt",
                                 "index_codes_ext_genleg.txt", Kind::Refused}),
    [](const auto& info) { return std::string(info.param.name); });

// Jet 3: the 256 byte codes, the characters Windows-1252 puts at 0x80..0x9F
// mapped to their byte's code, every other character refused; NUL and the
// two-letter ligatures as the files made by Access show them.
TEST(PublishedCodesTest, Jet3UnitsLookUpToTheirBytesLine) {
    if (!std::filesystem::is_directory(kCodes)) GTEST_SKIP() << "code tables absent: " << kCodes;
    const auto bytes = Lines("index_codes_gen_97.txt");
    ASSERT_EQ(bytes.size(), 256u);
    std::map<std::uint32_t, std::uint32_t> mapped;
    for (const auto& line : Lines("index_mappings_ext_gen_97.txt")) {
        if (line.find(',') == std::string::npos) continue;
        mapped[std::stoul(line)] = std::stoul(line.substr(line.find(',') + 1));
    }
    ASSERT_EQ(mapped.size(), 27u);
    for (std::uint32_t u = 0; u <= 0xffff; ++u) {
        const CharCode code = LookUpCode(TextSortOrder::Jet3General, static_cast<char16_t>(u));
        std::optional<std::uint32_t> byte;
        if (u < 0x100) byte = u;
        if (mapped.count(u) != 0) byte = mapped[u];
        if (!byte) {
            EXPECT_EQ(code.kind, Kind::Refused) << u;
            continue;
        }
        Published p = Parse(bytes[*byte]);
        if (*byte == 0) p = Parse("S10");  // nwind.mdb keys its NUL 0x10
        if (*byte == 0x8c || *byte == 0x9c || *byte == 0xc6 || *byte == 0xdf || *byte == 0xe6) {
            // Œ œ Æ ß æ: two letters that may each carry an accent.
            EXPECT_EQ(code.kind, Kind::Significant) << u;
            EXPECT_EQ(code.byte, 2) << u;
            EXPECT_EQ(InlineOf(code), p.fields.at(0)) << u;
            continue;
        }
        EXPECT_EQ(Compare(p, code), "") << "U+" << std::hex << u << " " << bytes[*byte];
    }
}

// Two stages and a few long codes: less than a byte per unit of the two
// orders of the whole basic plane (the published text takes 800 kB).
TEST(SortCodeTableTest, IsCompact) {
    EXPECT_LT(SortCodeTableBytes(), 2u * 65536u);
}

}  // namespace
}  // namespace feldwerk::data::jet
