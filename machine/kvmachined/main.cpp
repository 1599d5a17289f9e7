// kvmachined: the kernel, and later the device stack, service control
// manager and desktop session, of one machine. Started on demand by the
// platform library; ends when no client has been connected for a while.
//
//   kvmachined [--machine DIR] [--idle-ms N]
//
// The machine defaults to KV_MACHINE's; the idle time to KV_MACHINED_IDLE_MS
// or 3000 ms.
#include <cstdlib>
#include <iostream>
#include <string>

#include "machine/daemon/daemon.h"
#include "platform/machine.h"

namespace {

bool ParseMilliseconds(const std::string& text, std::chrono::milliseconds* out) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *out = std::chrono::milliseconds(std::stol(text));
  return true;
}

int Usage() {
  std::cerr << "usage: kvmachined [--machine DIR] [--idle-ms N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  kvdaemon::Options options;
  options.machineRoot = platform::SelectedMachinePath();
  if (const char* idle = std::getenv("KV_MACHINED_IDLE_MS");
      idle && !ParseMilliseconds(idle, &options.idleExit)) {
    std::cerr << "kvmachined: bad KV_MACHINED_IDLE_MS '" << idle << "'\n";
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--machine" && i + 1 < argc) {
      options.machineRoot = argv[++i];
    } else if (arg == "--idle-ms" && i + 1 < argc) {
      if (!ParseMilliseconds(argv[++i], &options.idleExit)) return Usage();
    } else {
      return Usage();
    }
  }
  std::string error;
  // The daemon's own traces go to this machine's debug.log.
  if (!platform::UseMachine(options.machineRoot, &error)) {
    std::cerr << "kvmachined: " << error << "\n";
    return 1;
  }
  kvdaemon::Daemon daemon(options);
  if (daemon.Run(&error) != 0) {
    std::cerr << "kvmachined: " << error << "\n";
    return 1;
  }
  return 0;
}
