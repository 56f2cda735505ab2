/*
 * Covers two registry readers against a FakeRegistry and ScriptedDialogs that record the messages.
 * sdaGetRegEntry turns a hive name into a Hive, returns the value with a closing zero if it was
 * stored as kRegSz, and shows a store error as a message. RegistryUsername relies on such a zero:
 * it takes the text before it, tries a second value name if there is none, and ends the program if
 * both fail.
 */
#include "app/RegistryRead.h"

#include <gtest/gtest.h>

#include "FakeRegistry.h"
#include "ScriptedDialogs.h"
#include "app/ProgramExit.h"

namespace feldwerk::app {
namespace {

using testing::FakeRegistry;

constexpr const char* kControlKey = "System\\CurrentControlSet\\Control";

TEST(RegistryReadTest, EveryHiveNameReachesItsHiveAndOnlyInExactCase) {
    struct Case {
        const char* name;
        std::optional<Hive> hive;
    };
    const Case cases[] = {
        {"HKEY_CLASSES_ROOT", Hive::ClassesRoot},
        {"HKEY_CURRENT_CONFIG", Hive::CurrentConfig},
        {"HKEY_CURRENT_USER", Hive::CurrentUser},
        {"HKEY_DYN_DATA", Hive::DynData},
        {"HKEY_LOCAL_MACHINE", Hive::LocalMachine},
        {"HKEY_PERFORMANCE_DATA", Hive::PerformanceData},
        {"HKEY_USERS", Hive::Users},
        {"hkey_local_machine", std::nullopt},
        {"HKLM", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        FakeRegistry registry;
        // Each listed hive holds the same key and value, filled with its own name, so a mixed-up
        // hive shows as a wrong text. The three names without a hive meet a filled registry and
        // still must read empty.
        for (const auto& other : cases) {
            if (other.hive) registry.values[{*other.hive, "K", "V"}] = {other.name, kRegSz};
        }
        forms::ScriptedDialogs dialogs;
        long type = 0;
        const std::string read = sdaGetRegEntry(dialogs, registry, c.name, "K", "V", type);
        if (c.hive) {
            // Appending the character '\0' makes the zero part of the string: HKEY_USERS comes
            // back with 11 characters, not 10.
            EXPECT_EQ(read, std::string(c.name) + '\0');
            EXPECT_EQ(type, kRegSz);
        } else {
            EXPECT_EQ(read, "") << c.name;
            EXPECT_EQ(type, 0);
        }
    }
}

TEST(RegistryReadTest, MissingValueReadsEmptyAndAStoreErrorIsShown) {
    FakeRegistry registry;
    forms::ScriptedDialogs dialogs;
    long type = 0;
    EXPECT_EQ(sdaGetRegEntry(dialogs, registry, "HKEY_LOCAL_MACHINE", "K", "V", type), "");
    EXPECT_TRUE(dialogs.calls.empty());

    // The exception from the store does not reach the caller: the read gives an empty text, as for
    // a missing value, and the message is what tells the two apart.
    registry.throwOnRead = true;
    EXPECT_EQ(sdaGetRegEntry(dialogs, registry, "HKEY_LOCAL_MACHINE", "K", "V", type), "");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "5>  Lesefehler");
    EXPECT_EQ(dialogs.calls[0].style, 16);
    EXPECT_EQ(dialogs.calls[0].title, "GenUtils/sdaGetRegEntry");
}

TEST(RegistryReadTest, UsernameFallbackTakesTheTextBeforeTheZero) {
    struct Case {
        const char* name;
        std::optional<RegValue> currentUserWithBlank;
        std::optional<RegValue> currentUser;
        const char* expected;  // nullptr: the program ends
    };
    // In the third case anna comes back without a zero and is passed over, so the second value,
    // bob, is used. In the last case neither has a zero, which counts as no user at all.
    const Case cases[] = {
        {"first value", RegValue{"anna", kRegSz}, RegValue{"bob", kRegSz}, "anna"},
        {"second value", std::nullopt, RegValue{"bob", kRegSz}, "bob"},
        // Stored without a terminating zero: not found.
        {"first without zero", RegValue{"anna", 3}, RegValue{"bob", kRegSz}, "bob"},
        {"none", std::nullopt, std::nullopt, nullptr},
        {"none with zero", RegValue{"anna", 3}, RegValue{"bob", 3}, nullptr},
    };
    for (const auto& c : cases) {
        FakeRegistry registry;
        if (c.currentUserWithBlank) {
            registry.values[{Hive::LocalMachine, kControlKey, "Current User"}] =
                *c.currentUserWithBlank;
        }
        if (c.currentUser) {
            registry.values[{Hive::LocalMachine, kControlKey, "CurrentUser"}] = *c.currentUser;
        }
        forms::ScriptedDialogs dialogs;
        if (c.expected != nullptr) {
            EXPECT_EQ(RegistryUsername(dialogs, registry, "Titel"), c.expected) << c.name;
            EXPECT_TRUE(dialogs.calls.empty()) << c.name;
            continue;
        }
        // The exit is expected here, and the message must have been shown before it, under the
        // title the caller passed in.
        try {
            RegistryUsername(dialogs, registry, "KEMO-Feldwerk Version: 0.1.0");
            ADD_FAILURE() << c.name << ": the program should end";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.Code(), kExitFatal);
        }
        ASSERT_EQ(dialogs.calls.size(), 1u) << c.name;
        EXPECT_EQ(dialogs.calls[0].text,
                  "Aktueller User konnte nicht ermittelt werden, Programm wird beendet!");
        EXPECT_EQ(dialogs.calls[0].style, 16);
        EXPECT_EQ(dialogs.calls[0].title, "KEMO-Feldwerk Version: 0.1.0");
    }
}

}  // namespace
}  // namespace feldwerk::app
