// kvmachine reboot|shutdown: restart the machine as Windows would restart it,
// or end every program and service on it as switching it off would. Both end
// the session as Windows does (each window is asked to end, the programs
// close themselves, what does not answer in time is killed) and are silent
// on success; reboot returns once the logon's Run entries have begun,
// shutdown once everything has ended. After a shutdown the machine keeps its
// files, registry and devices; programs started later find no service
// running until the next reboot.
#include "machine/kvmachine/commands.h"
#include "platform/daemon/client.h"
#include "platform/machine.h"
#include "platform/power.h"

namespace kvmachine {
namespace {

int Power(const char* command, const Args& args, DWORD (*action)()) {
  if (!args.empty()) return Fail(std::string(command) + ": usage: kvmachine " + command);
  platform::RequireMachine();
  const DWORD error = action();
  if (error == ERROR_SUCCESS) return 0;
  const std::string daemon = platform::daemon::LastDaemonError();
  return Fail(std::string(command) + ": " +
              (daemon.empty() ? "failed (error " + std::to_string(error) + ")" : daemon));
}

}  // namespace

int CmdReboot(const Args& args) { return Power("reboot", args, platform::RestartMachine); }
int CmdShutdown(const Args& args) { return Power("shutdown", args, platform::ShutDownMachine); }

}  // namespace kvmachine
