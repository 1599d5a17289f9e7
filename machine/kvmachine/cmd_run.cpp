// kvmachine run [--admin] 'C:\...\prog.exe' args...: starts the program on
// the machine through kvmachined, waits for it and exits with its exit code.
#include <iostream>

#include "base/text.h"
#include "machine/kvmachine/commands.h"
#include "platform/daemon/client.h"
#include "platform/files.h"
#include "platform/last_error.h"
#include "platform/machine.h"
#include "platform/processes.h"

namespace kvmachine {
namespace {

std::string Reason(DWORD error, const std::string& program) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return program + ": no such file";
    case ERROR_BAD_EXE_FORMAT:
      return program + ": not an executable of this machine";
    case ERROR_ACCESS_DENIED:
      return program + ": access denied";
    case ERROR_DIRECTORY:
      return "the current folder does not exist on the machine";
    default: {
      const std::string daemon = platform::daemon::LastDaemonError();
      if (!daemon.empty()) return daemon;
      if (!platform::PathError().empty()) return platform::PathError();
      return program + ": cannot start (error " + std::to_string(error) + ")";
    }
  }
}

}  // namespace

int CmdRun(const Args& args) {
  platform::ProcessLaunch launch;
  size_t first = 0;
  if (first < args.size() && args[first] == "--admin") {
    launch.elevated = true;
    ++first;
  }
  if (first >= args.size()) return Fail("run: usage: kvmachine run [--admin] 'C:\\path\\prog.exe' [ARGS...]");
  platform::RequireMachine();
  std::vector<std::wstring> line;
  for (size_t i = first; i < args.size(); ++i) line.push_back(base::Utf8ToWide(args[i]));
  launch.applicationName = line[0];
  launch.commandLine = platform::JoinCommandLine(line);
  PROCESS_INFORMATION information{};
  if (!platform::CreateProcessOnMachine(launch, &information))
    return Fail("run: " + Reason(GetLastError(), args[first]));
  DWORD exitCode = 1;
  if (WaitForSingleObject(information.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(information.hProcess, &exitCode)) {
    return Fail("run: lost " + args[first] + ": " + platform::daemon::LastDaemonError());
  }
  CloseHandle(information.hProcess);
  return static_cast<int>(exitCode);
}

}  // namespace kvmachine
