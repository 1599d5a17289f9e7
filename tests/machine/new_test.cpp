// `kvmachine new` and the errors every command shares.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

class KvmachineNew : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_ = test::MakeTempFolder("kvtest-new");
};

TEST_F(KvmachineNew, CreatesTheMachineItWasAskedFor) {
  const fs::path root = folder_ / "m";
  const auto result = test::RunKvmachine({"new", root.string(), "--os", "win7-x64-sp1", "--screen",
                                          "1366x768", "--dpi", "120", "--time-scale", "0.01"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::string error;
  const auto machine = platform::LoadMachine(root, &error);
  ASSERT_TRUE(machine) << error;
  EXPECT_EQ(machine->Spec().build, 7601u);
  EXPECT_EQ(machine->Spec().screenWidth, 1366);
  EXPECT_EQ(machine->Spec().screenHeight, 768);
  EXPECT_EQ(machine->Spec().dpi, 120);
  EXPECT_DOUBLE_EQ(machine->Spec().timeScale, 0.01);
  EXPECT_TRUE(fs::is_directory(root / "drive_c/Program Files (x86)"));
}

TEST_F(KvmachineNew, RefusesBadRequestsWithOneLine) {
  const std::string root = (folder_ / "m").string();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"new"}, "usage"},
      {{"new", root, "--os", "win95"}, "unknown OS 'win95' (known: win10-x64"},
      {{"new", root, "--screen", "wide"}, "bad screen size"},
      {{"new", root, "--dpi", "0"}, "bad DPI"},
      {{"new", root, "--time-scale", "fast"}, "bad time scale"},
      {{"new", root, "--os"}, "unknown or incomplete option '--os'"},
      {{"new", root, "other"}, "more than one folder"},
  };
  for (const Case& c : cases) {
    const auto result = test::RunKvmachine(c.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_FALSE(fs::exists(root));
}

TEST_F(KvmachineNew, KeepsAnExistingMachineUnlessForced) {
  const std::string root = (folder_ / "m").string();
  ASSERT_EQ(test::RunKvmachine({"new", root, "--os", "win10-x64"}).exitCode, 0);
  const auto again = test::RunKvmachine({"new", root, "--os", "win7-x86"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("already exists"), std::string::npos);
  ASSERT_EQ(test::RunKvmachine({"new", root, "--os", "win7-x86", "--force"}).exitCode, 0);
  std::string error;
  EXPECT_FALSE(platform::LoadMachine(root, &error)->Spec().is64Bit);
}

TEST_F(KvmachineNew, CommandsNameAMissingMachine) {
  const std::string missing = (folder_ / "nowhere").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"reg", "query", "HKLM\\SOFTWARE"},
        std::vector<std::string>{"ini", "get", "C:\\a.ini", "S", "K"}}) {
    const auto result = test::RunKvmachineOn(missing, args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "kvmachine: no machine at " + missing + " (create one with: kvmachine new " + missing + ")\n");
  }
}

TEST_F(KvmachineNew, UnknownCommandShowsUsage) {
  const auto result = test::RunKvmachine({"frobnicate"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("unknown command 'frobnicate'"), std::string::npos);
  EXPECT_NE(result.err.find("usage: kvmachine"), std::string::npos);
}

}  // namespace
