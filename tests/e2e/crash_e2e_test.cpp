// The machine crashes under the setup wizard and the control panel: its
// kvmachined is killed. No program of the machine outlives it or joins the
// next daemon; the next command boots the machine afresh, and a reboot then
// leaves one panel.
#include <signal.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/daemon/client.h"
#include "tests/e2e/packaged_machine.h"
#include "tests/support/host_processes.h"

namespace e2e {
namespace {

// Polls (real time) until `done` holds; false after `seconds`.
template <typename Done>
bool Eventually(Done done, double seconds = 30) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// How many panels run: processes, and application windows the session lists.
struct Panels {
  size_t processes;
  size_t windows;
};

Panels CountPanels(const PackagedMachine& pc) {
  // The panel itself, which the service started; not the "-boot" relay that asked for it.
  const std::set<pid_t> panels = test::ProgramsOf(pc.Machine().Root(), "-serviceboot");
  // Lines of `kvmachine windows`: handle, process id, class, title, state.
  std::istringstream listed(pc.Kv({"windows"}).out);
  size_t windows = 0;
  std::string handle, className;
  pid_t pid = 0;
  for (std::string line; std::getline(listed, line);) {
    std::istringstream fields(line);
    if (fields >> handle >> pid >> className && className == "TApplication" && panels.count(pid)) ++windows;
  }
  return {panels.size(), windows};
}

bool OnePanel(const PackagedMachine& pc) {
  const Panels panels = CountPanels(pc);
  return panels.processes == 1 && panels.windows == 1;
}

TEST(CrashE2eTest, NoProgramOutlivesTheCrashAndTheMachineBootsAfresh) {
  PackagedMachine pc(FastSpec("win10-x64"));
  pc.InstallAndRestart();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  ASSERT_TRUE(Eventually([&] { return OnePanel(pc); })) << pc.Kv({"windows"}).out;
  pc.Start("C:\\Setup\\kvinstall.exe");
  ASSERT_TRUE(pc.WaitForState("Notebook", "page=\"Language\"")) << pc.ProgramOutput();
  const fs::path root = pc.Machine().Root();
  ASSERT_EQ(test::ProgramsOf(root, "kvinstall").size(), 1u);

  const auto daemons = test::DaemonsOf(root);
  ASSERT_EQ(daemons.size(), 1u);
  ASSERT_EQ(kill(*daemons.begin(), SIGKILL), 0);
  EXPECT_TRUE(Eventually([&] { return test::ProgramsOf(root).empty(); }))
      << test::ProgramsOf(root).size() << " programs outlived their machine";
  EXPECT_EQ(pc.Wait(), 1);
  EXPECT_NE(pc.ProgramOutput().find("the machine crashed"), std::string::npos) << pc.ProgramOutput();
  EXPECT_TRUE(test::DaemonsOf(root).empty()) << "a program of the crashed machine started a daemon";
  platform::daemon::Disconnect();  // the test's own connection went with the crash

  fs::create_directories(pc.DriveC() / "Tools");
  fs::copy_file(fs::path(KV_BIN_DIR) / "print_args", pc.DriveC() / "Tools/print_args.exe");
  const test::ToolResult run = pc.Kv({"run", "C:\\Tools\\print_args.exe"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(pc.WaitForLog("kvmachined: the machine had crashed"));
  ASSERT_TRUE(pc.WaitForLog("kvmachined: boot: done"));
  EXPECT_TRUE(Eventually([&] { return OnePanel(pc); })) << pc.Kv({"windows"}).out;

  const test::ToolResult reboot = pc.Kv({"reboot"});
  ASSERT_EQ(reboot.exitCode, 0) << reboot.err;
  EXPECT_TRUE(Eventually([&] { return OnePanel(pc); })) << pc.Kv({"windows"}).out;
  // A second one would come from the logon as well; it does not.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const Panels panels = CountPanels(pc);
  EXPECT_EQ(panels.processes, 1u);
  EXPECT_EQ(panels.windows, 1u) << pc.Kv({"windows"}).out;
}

}  // namespace
}  // namespace e2e
