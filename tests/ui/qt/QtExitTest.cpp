/*
 * Checks that Guard turns whatever a handler throws into one of two outcomes. A data error is
 * reported and the program goes on; a program end or another exception leaves a pending exit code,
 * after which Guard runs no further handler. Recorded catches both kinds of report in vectors and
 * clears the quit state of the shared application when it goes, so each case starts fresh.
 */
#include "ui/qt/QtExit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <vector>

#include "QtTestApp.h"
#include "app/ProgramExit.h"

namespace feldwerk::qtview {
namespace {

// A QtExit with both reports recorded.
struct Recorded {
    // Both reports capture this, so a Recorded must stay where it was built and not be copied or
    // moved.
    Recorded() {
        exit.SetReports({[this](const data::DataError& e) { shownErrors.push_back(e.Number()); },
                         [this](const std::string& what) { fatal.push_back(what); }});
    }
    ~Recorded() {
        if (exit.Pending()) testing::ClearPendingQuit();
    }

    // Declared before exit, which is built with a reference to it.
    std::ostringstream diagnostics;
    QtExit exit{diagnostics};
    std::vector<long> shownErrors;
    std::vector<std::string> fatal;
};

TEST(QtExitTest, NothingLeavesGuardAndEachKindEndsWhereItBelongs) {
    const struct {
        const char* label;
        std::function<void()> call;
        std::optional<int> pending;
        std::vector<long> shown;
        std::vector<std::string> fatal;
    } cases[] = {
        {"returns", [] {}, std::nullopt, {}, {}},
        {"program end", [] { throw app::ProgramExit(app::kExitFatal); }, app::kExitFatal, {}, {}},
        {"data error", [] { throw data::DataError(3022, "doppelt"); }, std::nullopt, {3022}, {}},
        {"other error",
         [] { throw std::runtime_error("kaputt"); },
         app::kExitFatal,
         {},
         {"kaputt"}},
        {"not an std::exception", [] { throw 42; }, app::kExitFatal, {}, {"unknown exception"}},
    };
    for (const auto& c : cases) {
        Recorded t;
        // True is expected just for a call that returned normally: a pending end or a shown error
        // both make it false, even though the program goes on after the latter.
        EXPECT_EQ(t.exit.Guard(c.call), !c.pending && c.shown.empty()) << c.label;
        EXPECT_EQ(t.exit.Pending(), c.pending) << c.label;
        EXPECT_EQ(t.shownErrors, c.shown) << c.label;
        EXPECT_EQ(t.fatal, c.fatal) << c.label;
        // A fatal error is also written to the diagnostics; an ordinary program end has no text to
        // look for.
        if (!c.fatal.empty()) {
            EXPECT_EQ(t.diagnostics.str(), "KEMO-Feldwerk: " + c.fatal[0] + "\n") << c.label;
        }
        // After an end nothing more runs; otherwise the program goes on.
        bool ran = false;
        t.exit.Guard([&] { ran = true; });
        EXPECT_EQ(ran, !c.pending) << c.label;
    }
}

// The report for error 3022 throws 3026 itself. That second error is the one reported as fatal,
// and it is not sent to the failing report again.
TEST(QtExitTest, AReportThatFailsInTurnEndsTheProgram) {
    Recorded t;
    t.exit.SetReports({[](const data::DataError&) { throw data::DataError(3026, "Platte voll"); },
                       [&t](const std::string& what) { t.fatal.push_back(what); }});
    EXPECT_FALSE(t.exit.Guard([] { throw data::DataError(3022, "doppelt"); }));
    EXPECT_EQ(t.exit.Pending(), app::kExitFatal);
    EXPECT_EQ(t.fatal, std::vector<std::string>{"Platte voll"});
}

// Without reports a data error still makes Guard return false and still does not end the program;
// just its text goes to the stream.
TEST(QtExitTest, WithoutReportsTheErrorIsWrittenOut) {
    std::ostringstream diagnostics;
    QtExit bare(diagnostics);
    EXPECT_FALSE(bare.Guard([] { throw data::DataError(3022, "doppelt"); }));
    EXPECT_FALSE(bare.Pending());
    EXPECT_EQ(diagnostics.str(), "KEMO-Feldwerk: doppelt\n");
}

TEST(QtExitTest, APendingEndIsThrownAgain) {
    Recorded t;
    t.exit.Guard([] { throw app::ProgramExit(7); });
    try {
        t.exit.RethrowPending();
        ADD_FAILURE() << "nothing thrown";
    } catch (const app::ProgramExit& e) {
        EXPECT_EQ(e.Code(), 7);
    }
}

}  // namespace
}  // namespace feldwerk::qtview
