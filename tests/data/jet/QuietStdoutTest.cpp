// Standard output held quiet while a library prints: nothing of it reaches
// the program's output, and everything before and after does.
#include "data/jet/QuietStdout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "CapturedStdout.h"

namespace feldwerk::data {
namespace {

using feldwerk::testing::CapturedStdout;

TEST(QuietStdoutTest, DropsWhatIsPrintedMeanwhileInEveryWay) {
    const std::string out = CapturedStdout([] {
        std::printf("vorher ");  // still buffered when the quiet part starts
        {
            const QuietStdout quiet;
            std::printf("0000x  98 52 32 00\n");  // buffered, flushed into nowhere
            std::cout << "cout ";
            std::fputs("puts ", stdout);
            const char raw[] = "write ";
            EXPECT_EQ(::write(STDOUT_FILENO, raw, sizeof raw - 1),
                      static_cast<ssize_t>(sizeof raw - 1));
        }
        std::printf("nachher");
        std::cout << " und weiter";
    });
    EXPECT_EQ(out, "vorher nachher und weiter");
}

TEST(QuietStdoutTest, NestsAndGivesOutputBackWhenAnExceptionLeaves) {
    const std::string out = CapturedStdout([] {
        try {
            const QuietStdout outer;
            {
                const QuietStdout inner;
                std::printf("innen");
            }
            std::printf("außen");
            throw std::runtime_error("Abbruch");
        } catch (const std::runtime_error&) {
        }
        std::printf("danach");
    });
    EXPECT_EQ(out, "danach");
}

}  // namespace
}  // namespace feldwerk::data
