/*
 * Checks how a field is classed from its numeric type and its attributes. A GUID and a long binary
 * field are known by type alone, an auto-number by attributes alone, and an auto-value field is
 * one that is a GUID or an auto-number.
 */
#include "compare/FieldClass.h"

#include <gtest/gtest.h>

namespace feldwerk::compare {
namespace {

TEST(FieldClassTest, TheClassesFollowTheCodesAFieldReports) {
    const struct Case {
        const char* label;
        int type;
        long attributes;
        // The expected answers are independent flags, not one class, as a field can be GUID and
        // auto-number at once.
        bool autoNumber, guid, autoValue, longBinary;
    } cases[] = {
        {"auto-number: attributes exactly 16", 3, 16, true, false, true, false},
        {"a nullable number (116) is none", 3, 116, false, false, false, false},
        {"an updatable fixed field (20) is none", 11, 20, false, false, false, false},
        {"the bit 16 among others is not enough", 3, 16 | 4, false, false, false, false},
        {"GUID, whatever its attributes", 72, 116, false, true, true, false},
        {"GUID and auto-number at once", 72, 16, true, true, true, false},
        {"long binary", 205, 228, false, false, false, true},
        {"binary of a size is no long binary", 204, 100, false, false, false, false},
        {"memo", 201, 228, false, false, false, false},
    };
    for (const auto& c : cases) {
        // Must compare the whole value with 16 and not test the bit: 20 is 16 + 4 and 116 is 64 +
        // 32 + 16 + 4, so both contain it.
        EXPECT_EQ(IsAutoNumberField(c.attributes), c.autoNumber) << c.label;
        EXPECT_EQ(IsGuidField(c.type), c.guid) << c.label;
        EXPECT_EQ(IsAutoValueField(c.type, c.attributes), c.autoValue) << c.label;
        EXPECT_EQ(IsLongBinaryField(c.type), c.longBinary) << c.label;
    }
    EXPECT_EQ(kNotNullableFixed, 20);
    EXPECT_EQ(kNullableFixed, 116);
}

}  // namespace
}  // namespace feldwerk::compare
