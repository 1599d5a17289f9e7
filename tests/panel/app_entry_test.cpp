// kvpanel's entry on a machine: the relay of plain and logon starts through
// the real Tunehost service to a second kvpanel in panel mode, and the single
// panel per session.
#include "panel/core/app_entry.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/service_control.h"
#include "platform/session.h"
#include "tests/payloads/tunehost_fixture.h"
#include "tests/support/run_tool.h"

namespace test {
namespace {

constexpr const char* kPanelPath = "C:\\Program Files (x86)\\KVN 72xx\\kvpanel.exe";

class PanelEntryTest : public TunehostTest {
 protected:
  PanelEntryTest() {
    const auto folder = machine_.DriveC() / "Program Files (x86)/KVN 72xx";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "kvpanel", folder / "kvpanel.exe");
  }

  ~PanelEntryTest() override { ClosePanels(); }

  // What the setup program leaves behind: the service registered and
  // running, and the command lines it runs for the two control codes.
  void InstallService() {
    ASSERT_EQ(Register(), 0u);
    const std::string panel = std::string("\"") + kPanelPath + "\"";
    PutCommand(L"AdminPrivilegeExecution_C1", panel + " -servicestart");
    PutCommand(L"AdminPrivilegeExecutionOnBoot_C4", panel + " -serviceboot");
    ASSERT_EQ(ControlTheService(L"Tunehost", 0, ServiceCaller::SetupProgram), 0);
  }

  PROCESS_INFORMATION StartPanel(const std::wstring& arguments) {
    std::wstring line = L"\"" + base::Utf8ToWide(kPanelPath) + L"\" " + arguments;
    PROCESS_INFORMATION information{};
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                               &information))
        << "error " << GetLastError();
    return information;
  }

  // The panel's application window, once it exists (real-time poll).
  static HWND WaitForPanelWindow() {
    HWND window = nullptr;
    for (int i = 0; i < 500 && !window; ++i) {
      window = FindWindowW(L"TApplication", L"kvpanel");
      if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return window;
  }

  // As the setup program closes a running panel.
  static void ClosePanels() {
    const UINT exit = RegisterWindowMessageW(L"WM_KVN72xxAPP_EXIT");
    for (int i = 0; i < 500 && FindWindowW(L"TApplication", nullptr); ++i) {
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(HWND_BROADCAST, exit, 0, 0, SMTO_NORMAL, 1000, &ignored);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

struct RelayCase {
  std::vector<std::string> arguments;
  const char* relayLine;    // the entry's trace of the relay it chose
  const char* panelSwitch;  // what the panel started by the service got
};

class PanelRelayTest : public PanelEntryTest, public testing::WithParamInterface<RelayCase> {};

TEST_P(PanelRelayTest, ThePlainOrLogonStartComesBackThroughTheService) {
  InstallService();
  std::vector<std::string> command{"run", kPanelPath};
  command.insert(command.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const ToolResult run = RunKvmachineOn(machine_.Root(), command);
  EXPECT_EQ(run.exitCode, 0) << run.err;

  EXPECT_TRUE(WaitForLog(std::string("===== Service Control Execution ") + GetParam().relayLine + " ====="));
  EXPECT_TRUE(WaitForLog("ControlTheService ret = 0"));
  EXPECT_NE(WaitForPanelWindow(), nullptr) << "the service did not start the panel";
  EXPECT_TRUE(WaitForLog(std::string("ParamStr(1) = ") + GetParam().panelSwitch));
}

INSTANTIATE_TEST_SUITE_P(Switches, PanelRelayTest,
                         testing::Values(RelayCase{{}, "no service", "-servicestart"},
                                         RelayCase{{"-boot"}, "-boot", "-serviceboot"},
                                         RelayCase{{"-boot", "-servicestart"}, "-boot", "-serviceboot"},
                                         RelayCase{{"", "-boot"}, "-boot", "-serviceboot"},
                                         RelayCase{{"-Boot"}, "no service", "-servicestart"},
                                         RelayCase{{"-bootx"}, "no service", "-servicestart"},
                                         RelayCase{{"-servicestart2", "x"}, "no service", "-servicestart"},
                                         RelayCase{{"-SERVICEBOOT"}, "no service", "-servicestart"}));

TEST_F(PanelEntryTest, APanelSwitchBeforeBootRunsThePanelWithoutRelay) {
  InstallService();
  const auto panel = StartPanel(L"-servicestart -boot");
  ASSERT_NE(WaitForPanelWindow(), nullptr);
  EXPECT_FALSE(LogHas("ControlTheService ret = 0"));
  ClosePanels();
  EXPECT_EQ(Finish(panel), 0u);
}

TEST_F(PanelEntryTest, WithoutTheServiceTheRelayIsTracedAndEndsWithZero) {
  const ToolResult run = RunKvmachineOn(machine_.Root(), {"run", kPanelPath});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(LogHas("ControlTheService ret = 2"));  // the service cannot be opened
  EXPECT_TRUE(LogHas("ParamStr(0) = C:\\Program Files (x86)\\KVN 72xx\\kvpanel.exe"));
  EXPECT_EQ(FindWindowW(L"TApplication", nullptr), nullptr);
}

TEST_F(PanelEntryTest, ASecondPanelRestoresTheFirstOnlyWhenItsTitleMatches) {
  const auto first = StartPanel(L"-servicestart");
  const HWND window = WaitForPanelWindow();
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_MINIMIZE);

  EXPECT_EQ(Finish(StartPanel(L"-serviceboot")), 0u);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(FindWindowW(L"TApplication", nullptr), window) << "the second panel left a window";

  // Once the panel has its own title, a second start finds nothing to restore.
  SetWindowTextW(window, L"KVN 72xx Audio");
  ShowWindow(window, SW_MINIMIZE);
  EXPECT_EQ(Finish(StartPanel(L"-servicestart")), 0u);
  EXPECT_TRUE(IsIconic(window));

  ClosePanels();
  EXPECT_EQ(Finish(first), 0u);
}

}  // namespace
}  // namespace test
