// Processes started through the daemon: what the child sees, waits, exit
// codes, time-outs, termination, and the errors for programs that cannot run.
#include <chrono>

#include "base/text.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "tests/daemon/daemon_fixture.h"
#include "tests/support/run_tool.h"

namespace test {
namespace {

using ProcessTest = DaemonTest;

TEST_F(ProcessTest, ChildSeesItsCommandLineFolderAndImage) {
  std::filesystem::create_directories(machine_.DriveC() / "Work Dir");
  DWORD code = 0;
  const std::string out = CaptureChildOutput(
      [&] { code = Finish(Start(L"\"two words\" a\\\\\"b c\" --exit 5", L"C:\\Work Dir")); });
  EXPECT_EQ(code, 5u);
  EXPECT_NE(out.find("command line: C:\\Tools\\print_args.exe \"two words\" a\\\\\"b c\" --exit 5\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("current folder: C:\\Work Dir\n"), std::string::npos) << out;
  EXPECT_NE(out.find("image: C:\\Tools\\print_args.exe\n"), std::string::npos) << out;
  EXPECT_NE(out.find("arg 1: [two words]\narg 2: [a\\b c]\narg 3: [--exit]"), std::string::npos) << out;
  EXPECT_NE(out.find("elevated: no"), std::string::npos) << out;
}

TEST_F(ProcessTest, NameWithoutExtensionFromTheCommandLineGetsExe) {
  std::wstring line = L"\"C:\\Tools\\print_args\" --exit 3";
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                             &information));
  EXPECT_NE(information.dwProcessId, 0u);
  EXPECT_EQ(Finish(information), 3u);
}

// The setup program's registration run asks for inherited handles and a
// high priority; neither changes what runs here. Flags with effects the
// machine does not have are refused.
TEST_F(ProcessTest, PriorityClassesAndHandleInheritanceAreAcceptedOtherFlagsRefused) {
  struct Case {
    BOOL inherit;
    DWORD flags;
    bool started;
  };
  const Case cases[] = {
      {TRUE, HIGH_PRIORITY_CLASS, true},
      {FALSE, IDLE_PRIORITY_CLASS | BELOW_NORMAL_PRIORITY_CLASS, true},
      {FALSE, 0x00000004 /* CREATE_SUSPENDED */, false},
      {TRUE, HIGH_PRIORITY_CLASS | 0x00000008 /* DETACHED_PROCESS */, false},
  };
  for (const Case& c : cases) {
    std::wstring line = L"C:\\Tools\\print_args.exe --exit 4";
    PROCESS_INFORMATION information{};
    SetLastError(0);
    ASSERT_EQ(CreateProcessW(nullptr, line.data(), nullptr, nullptr, c.inherit, c.flags, nullptr, nullptr,
                             nullptr, &information),
              c.started ? TRUE : FALSE)
        << std::hex << c.flags;
    if (c.started) {
      EXPECT_EQ(Finish(information), 4u);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
  }
}

// A host exit status keeps 8 bits; Windows exit codes have 32.
TEST_F(ProcessTest, WholeWindowsExitCodesComeThrough) {
  for (const DWORD code : {DWORD{0}, DWORD{255}, DWORD{256}, DWORD{3010}, DWORD{0x80240017}}) {
    EXPECT_EQ(Finish(Start(L"--exit " + std::to_wstring(code))), code);
  }
}

TEST_F(ProcessTest, WaitTimesOutInMachineTimeThenTerminateSetsTheExitCode) {
  const PROCESS_INFORMATION information = Start(L"--sleep 100000");  // 1 s real at scale 0.01
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(information.hProcess, 2000), WAIT_TIMEOUT);  // 20 ms real
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_GE(waited, std::chrono::milliseconds(15));
  EXPECT_LT(waited, std::chrono::milliseconds(500));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(information.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  ASSERT_TRUE(TerminateProcess(information.hProcess, 42));
  EXPECT_EQ(Finish(information), 42u);
}

TEST_F(ProcessTest, ARunningProgramsFileCannotBeDeleted) {
  const PROCESS_INFORMATION information = Start(L"--sleep 100000");
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(L"C:\\Tools\\print_args.exe"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(TerminateProcess(information.hProcess, 0));
  Finish(information);
  EXPECT_TRUE(DeleteFileW(L"C:\\Tools\\print_args.exe"));
}

TEST_F(ProcessTest, TerminatingAnEndedProcessIsRefused) {
  const PROCESS_INFORMATION information = Start(L"");
  EXPECT_EQ(WaitForSingleObject(information.hProcess, INFINITE), WAIT_OBJECT_0);
  SetLastError(0);
  EXPECT_FALSE(TerminateProcess(information.hProcess, 1));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Finish(information), 0u);
}

TEST_F(ProcessTest, ProgramsThatCannotRunGiveWindowsErrors) {
  PutHostFile(machine_.DriveC() / "Tools/script.exe", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(machine_.DriveC() / "Tools/script.exe", std::filesystem::perms::owner_all);
  PutHostFile(machine_.DriveC() / "Tools/text.exe", "MZ not ours");
  std::filesystem::create_directories(machine_.DriveC() / "Tools/folder.exe");
  struct Case {
    const wchar_t* application;
    const wchar_t* folder;
    DWORD error;
  } cases[] = {
      {L"C:\\Tools\\missing.exe", nullptr, ERROR_FILE_NOT_FOUND},
      {L"C:\\Tools\\script.exe", nullptr, ERROR_BAD_EXE_FORMAT},  // executable, but not ELF
      {L"C:\\Tools\\text.exe", nullptr, ERROR_BAD_EXE_FORMAT},
      {L"C:\\Tools\\folder.exe", nullptr, ERROR_ACCESS_DENIED},
      {L"C:\\Tools\\print_args.exe", L"C:\\No Such Folder", ERROR_DIRECTORY},
  };
  for (const Case& c : cases) {
    PROCESS_INFORMATION information{};
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(c.application, nullptr, nullptr, nullptr, FALSE, 0, nullptr, c.folder,
                                nullptr, &information))
        << platform::daemon::LastDaemonError();
    EXPECT_EQ(GetLastError(), c.error) << "program " << base::WideToUtf8(c.application);
  }
}

// Windows runs any image whatever wrote it; the file functions know no
// execute permission, so a program a setup program wrote out must run too.
TEST_F(ProcessTest, AProgramWrittenWithoutExecutePermissionRuns) {
  const auto copy = machine_.DriveC() / "Tools/written.exe";
  std::filesystem::copy_file(machine_.DriveC() / "Tools/print_args.exe", copy);
  std::filesystem::permissions(copy,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::wstring line = L"C:\\Tools\\written.exe --exit 6";
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                             &information))
      << GetLastError();
  EXPECT_EQ(Finish(information), 6u);
}

TEST_F(ProcessTest, ForeignHandlesAreRefused) {
  const HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(4000));
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(bogus));
  EXPECT_TRUE(CloseHandle(GetCurrentProcess()));  // a pseudo handle closes as on Windows
  DWORD code = 0;
  EXPECT_FALSE(GetExitCodeProcess(bogus, &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ProcessTest, ChildrenOfAnElevatedProcessAreElevated) {
  setenv("KV_ELEVATED", "1", 1);  // as the machine starts an elevated process
  const std::string out = CaptureChildOutput([&] { Finish(Start(L"")); });
  unsetenv("KV_ELEVATED");
  EXPECT_NE(out.find("elevated: yes"), std::string::npos) << out;
}

// kvmachine new records its folder, where programs look for kvmachined when
// it is neither named by KV_MACHINED nor beside them.
TEST_F(ProcessTest, NewMachineRecordsTheToolsFolder) {
  const auto root = MakeTempFolder("kvtest-bin");
  ToolResult result = RunKvmachine({"new", (root / "m").string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::string error;
  const auto loaded = platform::LoadMachine(root / "m", &error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(std::filesystem::path(loaded->Spec().binFolder), std::filesystem::canonical(KV_BIN_DIR));
  std::filesystem::remove_all(root);
}

// kvmachine run as a person uses it.
TEST_F(ProcessTest, KvmachineRunPassesArgumentsElevationAndExitCode) {
  ToolResult plain =
      RunKvmachineOn(machine_.Root(), {"run", "C:\\Tools\\print_args.exe", "a b", "--exit", "9"});
  EXPECT_EQ(plain.exitCode, 9) << plain.err;
  EXPECT_NE(plain.out.find("command line: C:\\Tools\\print_args.exe \"a b\" --exit 9\n"), std::string::npos)
      << plain.out;
  EXPECT_NE(plain.out.find("elevated: no"), std::string::npos);
  EXPECT_EQ(plain.err, "");

  ToolResult admin = RunKvmachineOn(machine_.Root(), {"run", "--admin", "C:\\Tools\\print_args.exe"});
  EXPECT_EQ(admin.exitCode, 0) << admin.err;
  EXPECT_NE(admin.out.find("elevated: yes"), std::string::npos) << admin.out;
}

TEST_F(ProcessTest, KvmachineRunSaysWhyAProgramCannotRun) {
  PutHostFile(machine_.DriveC() / "notes.txt", "text");
  const struct {
    const char* program;
    const char* message;
  } cases[] = {
      {"C:\\missing.exe", "kvmachine: run: C:\\missing.exe: no such file\n"},
      {"C:\\notes.txt", "kvmachine: run: C:\\notes.txt: not an executable of this machine\n"},
  };
  for (const auto& c : cases) {
    ToolResult result = RunKvmachineOn(machine_.Root(), {"run", c.program});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace test
