// The machine's update installer, reached as the setup program reaches it:
// ShellExecuteExW on a .msu file, then a wait for the installer process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/daemon/client.h"
#include "platform/last_error.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/sync.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace test {
namespace {

constexpr const char* kPackageFile = "Windows6.1-KB3033929-x64.msu";
// The name carries package, publisher token, architecture and version, so only this exact build of
// the update counts as installed.
constexpr const wchar_t* kInstalledKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages\\"
    L"Package_for_KB3033929~31bf3856ad364e35~amd64~~6.1.1.1";

// Each test parameter is the name of an OS preset. The constructor builds a machine from it and
// puts the package in ProgramData on drive C, where the Windows paths in the tests look for it.
class WusaTest : public testing::TestWithParam<const char*> {
 protected:
  WusaTest() : machine_(Spec(GetParam())) {
    const auto shipped = std::filesystem::path(KV_SOURCE_DIR) / "payloads/update" / kPackageFile;
    std::filesystem::copy_file(shipped, machine_.DriveC() / "ProgramData" / kPackageFile);
  }
  // The destructor body runs before members are destroyed, so the daemon connection closes while
  // machine_ still exists.
  ~WusaTest() override { platform::daemon::Disconnect(); }

  static platform::MachineSpec Spec(const char* os) {
    auto spec = *platform::OsPreset(os);
    spec.timeScale = test::kFastTimeScale;
    return spec;
  }

  // Opens the file as Explorer would and gives the installer's exit code.
  static DWORD Open(const wchar_t* file) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // SEE_MASK_NOCLOSEPROCESS is what makes hProcess available to wait on, and it leaves closing
    // that handle to this function.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = file;
    // A launch that fails has no exit code, so the error is marked with a high word instead. A
    // missing file, error 2, comes back as 0xDEAD0002.
    if (!ShellExecuteExW(&info)) return 0xDEAD0000 | GetLastError();
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return code;
  }

  static bool Installed() {
    HKEY key = nullptr;
    // KEY_WOW64_64KEY selects the 64-bit registry view whatever the width of the calling process.
    const bool found = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstalledKey, 0, KEY_READ | KEY_WOW64_64KEY,
                                     &key) == ERROR_SUCCESS;
    if (found) RegCloseKey(key);
    return found;
  }

  TestMachine machine_;
};

using Wusa64Test = WusaTest;
using Wusa32Test = WusaTest;

TEST_P(Wusa64Test, InstallsTheUpdateOnceAndRecordsItForTheServicingStack) {
  const std::wstring file = L"C:\\ProgramData\\Windows6.1-KB3033929-x64.msu";
  EXPECT_FALSE(Installed());
  EXPECT_EQ(Open(file.c_str()), 3010u);  // installed, a restart completes it
  EXPECT_TRUE(Installed());
  EXPECT_EQ(Open(file.c_str()), 0x240006u);  // already installed
}

TEST_P(Wusa32Test, RefusesAnUpdateForAnotherArchitecture) {
  EXPECT_EQ(Open(L"C:\\ProgramData\\Windows6.1-KB3033929-x64.msu"), 0x80240017u);
  EXPECT_FALSE(Installed());
}

// Both aliases name one fixture class, but gtest keys a suite by the name written in the macro, so
// each gets its own list of machines.
INSTANTIATE_TEST_SUITE_P(Machines, Wusa64Test, testing::Values("win7-x64-sp1", "win10-x64"));
INSTANTIATE_TEST_SUITE_P(Machines, Wusa32Test, testing::Values("win7-x86"));

TEST_P(Wusa64Test, RefusesWhatIsNotAPackage) {
  // The content begins with the cabinet signature, so a check of those four bytes alone would
  // accept it. This file does launch and the refusal is an exit code, while the missing file fails
  // in ShellExecuteExW itself.
  PutHostFile(machine_.DriveC() / "ProgramData/fake.msu", "MSCF not ours");
  EXPECT_EQ(Open(L"C:\\ProgramData\\fake.msu"), 0x8024001Fu);
  EXPECT_EQ(Open(L"C:\\ProgramData\\missing.msu"), 0xDEAD0000u | ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(Installed());
}

}  // namespace
}  // namespace test
