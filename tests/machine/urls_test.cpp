// `kvmachine urls`: the web addresses the machine's programs opened in its
// default browser.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/run_tool.h"
#include "tests/support/test_machine.h"

namespace {

TEST(KvmachineUrls, ListsWhatProgramsOnTheMachineOpenedOldestFirst) {
  setenv("KV_MACHINED_IDLE_MS", "200", 1);  // the daemon `run` starts ends soon after
  test::TestMachine machine;
  std::filesystem::create_directories(machine.DriveC() / "Tools");
  std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "print_args",
                             machine.DriveC() / "Tools/print_args.exe");
  const auto kv = [&](const std::vector<std::string>& args) {
    return test::RunKvmachineOn(machine.Root(), args);
  };
  const auto open = [&](const std::string& file) {
    return kv({"run", "C:\\Tools\\print_args.exe", "--open", file}).exitCode;
  };

  const test::ToolResult none = kv({"urls"});
  EXPECT_EQ(none.exitCode, 0) << none.err;
  EXPECT_EQ(none.out, "");

  EXPECT_EQ(open("https://www.example.com/support"), 0);
  EXPECT_EQ(open("mailto:support@example.com"), 92) << "no browser address: no association";
  EXPECT_EQ(open("http://example.com/?lang=de"), 0);
  EXPECT_EQ(kv({"urls"}).out, "https://www.example.com/support\nhttp://example.com/?lang=de\n");
  EXPECT_NE(
      kv({"log", "--grep", "ShellExecuteEx"})
          .out.find(" print_args.exe ShellExecuteEx: opened https://www.example.com/support in the default "
                    "browser\n"),
      std::string::npos);

  const test::ToolResult extra = kv({"urls", "--clear"});
  EXPECT_EQ(extra.exitCode, 1);
  EXPECT_EQ(extra.err, "kvmachine: urls: usage: kvmachine urls\n");
}

}  // namespace
