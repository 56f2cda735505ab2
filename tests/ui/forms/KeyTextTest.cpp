/*
 * Fixes the text form of single key values and of whole key field lists by plain string
 * comparison.
 */
#include "ui/forms/KeyText.h"

#include <gtest/gtest.h>

namespace feldwerk::forms {
namespace {

TEST(KeyTextTest, ValuesAreShownSoThatNoneCanBreakTheLine) {
    // Carriage return and line feed become \x0D and \x0A, quotes inside a text stay as they are,
    // and 2.5 is shown with a decimal comma.
    const struct {
        data::Value value;
        const char* shown;
    } cases[] = {
        {data::Value::Text("O'Neil"), "\"O'Neil\""},
        {data::Value::Text("a\rb\n\"c\""), "\"a\\x0Db\\x0A\"c\"\""},
        {data::Value::Text(""), "\"\""},
        {data::Value::Null(), "Null"},
        {data::Value::Int32(3), "3"},
        {data::Value::Double(2.5), "2,5"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyValueText(c.value), c.shown) << c.shown;
}

TEST(KeyTextTest, FieldsAreListedInTheirOrder) {
    EXPECT_EQ(KeyText({}), "");
    EXPECT_EQ(KeyText({{"Nr", data::Value::Int32(3)}}), " [Nr] = 3");
    EXPECT_EQ(KeyText({{"Nr", data::Value::Int32(3)}, {"Name", data::Value::Text("neu")}}),
              " [Nr] = 3, [Name] = \"neu\"");
}

}  // namespace
}  // namespace feldwerk::forms
