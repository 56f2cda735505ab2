// Text keys in Access's General sort orders: one case per kind of code and
// what Access does with it (letters, accents, hyphen and apostrophe, digits,
// ligatures, kana, combining marks, surrogate pairs, control characters,
// descending keys, Jet 3's accent nibbles), the texts whose keys Access makes
// equal, the cut at 255 units, the refusals, and the column's sort order.
// The entries of the real files prove most of these cases (see the notes);
// KeyEncoderTest compares every text index entry of those files.
#include "data/jet/SortOrderEncoder.h"

#include <gtest/gtest.h>

#include <string>

namespace feldwerk::data::jet {
namespace {

using Bytes = std::vector<std::uint8_t>;
using O = TextSortOrder;

Bytes Key(O order, std::u16string_view text, bool ascending = true) {
    Bytes out;
    EXPECT_TRUE(SortOrderEncoder::AppendText(order, text, ascending, out));
    return out;
}

struct KeyCase {
    const char* name;
    O order;
    std::u16string text;
    bool ascending;
    Bytes key;
};

const KeyCase kKeys[] = {
    // As stored in testV2010.accdb and testUnicodeCompV2003.mdb.
    {"GeneralWord",
     O::General,
     u"abcdefg",
     true,
     {0x7f, 0x0e, 0x02, 0x0e, 0x09, 0x0e, 0x0a, 0x0e, 0x1a, 0x0e, 0x21, 0x0e, 0x23, 0x0e, 0x25,
      0x01, 0x00}},
    {"LegacyWord",
     O::GeneralLegacy,
     u"Databases",
     true,
     {0x7f, 0x4f, 0x4a, 0x6d, 0x4a, 0x4c, 0x4a, 0x6b, 0x51, 0x6b, 0x01, 0x00}},
    // Descending: every byte after the flag inverted, the end 0x00 twice.
    {"LegacyDescending", O::GeneralLegacy, u"ab", false, {0x80, 0xb5, 0xb3, 0xfe, 0xff, 0x00}},
    {"GeneralDescending",
     O::General,
     u"ab",
     false,
     {0x80, 0xf1, 0xfd, 0xf1, 0xf6, 0xfe, 0xff, 0x00}},
    // An accent is an extra code per character; a plain letter before it
    // holds its place with 0x02, one after it leaves nothing.
    {"AccentAfterPlainLetter",
     O::GeneralLegacy,
     u"e\u00e9",
     true,
     {0x7f, 0x51, 0x51, 0x01, 0x02, 0x0e, 0x00}},
    {"AccentBeforePlainLetter",
     O::GeneralLegacy,
     u"\u00e9e",
     true,
     {0x7f, 0x51, 0x51, 0x01, 0x0e, 0x00}},
    // Hyphen and apostrophe sort as if absent and are noted at the end with
    // their place (0x8000 | 7 + 4 x place), as are control characters. As in
    // fixedTextTestV2003.mdb ("-1").
    {"Hyphen",
     O::GeneralLegacy,
     u"co-op",
     true,
     {0x7f, 0x4d, 0x64, 0x64, 0x66, 0x01, 0x01, 0x01, 0x01, 0x80, 0x0f, 0x06, 0x82, 0x00}},
    {"Apostrophe",
     O::GeneralLegacy,
     u"l'a",
     true,
     {0x7f, 0x5e, 0x4a, 0x01, 0x01, 0x01, 0x01, 0x80, 0x0b, 0x06, 0x80, 0x00}},
    {"HyphenAfterAccent",
     O::GeneralLegacy,
     u"\u00e9-",
     true,
     {0x7f, 0x51, 0x01, 0x0e, 0x01, 0x01, 0x01, 0x80, 0x0b, 0x06, 0x82, 0x00}},
    {"LegacyDigitAfterHyphen",
     O::GeneralLegacy,
     u"-1",
     true,
     {0x7f, 0x38, 0x01, 0x01, 0x01, 0x01, 0x80, 0x07, 0x06, 0x82, 0x00}},
    {"GeneralDigitAfterHyphen",
     O::General,
     u"-1",
     true,
     {0x7f, 0x0d, 0x19, 0x01, 0x01, 0x01, 0x01, 0x80, 0x07, 0x06, 0x82, 0x00}},
    {"ControlCharacter",
     O::GeneralLegacy,
     u"\u0001",
     true,
     {0x7f, 0x01, 0x01, 0x01, 0x01, 0x80, 0x07, 0x06, 0x03, 0x00}},
    // A fraction sorts as its digit with an extra code.
    {"GeneralHalf", O::General, u"\u00bd", true, {0x7f, 0x0d, 0x18, 0x01, 0xd6, 0x00}},
    // Kana: small forms flag 2, others 3 (dropped at the end), three flags a
    // byte, then a fixed closing run; 0xFF before unprintables.
    {"KanaSmall",
     O::GeneralLegacy,
     u"\u3041",
     true,
     {0x7f, 0x7f, 0x02, 0x01, 0x01, 0x01, 0xa0, 0xff, 0x02, 0x80, 0xff, 0x80, 0x00}},
    {"KanaPlain",
     O::GeneralLegacy,
     u"\u3042",
     true,
     {0x7f, 0x7f, 0x02, 0x01, 0x01, 0x01, 0xff, 0x02, 0x80, 0xff, 0x80, 0x00}},
    {"KanaFlagsPacked",
     O::GeneralLegacy,
     u"\u3041\u3042\u3041\u3041",
     true,
     {0x7f, 0x7f, 0x02, 0x7f, 0x02, 0x7f, 0x02, 0x7f, 0x02, 0x01,
      0x01, 0x01, 0xae, 0xa0, 0xff, 0x02, 0x80, 0xff, 0x80, 0x00}},
    {"KanaThenHyphen",
     O::GeneralLegacy,
     u"\u3041-",
     true,
     {0x7f, 0x7f, 0x02, 0x01, 0x01, 0x01, 0xa0, 0xff, 0x02, 0x80, 0xff, 0x80, 0xff, 0x01, 0x80,
      0x0b, 0x06, 0x82, 0x00}},
    // A combining mark adds to the extra code before it, or starts them.
    {"MarkAfterAccent", O::GeneralLegacy, u"\u00e9\u0591", true, {0x7f, 0x51, 0x01, 0x11, 0x00}},
    {"MarkAfterPlainLetter", O::GeneralLegacy, u"a\u0591", true, {0x7f, 0x4a, 0x01, 0x05, 0x00}},
    {"MarkFirst", O::GeneralLegacy, u"\u0591a", true, {0x7f, 0x4a, 0x01, 0x03, 0x00}},
    // Surrogate halves get computed codes, as in testEmoticonsV2010.accdb.
    {"Emoji",
     O::General,
     u"a\U0001F600a",
     true,
     {0x7f, 0x0e, 0x02, 0xb0, 0x3f, 0xb6, 0xfc, 0x0e, 0x02, 0x01, 0x02, 0x3f, 0x3f, 0x00}},
    {"EmojiLastOfItsBlock",
     O::General,
     u"\U0001F7FF",
     true,
     {0x7f, 0xb0, 0x3f, 0xb8, 0xff, 0x01, 0x3f, 0x3f, 0x00}},
    // Jet 3: a nibble per letter that may carry an accent (2: none) up to
    // the last accent; as in testIndexCodesV1997.mdb and nwind.mdb.
    {"Jet3Accent",
     O::Jet3General,
     u"Z\u00fcrich",
     true,
     {0x7f, 0x7e, 0x78, 0x75, 0x6a, 0x62, 0x69, 0x06, 0x00}},
    {"Jet3Descending",
     O::Jet3General,
     u"Z\u00fcrich",
     false,
     {0x80, 0x81, 0x87, 0x8a, 0x95, 0x9d, 0x96, 0xf9, 0xff}},
    {"Jet3SharpSIsTwoLetters",
     O::Jet3General,
     u"\u00df\u00e4",
     true,
     {0x7f, 0x76, 0x76, 0x60, 0x02, 0x26, 0x00}},
    {"Jet3Nul", O::Jet3General, std::u16string(u"a\0", 2), true, {0x7f, 0x60, 0x10, 0x00}},
    {"Jet3UndefinedByte", O::Jet3General, u"a\u0081", true, {0x7f, 0x60, 0x10, 0x00}},
    {"Jet3Euro", O::Jet3General, u"\u20ac", true, {0x7f, 0x10, 0x00}},
};

class TextKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TextKeyTest, EncodesAsAccess) {
    const auto& c = GetParam();
    EXPECT_EQ(Key(c.order, c.text, c.ascending), c.key);
}

INSTANTIATE_TEST_SUITE_P(Keys, TextKeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts Access does not tell apart in an index (a unique index refuses the
// second), and texts it does.
TEST(SortOrderEncoderTest, KeysEqualWhereAccessSortsAlike) {
    struct Pair {
        O order;
        std::u16string a, b;
        bool same;
    };
    const std::u16string a255(255, u'a');
    const Pair pairs[] = {
        {O::General, u"M\u00fcller", u"m\u00dcLLER", true},
        {O::GeneralLegacy, u"M\u00fcller", u"m\u00dcLLER", true},
        {O::Jet3General, u"M\u00fcller", u"m\u00dcLLER", true},
        {O::General, u"Stra\u00dfe", u"STRASSE", true},
        {O::GeneralLegacy, u"Stra\u00dfe", u"strasse", true},
        {O::Jet3General, u"Stra\u00dfe", u"strasse", true},
        {O::GeneralLegacy, u"ab  ", u"ab", true},
        {O::General, u"ab \u00e9  ", u"AB \u00c9", true},
        {O::GeneralLegacy, u" ab", u"ab", false},
        {O::GeneralLegacy, a255 + u"b", a255, true},
        {O::General, a255 + u"zzz", a255 + u"yyy", true},
        {O::GeneralLegacy, std::u16string(254, u'a') + u"b", std::u16string(254, u'a'), false},
        {O::GeneralLegacy, u"Muller", u"M\u00fcller", false},
        {O::GeneralLegacy, u"Mueller", u"M\u00fcller", false},
        // The newer order's published codes make ü (not ä, ö) the letters ue;
        // no file made by Access shows a key of either.
        {O::General, u"Mueller", u"M\u00fcller", true},
        {O::General, u"Maeller", u"M\u00e4ller", false},
        {O::GeneralLegacy, u"coop", u"co-op", false},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(Key(p.order, p.a) == Key(p.order, p.b), p.same)
            << static_cast<int>(p.order) << " " << p.a.size() << "/" << p.b.size();
    }
}

// Keys sort as Access sorts: letters before their accented forms, hyphenated
// words beside their plain ones, shorter before longer.
TEST(SortOrderEncoderTest, KeysSortAsAccessSorts) {
    const std::u16string words[] = {u"a",           u"ab",        u"coop",      u"co-op",
                                    u"cote",        u"cot\u00e9", u"c\u00f4te", u"c\u00f4t\u00e9",
                                    u"Z\u00fcrich", u"zz"};
    for (const O order : {O::GeneralLegacy, O::General}) {
        for (std::size_t i = 1; i < std::size(words); ++i) {
            EXPECT_LT(Key(order, words[i - 1]), Key(order, words[i]))
                << static_cast<int>(order) << " at " << i;
            EXPECT_GT(Key(order, words[i - 1], false), Key(order, words[i], false))
                << static_cast<int>(order) << " at " << i;
        }
    }
}

TEST(SortOrderEncoderTest, RefusesWhatNoFileShowsAndAppendsNothing) {
    struct Case {
        O order;
        std::u16string text;
    };
    const Case cases[] = {
        {O::GeneralLegacy, u"a\U0001F600"},  // no legacy key holds a surrogate
        {O::Jet3General, u"\u03a9"},         // no Jet 3 text holds it
    };
    for (const auto& c : cases) {
        Bytes out = {0x42};
        EXPECT_FALSE(SortOrderEncoder::AppendText(c.order, c.text, true, out));
        EXPECT_EQ(out, Bytes{0x42});
    }
}

ColumnDef TextColumn(std::uint16_t sortOrder, std::uint8_t version, ColumnType type) {
    ColumnDef c;
    c.name = "Name";
    c.type = static_cast<std::uint8_t>(type);
    c.sortOrder = sortOrder;
    c.sortVersion = version;
    return c;
}

// The column names the order; one naming none takes the header's.
TEST(SortOrderEncoderTest, TakesTheColumnsSortOrder) {
    struct Case {
        JetFormat format;
        SortOrderId header;
        ColumnDef col;
        std::optional<O> order;
    };
    const Case cases[] = {
        {JetFormat::Ace, {1033, 1}, TextColumn(1033, 1, ColumnType::Text), O::General},
        {JetFormat::Ace, {1033, 1}, TextColumn(1033, 0, ColumnType::Memo), O::GeneralLegacy},
        {JetFormat::Ace, {1033, 1}, TextColumn(0, 0, ColumnType::Text), O::General},
        {JetFormat::Jet4, {1033, 0}, TextColumn(1033, 0, ColumnType::Text), O::GeneralLegacy},
        {JetFormat::Jet3, {1033, 0}, TextColumn(1033, 0, ColumnType::Text), O::Jet3General},
        {JetFormat::Ace, {1033, 1}, TextColumn(1055, 0, ColumnType::Text), std::nullopt},
        {JetFormat::Ace, {1033, 1}, TextColumn(1033, 1, ColumnType::Int32), std::nullopt},
    };
    for (const auto& c : cases) {
        const SortOrderEncoder encoder(c.format, c.header);
        EXPECT_EQ(encoder.OrderOf(c.col), c.order) << c.col.sortOrder;
        EXPECT_EQ(encoder.Supports(c.col), c.order.has_value());
        Bytes out;
        EXPECT_EQ(encoder.Append(c.col, "M\xc3\xbcller", true, out), c.order.has_value());
        if (c.order) {
            EXPECT_EQ(out, Key(*c.order, u"M\u00fcller"));
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
}

// The writer's message names the table, the index, the field and the sort
// order in words; a column whose keys can be made has none.
TEST(SortOrderEncoderTest, RefusalNamesIndexAndSortOrder) {
    const SortOrderEncoder encoder(JetFormat::Ace, {1033, 1});
    const std::string turkish =
        encoder.Refusal("Kunden", "NameIdx", TextColumn(1055, 0, ColumnType::Text));
    for (const char* part : {"'Kunden'", "'NameIdx'", "'Name'", "Türkisch (1055)", "Turkish (1055)",
                             "schreibgeschützt", "read-only"}) {
        EXPECT_NE(turkish.find(part), std::string::npos) << part << "\n" << turkish;
    }
    const std::string newer = encoder.Refusal("T", "I", TextColumn(1033, 7, ColumnType::Text));
    EXPECT_NE(newer.find("General, version 7"), std::string::npos) << newer;
    EXPECT_NE(encoder.Refusal("T", "I", TextColumn(1033, 1, ColumnType::Ole)).find("type 11"),
              std::string::npos);
    EXPECT_EQ(encoder.Refusal("T", "I", TextColumn(1033, 1, ColumnType::Text)), "");
    EXPECT_EQ(encoder.Refusal("T", "I", TextColumn(0, 0, ColumnType::Memo)), "");
}

}  // namespace
}  // namespace feldwerk::data::jet
