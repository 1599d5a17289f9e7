// What a program run on a machine finds in its environment, and that the
// component library's programs start there without noise in their output.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "tests/support/run_tool.h"
#include "tests/support/test_machine.h"

namespace {

class ProgramEnvironmentTest : public testing::Test {
 protected:
  ProgramEnvironmentTest() {
    setenv("KV_MACHINED_IDLE_MS", "200", 1);  // the daemon `run` starts ends soon after
    std::filesystem::create_directories(machine_.DriveC() / "Tools");
    for (const char* program : {"print_args", "kvremove"}) {
      std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / program,
                                 machine_.DriveC() / "Tools" / (std::string(program) + ".exe"));
    }
  }
  // `kvmachine run` from a caller whose environment has `changes` (an empty value removes).
  test::ToolResult Run(const std::vector<std::string>& args, std::map<std::string, std::string> changes) {
    changes["KV_MACHINE"] = machine_.Root().string();
    std::vector<std::string> command = {"run"};
    command.insert(command.end(), args.begin(), args.end());
    return test::RunKvmachine(command, changes);
  }

  test::TestMachine machine_;
};

// Without a runtime folder Qt warns on every start; the machine gives its
// programs a private one unless their starter has its own (which also
// leads to a Wayland display).
TEST_F(ProgramEnvironmentTest, ProgramsGetARuntimeFolderWhenTheirStarterHasNone) {
  const std::filesystem::path own = machine_.Root() / "own-runtime";
  const std::string machineFolder = (machine_.Root() / "run/xdg-runtime").string();
  const struct {
    std::string callers;
    std::string programs;
  } cases[] = {{"", machineFolder}, {own.string(), own.string()}};
  for (const auto& c : cases) {
    const test::ToolResult result =
        Run({"C:\\Tools\\print_args.exe", "--env", "XDG_RUNTIME_DIR"}, {{"XDG_RUNTIME_DIR", c.callers}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("env XDG_RUNTIME_DIR=" + c.programs + "\n"), std::string::npos)
        << "caller's: " << c.callers << "\n"
        << result.out;
  }
  struct stat info {};
  ASSERT_EQ(stat(machineFolder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "Qt refuses a runtime folder others may enter";
}

// kvremove on a machine where nothing is installed starts its window and
// ends without a word.
TEST_F(ProgramEnvironmentTest, AWindowedProgramPrintsNothingOfItsOwnStart) {
  const test::ToolResult result =
      Run({"C:\\Tools\\kvremove.exe"}, {{"XDG_RUNTIME_DIR", ""}, {"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out + result.err, "");
}

}  // namespace
