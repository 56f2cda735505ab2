/*
 * Checks that VersionText joins the three version numbers with dots and that Title puts the
 * product name before that text.
 */
#include "app/ProgramInfo.h"

#include <gtest/gtest.h>

namespace feldwerk::app {
namespace {

TEST(ProgramInfoTest, TitleIsProductNameAndThreeVersionNumbers) {
    struct Case {
        int major, minor, revision;
        const char* version;
        const char* title;
    };
    // 10 and 307 show that the numbers are neither padded nor cut to one digit.
    const Case cases[] = {
        {0, 1, 0, "Version: 0.1.0", "KEMO-Feldwerk Version: 0.1.0"},
        {2, 10, 307, "Version: 2.10.307", "KEMO-Feldwerk Version: 2.10.307"},
    };
    for (const auto& c : cases) {
        ProgramInfo info;
        info.major = c.major;
        info.minor = c.minor;
        info.revision = c.revision;
        EXPECT_EQ(info.VersionText(), c.version);
        EXPECT_EQ(info.Title(), c.title);
    }
}

}  // namespace
}  // namespace feldwerk::app
