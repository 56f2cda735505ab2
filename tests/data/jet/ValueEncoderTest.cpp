// Values turned into the bytes a column stores, and the values refused: a
// table of cases per column type, and each encoding read back by the reader.
// (Every value of the files made by Access is re-encoded in RowBuilderTest.)
#include "data/jet/ValueEncoder.h"

#include <gtest/gtest.h>

#include "data/jet/JetRc4.h"
#include "data/jet/PageFile.h"
#include "data/jet/ValueDecoder.h"
#include "data/values/DataError.h"
#include "data/values/ValueParse.h"

namespace feldwerk::data::jet {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The name is fixed to "f" because RefusesWithTheNumber searches the error text for 'f' in quotes.
// Arguments left out are zero, so a Text or Binary case has to state its length in bytes and a
// Numeric case its precision and scale.
ColumnDef Column(ColumnType type, std::uint16_t length = 0, bool compressed = false,
                 std::uint8_t precision = 0, std::uint8_t scale = 0) {
    ColumnDef c;
    c.name = "f";
    c.type = static_cast<std::uint8_t>(type);
    c.length = length;
    c.extFlags = compressed ? 0x01 : 0x00;
    c.precision = precision;
    c.scale = scale;
    return c;
}

// One value, the column it goes into and the exact bytes expected. The name becomes part of the
// test name, so it must be unique in the table and hold nothing but letters, digits and
// underscores.
struct EncodeCase {
    const char* name;
    ColumnDef col;
    Value value;
    Bytes stored;
};

// Numbers are stored low byte first: Currency{12345} is 0x3039 and starts 39 30. A Numeric has its
// sign in byte 0, so -1.5 at scale 2 gives 0x80 there and 150 in byte 13. Text is compressed where
// that is shorter: "abc" takes 2 + 3 = 5 bytes instead of 6, while "ab" would take 4 either way
// and stays wide.
const EncodeCase kEncodings[] = {
    {"Byte", Column(ColumnType::Byte), Value::Byte(200), {200}},
    {"ByteFromInt32", Column(ColumnType::Byte), Value::Int32(7), {7}},
    {"Integer", Column(ColumnType::Int16), Value::Int16(-2), {0xfe, 0xff}},
    {"Long", Column(ColumnType::Int32), Value::Int32(0x01020304), {4, 3, 2, 1}},
    {"LongFromInt64", Column(ColumnType::Int32), Value::Int64(-1), {0xff, 0xff, 0xff, 0xff}},
    {"Currency",
     Column(ColumnType::Money),
     Value::Money(Currency{12345}),
     {0x39, 0x30, 0, 0, 0, 0, 0, 0}},
    {"Double", Column(ColumnType::Double), Value::Double(1.0), {0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
    {"SingleFromDouble", Column(ColumnType::Single), Value::Double(0.5), {0, 0, 0, 0x3f}},
    {"Date", Column(ColumnType::DateTime), Value::When(Date{2.5}), {0, 0, 0, 0, 0, 0, 4, 0x40}},
    {"Guid",
     Column(ColumnType::Guid),
     Value::Id(Guid{"{00112233-4455-6677-8899-AABBCCDDEEFF}"}),
     {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee,
      0xff}},
    {"DecimalNegative",
     Column(ColumnType::Numeric, 0, false, 10, 2),
     Value::Dec(Decimal{"-1.5"}),
     {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 150, 0, 0, 0}},
    {"DecimalFromInteger",
     Column(ColumnType::Numeric, 0, false, 10, 1),
     Value::Int32(3),
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0}},
    {"TextCompressed",
     Column(ColumnType::Text, 20, true),
     Value::Text("abc"),
     {0xff, 0xfe, 'a', 'b', 'c'}},
    {"TextShortStaysWide", Column(ColumnType::Text, 20, true), Value::Text("ab"), {'a', 0, 'b', 0}},
    {"TextWideCharStaysWide",
     Column(ColumnType::Text, 20, true),
     Value::Text("a\xe2\x82\xac"
                 "b"),
     {'a', 0, 0xac, 0x20, 'b', 0}},
    {"TextLatin1Compressed",
     Column(ColumnType::Text, 20, true),
     Value::Text("\xc3\xa4\xc3\xb6\xc3\xbc"),
     {0xff, 0xfe, 0xe4, 0xf6, 0xfc}},
    {"TextNulStaysWide",
     Column(ColumnType::Text, 20, true),
     Value::Text(std::string("a\0b", 3)),
     {'a', 0, 0, 0, 'b', 0}},
    {"TextColumnWithoutCompression",
     Column(ColumnType::Text, 20, false),
     Value::Text("abc"),
     {'a', 0, 'b', 0, 'c', 0}},
    {"Binary", Column(ColumnType::Binary, 4), Value::Blob({1, 2}), {1, 2}},
};

// A Jet 4 file of three empty pages, for decoding values that need no page.
PageFile EmptyJet4() {
    Bytes bytes(3 * 4096, 0);
    bytes[1] = 0x01;
    const char engine[] = "Standard Jet DB";
    // Sixteen bytes are the 15 characters and the closing NUL.
    std::copy(engine, engine + 16, bytes.begin() + 4);
    bytes[0x14] = 1;
    // The masked area holds the mask itself, so that it reads as zeros.
    static constexpr std::uint8_t kMask[] = {0xc7, 0xda, 0x39, 0x6b};
    // RC4 applied twice with the same key gives the input back. A header field between 0x18 and
    // 0x97 would therefore have to be set before this call, not after it.
    ApplyRc4(kMask, std::span(bytes).subspan(0x18, 128));
    // Marks page 2, the page that StoresAsAccessAndReadsBack names when it calls DecodeValue.
    bytes[2 * 4096] = 0x02;
    return PageFile::FromBytes(std::move(bytes), "empty");
}

class EncodeValueTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeValueTest, StoresAsAccessAndReadsBack) {
    const auto& c = GetParam();
    const Bytes stored = EncodeValue(c.col, c.value);
    EXPECT_EQ(stored, c.stored);
    Field f;
    f.null = false;
    f.bytes = stored;
    const Value back = DecodeValue(EmptyJet4(), 2, c.col, f);
    // The column decides the kind that is read back, not the value that was written: Int64(-1)
    // goes into a 32-bit column. So whole numbers are compared by their number and not by their
    // kind.
    if (c.value.IsInteger() && back.IsInteger()) {
        EXPECT_EQ(back.IntegerValue(), c.value.IntegerValue());
    } else if (c.value.kind() == Value::Kind::Double && back.kind() == Value::Kind::Single) {
        // Comparing a float with a double by == works because the case uses 0.5, which both hold
        // exactly. 0.1 would differ, and kRefusals expects it to be refused.
        EXPECT_EQ(back.AsSingle(), c.value.AsDouble());
    } else if (c.col.Type() == ColumnType::Numeric && c.value.IsInteger()) {
        // Int32(3) in a Numeric column comes back as a decimal, so the expected value is built
        // from the text "3".
        EXPECT_EQ(back, Value::Dec(Decimal{std::to_string(c.value.IntegerValue())}));
    } else {
        EXPECT_EQ(back, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, EncodeValueTest, ::testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    ColumnDef col;
    Value value;
    long error;
};

// Some limits in numbers: 1.005 needs three places where the scale is 2; 123.4 at scale 2 is
// 12340, five digits where the precision is 4; "abcd" takes 8 bytes in a column of 6. The last
// kind of fault has an error number of its own, kValueTooLong.
const RefusalCase kRefusals[] = {
    {"ByteOutOfRange", Column(ColumnType::Byte), Value::Int32(256), errc::kConversion},
    {"LongBeyond32Bits", Column(ColumnType::Int32), Value::Int64(1ll << 40), errc::kConversion},
    {"TextIntoLong", Column(ColumnType::Int32), Value::Text("1"), errc::kConversion},
    {"SingleLosesDigits", Column(ColumnType::Single), Value::Double(0.1), errc::kConversion},
    {"DecimalBeyondScale", Column(ColumnType::Numeric, 0, false, 10, 2),
     Value::Dec(Decimal{"1.005"}), errc::kConversion},
    {"DecimalBeyondPrecision", Column(ColumnType::Numeric, 0, false, 4, 2),
     Value::Dec(Decimal{"123.4"}), errc::kConversion},
    {"DateFromDouble", Column(ColumnType::DateTime), Value::Double(1.0), errc::kConversion},
    {"GuidFromText", Column(ColumnType::Guid), Value::Text("{0}"), errc::kConversion},
    {"TextTooLong", Column(ColumnType::Text, 6), Value::Text("abcd"), errc::kValueTooLong},
    {"BinaryTooLong", Column(ColumnType::Binary, 1), Value::Blob({1, 2}), errc::kValueTooLong},
    {"ComplexColumn", Column(ColumnType::Complex), Value::Int32(1), errc::kConversion},
};

class RefuseValueTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefuseValueTest, RefusesWithTheNumber) {
    const auto& c = GetParam();
    try {
        // The result is dropped because the call has to throw. An exception other than DataError
        // passes the handler below, and gtest reports it as a failure.
        EncodeValue(c.col, c.value);
        ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), c.error) << e.Description();
        EXPECT_NE(e.Description().find("'f'"), std::string::npos) << e.Description();
    }
}

