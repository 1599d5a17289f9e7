// A fast machine (test::kFastTimeScale) with print_args installed as
// C:\Tools\print_args.exe, whose daemon ends soon after the test lets go.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/daemon/client.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/processes.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"

namespace test {

inline platform::MachineSpec FastSpec(double timeScale = test::kFastTimeScale) {
  auto spec = *platform::OsPreset("win10-x64");
  spec.timeScale = timeScale;
  return spec;
}

class DaemonTest : public testing::Test {
 protected:
  explicit DaemonTest(const platform::MachineSpec& spec = FastSpec()) : machine_(spec) {
    setenv("KV_MACHINED_IDLE_MS", "200", 1);
    std::filesystem::create_directories(machine_.DriveC() / "Tools");
    std::filesystem::copy_file(std::filesystem::path(KV_BIN_DIR) / "print_args",
                               machine_.DriveC() / "Tools/print_args.exe");
  }
  // Dropping the connection lets the daemon end once idle.
  ~DaemonTest() override { platform::daemon::Disconnect(); }

  // Starts print_args with `arguments` (already quoted); fails the test when it cannot.
  PROCESS_INFORMATION Start(const std::wstring& arguments, const wchar_t* folder = nullptr) {
    std::wstring line = L"C:\\Tools\\print_args.exe " + arguments;
    PROCESS_INFORMATION information{};
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, nullptr,
                               &information))
        << "error " << GetLastError() << " " << platform::daemon::LastDaemonError();
    return information;
  }

  // Waits for the process and gives its exit code; closes the handle.
  DWORD Finish(const PROCESS_INFORMATION& information) {
    EXPECT_EQ(WaitForSingleObject(information.hProcess, 500000), WAIT_OBJECT_0);
    DWORD code = 0xDEAD;
    EXPECT_TRUE(GetExitCodeProcess(information.hProcess, &code));
    EXPECT_TRUE(CloseHandle(information.hProcess));
    return code;
  }

  TestMachine machine_;
};

// What a started process printed: our standard output goes to a temporary
// file while `start` runs, and the child writes there.
template <typename Start>
std::string CaptureChildOutput(Start start) {
  std::fflush(stdout);
  FILE* file = std::tmpfile();
  const int saved = dup(1);
  dup2(fileno(file), 1);
  start();
  dup2(saved, 1);
  close(saved);
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

}  // namespace test
