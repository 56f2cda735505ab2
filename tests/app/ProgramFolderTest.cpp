#include "app/ProgramFolder.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace feldwerk::app {
namespace {

TEST(ProgramFolderTest, HomeVariableWinsWhenSet) {
    const std::filesystem::path exe = "/opt/feldwerk";
    EXPECT_EQ(ResolveProgramFolder(nullptr, exe), exe);
    EXPECT_EQ(ResolveProgramFolder("", exe), exe);
    EXPECT_EQ(ResolveProgramFolder("/home/anna/kemo", exe), "/home/anna/kemo");
}

TEST(ProgramFolderTest, ExecutableFolderHoldsThisTest) {
    EXPECT_TRUE(std::filesystem::exists(ExecutableFolder() / "test_app"));
}

TEST(ProgramFolderTest, DeliveredFileComesFromTheProgramFolderFirst) {
    testing::TempFolder temp;
    AppContext context;
    context.programFolder = temp.Path() / "home";
    context.executableFolder = temp.Path() / "bin";
    temp.Write("bin/JetFehler.txt", "1;bin");
    EXPECT_EQ(FindDeliveredFile(context, "JetFehler.txt"), temp.Path() / "bin/JetFehler.txt");
    temp.Write("home/JetFehler.txt", "1;home");
    EXPECT_EQ(FindDeliveredFile(context, "JetFehler.txt"), temp.Path() / "home/JetFehler.txt");
    EXPECT_EQ(FindDeliveredFile(context, "Hilfe"), temp.Path() / "bin/Hilfe");
}

}  // namespace
}  // namespace feldwerk::app
