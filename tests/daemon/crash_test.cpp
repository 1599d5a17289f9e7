// The daemon is the machine's kernel: when it dies the machine has crashed.
// Its programs end with it and none joins the next daemon, which ends what it
// finds left over and boots the machine afresh. A host process (a tool, a
// test) is not killed: its calls fail until it lets go of the machine.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "machine/daemon/daemon.h"
#include "machine/daemon/process_records.h"
#include "platform/sync.h"
#include "tests/daemon/power_fixture.h"
#include "tests/support/host_processes.h"
#include "tests/support/run_tool.h"

extern char** environ;

namespace test {
namespace {

// Polls (real time) until `done` holds; false after ten seconds.
template <typename Done>
bool Eventually(Done done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class CrashTest : public PowerTest {
 protected:
  CrashTest() : PowerTest(FastSpec(kSessionTimeScale)) {}

  // Kills the machine's one daemon as a crash would.
  void KillDaemon() {
    const auto daemons = DaemonsOf(machine_.Root());
    ASSERT_EQ(daemons.size(), 1u);
    ASSERT_EQ(kill(*daemons.begin(), SIGKILL), 0);
    ASSERT_TRUE(Eventually([&] { return DaemonsOf(machine_.Root()).empty(); }));
  }

  // window_app started by the test itself, not by the daemon, yet carrying
  // the identity of a program of the machine: nothing ties it to the
  // daemon's life but its own connection.
  pid_t SpawnUntiedWindowApp(const char* className) {
    std::vector<std::string> environment{"KV_MACHINE=" + machine_.Root().string(),
                                         "KV_IMAGE_PATH=C:\\Tools\\window_app.exe"};
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string image = (machine_.DriveC() / "Tools/window_app.exe").string();
    const char* argv[] = {image.c_str(), className, "Untied", "WM_KV_TEST_EXIT", nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, image.c_str(), nullptr, nullptr, const_cast<char**>(argv), envp.data()), 0);
    return pid;
  }

  bool LogHas(const std::string& text) { return DebugLog().find(text) != std::string::npos; }
};

TEST_F(CrashTest, ProgramsOfAKilledDaemonEndAndNoneJoinsANewOne) {
  StartWindowApp(L"KvTied", machine_.Root() / "tied.txt");
  Start(L"--mutex KvHeld --sleep 100000000");
  ASSERT_TRUE(Eventually([] { return OpenMutexW(SYNCHRONIZE, FALSE, L"KvHeld") != nullptr; }));
  const pid_t untied = SpawnUntiedWindowApp("KvUntied");
  ASSERT_TRUE(Eventually([] { return FindWindowW(L"KvUntied", nullptr) != nullptr; }));
  ASSERT_EQ(ProgramsOf(machine_.Root()).size(), 3u);

  KillDaemon();
  EXPECT_TRUE(Eventually([&] { return ProgramsOf(machine_.Root()).empty(); }))
      << ProgramsOf(machine_.Root()).size() << " programs outlived their machine";
  int status = 0;
  ASSERT_EQ(waitpid(untied, &status, 0), untied);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << "status " << status;
  EXPECT_TRUE(LogHas("kvmachined has ended under this program: it ends with its machine"));

  // This process is no program of the machine: it lives on, its calls fail
  // and start no daemon until it lets go of the machine.
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, nullptr), nullptr);
  EXPECT_NE(platform::daemon::LastDaemonError().find("the machine crashed"), std::string::npos)
      << platform::daemon::LastDaemonError();
  EXPECT_TRUE(DaemonsOf(machine_.Root()).empty());
  platform::daemon::Disconnect();
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  EXPECT_NE(mutex, nullptr) << platform::daemon::LastDaemonError();
  CloseHandle(mutex);
}

// After the crash the next command boots the machine: the automatic services
// and the logon's Run entries start again, once, and a reboot then leaves one
// instance of each.
TEST_F(CrashTest, TheNextCommandBootsTheMachineAfresh) {
  StartAutomaticService(L"AutoSvc");
  const std::wstring logon =
      L"C:\\Tools\\forms_app.exe \"" + base::Utf8ToWide((machine_.Root() / "logon.txt").string()) + L"\"";
  AddRunEntry(KEY_WOW64_32KEY, L"Logon", logon);
  StartWindowed(logon, L"TForm", L"Second");
  ASSERT_EQ(ProgramsOf(machine_.Root(), "forms_app").size(), 1u);

  KillDaemon();
  ASSERT_TRUE(Eventually([&] { return ProgramsOf(machine_.Root()).empty(); }));
  const ToolResult run = RunKvmachineOn(machine_.Root(), {"run", "C:\\Tools\\print_args.exe"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(WaitForLog("kvmachined: boot: done")) << DebugLog();
  EXPECT_TRUE(LogHas("kvmachined: the machine had crashed")) << DebugLog();
  EXPECT_TRUE(LogHas("boot: started service AutoSvc\n")) << DebugLog();
  EXPECT_TRUE(LogHas("boot: Run entry Logon: C:\\Tools\\forms_app.exe")) << DebugLog();
  EXPECT_EQ(ProgramsOf(machine_.Root(), "forms_app").size(), 1u);

  const ToolResult reboot = RunKvmachineOn(machine_.Root(), {"reboot"});
  ASSERT_EQ(reboot.exitCode, 0) << reboot.err;
  EXPECT_EQ(ProgramsOf(machine_.Root(), "forms_app").size(), 1u);
  EXPECT_EQ(ProgramsOf(machine_.Root(), "test_service").size(), 1u);
  platform::daemon::Disconnect();  // this process's handles went with the crashed daemon
  EXPECT_EQ(RunKvmachineOn(machine_.Root(), {"shutdown"}).exitCode, 0);
}

// The records in run/: a leftover is killed only while it is still the
// process that was recorded, so a pid taken by another process since is safe.
TEST(LeftoverProcessTest, ALeftoverIsEndedOnlyWhenItIsTheRecordedProcess) {
  const auto folder = MakeTempFolder("kv-leftovers");
  const std::string run = folder.string();
  struct Case {
    const char* what;
    bool recordedItself;  // the record holds the process's own start time
    bool killed;
  };
  for (const Case c : {Case{"recorded", true, true}, Case{"pid taken since", false, false}}) {
    const pid_t child = fork();
    if (child == 0) {
      for (;;) pause();
    }
    ASSERT_GT(child, 0);
    if (c.recordedItself) {
      kvdaemon::RecordProcess(run, child);
    } else {
      std::ofstream(folder / "processes" / std::to_string(child))
          << kvdaemon::ProcessStartTime(child) + 1 << "\n";
    }
    kvdaemon::RecordProcess(run, 999999999);  // long gone
    EXPECT_EQ(kvdaemon::EndLeftoverProcesses(run), c.killed ? 1 : 0) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "processes")) << c.what;
    int status = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool ended = waitpid(child, &status, WNOHANG) == child;
    EXPECT_EQ(ended, c.killed) << c.what;
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace test
