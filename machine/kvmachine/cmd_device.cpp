// The headset and the other devices of a machine: plug, unplug, the ENC
// button, the state dump and the device faults.
#include <iostream>

#include "machine/kvmachine/commands.h"
#include "platform/daemon/client.h"
#include "platform/devices.h"
#include "platform/machine.h"

namespace kvmachine {
namespace {

using platform::daemon::Request;
using platform::daemon::Writer;

constexpr char kDefaultSerial[] = "KV721F-0001";

bool ParseNumber(const std::string& text, int base, uint32_t limit, uint32_t* out) {
  if (text.empty() || text.size() > 8) return false;
  size_t used = 0;
  try {
    const unsigned long value = std::stoul(text, &used, base);
    if (used != text.size() || value > limit) return false;
    *out = static_cast<uint32_t>(value);
    return true;
  } catch (...) {
    return false;
  }
}

// Sends the request; a failure becomes one line naming the command.
int Ask(const std::string& command, Request kind, const Writer& request, std::string* payload = nullptr) {
  platform::RequireMachine();
  const auto reply = platform::daemon::Call(kind, request);
  if (reply.status == ERROR_SUCCESS) {
    if (payload) *payload = platform::daemon::Reader(reply.payload).String();
    return 0;
  }
  const std::string daemon = platform::daemon::LastDaemonError();
  if (!daemon.empty()) return Fail(command + ": " + daemon);
  switch (reply.status) {
    case ERROR_ALREADY_EXISTS:
      return Fail(command + ": that device is plugged already");
    case ERROR_DEVICE_NOT_CONNECTED:
      return Fail(command + ": the device is not plugged");
    case ERROR_FILE_NOT_FOUND:
      return Fail(command + ": no such device");
    case ERROR_INVALID_PARAMETER:
      return Fail(command + ": invalid argument");
    default:
      return Fail(command + ": failed (error " + std::to_string(reply.status) + ")");
  }
}

// "--serial S" is the only option of unplug, press and release.
bool SerialOption(const Args& args, size_t first, std::string* serial) {
  for (size_t i = first; i < args.size(); ++i) {
    if (args[i] != "--serial" || i + 1 >= args.size()) return false;
    *serial = args[++i];
  }
  return true;
}

int CmdButton(const Args& args, bool pressed) {
  const std::string command = pressed ? "press" : "release";
  std::string serial;
  if (args.empty() || args[0] != "enc" || !SerialOption(args, 1, &serial))
    return Fail(command + ": usage: kvmachine " + command + " enc [--serial S]");
  Writer request;
  request.String(serial).U32(pressed ? 1 : 0);
  return Ask(command, Request::MachineButton, request);
}

}  // namespace

int CmdPlug(const Args& args) {
  uint32_t vendorId = 0x7A3C, productId = 0x721F, reportLength = 65;
  std::string serial = kDefaultSerial;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    const bool ok =
        hasValue && ((arg == "--vid" && ParseNumber(args[i + 1], 16, 0xFFFF, &vendorId)) ||
                     (arg == "--pid" && ParseNumber(args[i + 1], 16, 0xFFFF, &productId)) ||
                     (arg == "--report-length" && ParseNumber(args[i + 1], 10, 1024, &reportLength)) ||
                     (arg == "--serial" && !(serial = args[i + 1]).empty()));
    if (!ok)
      return Fail("plug: usage: kvmachine plug [--vid HEX] [--pid HEX] [--serial S] [--report-length N]");
    ++i;
  }
  Writer request;
  request.U32(vendorId).U32(productId).String(serial).U32(reportLength);
  return Ask("plug", Request::MachinePlug, request);
}

int CmdUnplug(const Args& args) {
  std::string serial;
  if (!SerialOption(args, 0, &serial)) return Fail("unplug: usage: kvmachine unplug [--serial S]");
  Writer request;
  request.String(serial);
  return Ask("unplug", Request::MachineUnplug, request);
}

int CmdPress(const Args& args) { return CmdButton(args, true); }
int CmdRelease(const Args& args) { return CmdButton(args, false); }

int CmdDevice(const Args& args) {
  if (args.size() == 1 && args[0] == "dump") {
    std::string text;
    const int code = Ask("device dump", Request::MachineDeviceDump, Writer(), &text);
    std::cout << text;
    return code;
  }
  if (args.size() == 2 && args[0] == "fault") {
    Writer request;
    request.String(args[1]);
    return Ask("device fault", Request::MachineDeviceFault, request);
  }
  return Fail(
      "device: usage: kvmachine device dump | device fault refuse-report|unplug-mid-exchange|"
      "restart-needs-reboot|repeat-button-report");
}

}  // namespace kvmachine