INSTANTIATE_TEST_SUITE_P(Types, RefuseValueTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A Boolean column has its own function, which returns a bool instead of bytes. With no third
// state to return, a null has to throw.
TEST(ValueEncoderTest, YesNoIsNeverNull) {
    const ColumnDef yesNo = Column(ColumnType::Boolean);
    EXPECT_TRUE(EncodeBoolean(yesNo, Value::Boolean(true)));
    EXPECT_FALSE(EncodeBoolean(yesNo, Value::Boolean(false)));
    EXPECT_THROW(EncodeBoolean(yesNo, Value::Null()), DataError);
}

// The memo text comes back as UTF-16: the two UTF-8 bytes of "ä" become one unit. Neither function
// converts the other's kind, so a blob for a memo and a text for an OLE column both throw.
TEST(ValueEncoderTest, LongValuesTakeTheirKindOnly) {
    EXPECT_EQ(MemoText(Column(ColumnType::Memo), Value::Text("\xc3\xa4")), u"\u00e4");
    EXPECT_EQ(OleBytes(Column(ColumnType::Ole), Value::Blob({9})), Bytes{9});
    EXPECT_THROW(MemoText(Column(ColumnType::Memo), Value::Blob({9})), DataError);
    EXPECT_THROW(OleBytes(Column(ColumnType::Ole), Value::Text("x")), DataError);
}

}  // namespace
}  // namespace feldwerk::data::jet
