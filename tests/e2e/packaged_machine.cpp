/*
 * Drives a simulated PC from a test by running the kvmachine tool against the machine's root and
 * reading what it prints. Start records the program's name, and the later state, dialog, click and
 * answer requests go to that name, so it has to come before them. Waiting is done by polling in
 * real time, whatever the speed of the machine's clock. The installation steps chain these
 * requests, and gtest assertions stop a step as soon as an expected page, dialog or log line does
 * not appear.
 */
#include "tests/e2e/packaged_machine.h"

#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/daemon/client.h"
#include "platform/process.h"
#include "tests/support/debug_log.h"

namespace e2e {
namespace {

bool Poll(double seconds, const auto& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// "C:\Setup\kvinstall.exe" gives "kvinstall". Without a backslash, npos + 1 wraps to 0 and the
// whole string is taken; without a dot the name stays whole.
std::string FileStem(const std::string& windowsPath) {
  std::string name = windowsPath.substr(windowsPath.find_last_of('\\') + 1);
  return name.substr(0, name.rfind('.'));
}

}  // namespace

platform::MachineSpec FastSpec(const std::string& os, double timeScale) {
  auto spec = *platform::OsPreset(os);
  spec.timeScale = timeScale;
  spec.screenWidth = 1920;
  spec.screenHeight = 1080;
  spec.pluggedAtBoot = {"KV721F-0001"};  // the headset, as `kvmachine new` plugs it
  return spec;
}

PackagedMachine::PackagedMachine(const platform::MachineSpec& spec) : machine_(spec), is64Bit_(spec.is64Bit) {
  // Windows are drawn without a display; set before the machine's daemon
  // starts, since the programs it starts inherit its environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The test looks at folders and registry as the package's 32-bit programs do.
  platform::SetProcessBitsForTesting(32);
  // InstallAndRestart starts kvinstall.exe from this folder. A failing copy throws, so the test
  // gets no half-made machine.
  fs::copy(fs::path(KV_BIN_DIR) / "../dist", machine_.DriveC() / "Setup", fs::copy_options::recursive);
}

PackagedMachine::~PackagedMachine() {
  // The members are destroyed after this body, so the machine's root is still there for the
  // shutdown request.
  if (program_) program_->Stop();
  // Nothing the test started on the machine may outlive it.
  Kv({"shutdown"});
  platform::daemon::Disconnect();
}

test::ToolResult PackagedMachine::Kv(const std::vector<std::string>& args) const {
  return test::RunKvmachineOn(machine_.Root(), args);
}

void PackagedMachine::Start(const std::string& program) {
  programName_ = FileStem(program);
  program_ = std::make_unique<test::RunningTool>(machine_.Root(),
                                                 std::vector<std::string>{"run", "--admin", program});
}

int PackagedMachine::Wait(double seconds) {
  // An empty result means nothing was started or the time ran out; both record a failure and
  // return -1, and the test goes on.
  const std::optional<int> code = program_ ? program_->WaitForExit(seconds) : std::nullopt;
  EXPECT_TRUE(code.has_value()) << programName_ << " did not end";
  return code.value_or(-1);
}

std::string PackagedMachine::ProgramOutput() const {
  return program_ ? program_->Output() + program_->Errors() : "";
}

// The negation tests whether an exit code is present, not its value: a program that ended with 0
// counts as ended.
bool PackagedMachine::Running() const { return program_ && !program_->WaitForExit(0); }

std::string PackagedMachine::State(const std::string& control) const {
  // The exit code is dropped, so a request that fails just yields text without the expected state,
  // and WaitForState keeps trying.
  return Kv({"ui", programName_, "state", control}).out;
}

bool PackagedMachine::WaitForState(const std::string& control, const std::string& text,
                                   double seconds) const {
  return Poll(seconds, [&] { return State(control).find(text) != std::string::npos; });
}

std::optional<std::string> PackagedMachine::WaitForDialog(double seconds) const {
  std::string dialog;
  if (!Poll(seconds, [&] {
        const test::ToolResult result = Kv({"ui", programName_, "dialog"});
        dialog = result.out;
        // The exit code tells whether a dialog was found; the text kept is that of the successful
        // try.
        return result.exitCode == 0;
      }))
    return std::nullopt;
  return dialog;
}

void PackagedMachine::Click(const std::string& control) const {
  const test::ToolResult result = Kv({"click", programName_, control});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

void PackagedMachine::Answer(const std::string& answer) const {
  const test::ToolResult result = Kv({"ui", programName_, "answer", answer});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

void PackagedMachine::InstallUpToFinishPage(const std::string& language) {
  ASSERT_TRUE(WaitForState("Notebook", "page=\"Language\"")) << State("Notebook");
  ASSERT_EQ(Kv({"ui", programName_, "select", "ComboBox", language}).exitCode, 0);
  // Next is clicked only once the list shows the chosen language.
  ASSERT_TRUE(WaitForState("ComboBox", "text=\"" + language + "\""));
  Click("NextBitBtn");
  // The security-software tip comes once; the second Next starts the installation.
  const std::optional<std::string> tip = WaitForDialog(10);
  ASSERT_TRUE(tip.has_value()) << "no security-software tip";
  Answer("ok");
  Click("NextBitBtn");
  ASSERT_TRUE(WaitForState("Notebook", "page=\"FinishPage\"", 120)) << State("Notebook");
}

void PackagedMachine::InstallAndRestart(const std::string& language) {
  Start("C:\\Setup\\kvinstall.exe");
  InstallUpToFinishPage(language);
  // A failed ASSERT returns only from the function it stands in, so without this check the finish
  // step would run on a wizard that never got there.
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  FinishWithRestart();
}

void PackagedMachine::FinishWithRestart() {
  // The restart choice is expected to be selected already; it is checked here, not clicked.
  ASSERT_NE(State("RebootRadioButton").find("checked=1"), std::string::npos);
  // The restart may end the program before its click is answered.
  const test::ToolResult finish = Kv({"click", programName_, "FinishBitBtn"});
  EXPECT_TRUE(finish.exitCode == 0 || finish.err.find("ended before answering") != std::string::npos)
      << finish.err;
  // The exit code is ignored, but a program that does not end still fails the test.
  Wait();
  // Each wait searches all the texts Log returns, so the order of these lines is not checked, and
  // a matching line from before the click would satisfy it too.
  ASSERT_TRUE(WaitForLog("kvmachined: restart: done"));
  ASSERT_TRUE(WaitForLog("ParamStr(1) = -serviceboot")) << "the service started the panel at logon";
  // Its window is up and its messages are handled (the exit request of a
  // setup or uninstall program included).
  ASSERT_TRUE(WaitForLog("FormActivate")) << "the panel showed its window";
}

std::vector<std::string> PackagedMachine::Log() const { return test::DebugLogTexts(machine_); }

bool PackagedMachine::LogHas(const std::string& text) const {
  for (const std::string& line : Log())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

bool PackagedMachine::WaitForLog(const std::string& text, double seconds) const {
  // The log is read afresh on each try, so lines written during the wait are found.
  return Poll(seconds, [&] { return LogHas(text); });
}

}  // namespace e2e
