/*
 * Checks where the logon name comes from. DetermineLogon is given the system's answer as a
 * function, falls back to the registry, and ends the program with a message when neither has a
 * name. Registry and dialogs are test doubles; only the first test asks the real system.
 */
#include "app/LogonName.h"

#include <gtest/gtest.h>

#include "FakeRegistry.h"
#include "ScriptedDialogs.h"
#include "app/ProgramExit.h"

namespace feldwerk::app {
namespace {

TEST(LogonNameTest, ProcessOwnerHasALogonName) {
    const auto name = SystemLogonName();
    ASSERT_TRUE(name.has_value());
    EXPECT_FALSE(name->empty());
}

TEST(LogonNameTest, SystemNameFillsBothElseTheFallbackOnlyTheBox) {
    testing::FakeRegistry registry;
    registry.values[{Hive::LocalMachine, "System\\CurrentControlSet\\Control", "CurrentUser"}] = {
        "bob", kRegSz};
    forms::ScriptedDialogs dialogs;

    // Both sources have a name here, so "anna" shows that the system's comes first.
    const auto fromSystem = DetermineLogon(
        dialogs, registry, [] { return std::optional<std::string>("anna"); }, "t");
    EXPECT_EQ(fromSystem.anmeldename, "anna");
    EXPECT_EQ(fromSystem.usernameText, "anna");

    const auto fromRegistry = DetermineLogon(
        dialogs, registry, [] { return std::optional<std::string>(); }, "t");
    EXPECT_EQ(fromRegistry.anmeldename, "");
    EXPECT_EQ(fromRegistry.usernameText, "bob");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST(LogonNameTest, NoNameAnywhereEndsTheProgram) {
    testing::FakeRegistry registry;
    forms::ScriptedDialogs dialogs;
    EXPECT_THROW(DetermineLogon(
                     dialogs, registry, [] { return std::optional<std::string>(); }, "t"),
                 ProgramExit);
    // The one message must have been shown before the exception left DetermineLogon.
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "t");
}

}  // namespace
}  // namespace feldwerk::app
