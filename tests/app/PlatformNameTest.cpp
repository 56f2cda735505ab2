/*
 * Compares PlatformName with the output of uname -s -m, so both must give the kernel name and the
 * machine in the same form, such as Linux x86_64.
 */
#include "app/PlatformName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace feldwerk::app {
namespace {

// What the system's own tool says, read through a second road.
std::string UnameTool() {
    // pclose as the deleter closes the pipe on each return path; with a null pipe it is not
    // called.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("uname -s -m", "r"), pclose);
    if (!pipe) return {};
    char line[256] = {};
    if (!fgets(line, sizeof line, pipe.get())) return {};
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

TEST(PlatformNameTest, NamesTheRunningKernelAndMachine) {
    const std::string tool = UnameTool();
    ASSERT_FALSE(tool.empty());
    EXPECT_EQ(PlatformName(), tool);
#if defined(__linux__) && defined(__x86_64__)
    EXPECT_EQ(PlatformName(), "Linux x86_64");
#endif
}

}  // namespace
}  // namespace feldwerk::app
