// kvmachine reboot: restarts the machine as Windows would restart it and
// returns once it has; silent on success.
#include "machine/kvmachine/commands.h"
#include "platform/daemon/client.h"
#include "platform/machine.h"
#include "platform/power.h"

namespace kvmachine {

int CmdReboot(const Args& args) {
  if (!args.empty()) return Fail("reboot: usage: kvmachine reboot");
  platform::RequireMachine();
  const DWORD error = platform::RestartMachine();
  if (error == ERROR_SUCCESS) return 0;
  const std::string daemon = platform::daemon::LastDaemonError();
  return Fail("reboot: " + (daemon.empty() ? "failed (error " + std::to_string(error) + ")" : daemon));
}

}  // namespace kvmachine
