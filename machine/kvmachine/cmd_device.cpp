// The headset and the other devices of a machine: plug, unplug, the ENC
// button, the state dump, the device faults, and seeding the chip's
// registers and EEPROM.
#include <iostream>

#include "machine/kvmachine/commands.h"
#include "machine/kvmachine/device_request.h"
#include "platform/daemon/client.h"
#include "platform/devices.h"
#include "platform/machine.h"

namespace kvmachine {
namespace {

using platform::daemon::Request;
using platform::daemon::Writer;

constexpr char kDefaultSerial[] = "KV721F-0001";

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

// "--serial S" at the end of `args` is taken off into `serial`.
void TakeSerialOption(Args& args, std::string* serial) {
  if (args.size() >= 2 && args[args.size() - 2] == "--serial") {
    *serial = args.back();
    args.resize(args.size() - 2);
  }
}

// device set-register ADDR VALUE: hexadecimal, "0x" optional.
int SetRegister(const Args& args, const std::string& serial) {
  uint32_t address = 0, value = 0;
  if (args.size() != 3) return Fail("device set-register: usage: kvmachine device set-register ADDR VALUE");
  if (!ParseNumber(args[1], 16, 0xFFFF, &address))
    return Fail("device set-register: the address must be hexadecimal, 0 to 0xFFFF: " + args[1]);
  if (!ParseNumber(args[2], 16, 0xFF, &value))
    return Fail("device set-register: the value must be hexadecimal, 0 to 0xFF: " + args[2]);
  Writer request;
  request.String(serial).U32(address).U32(value);
  return Ask("device set-register", Request::MachineSetRegister, request);
}

// device eeprom BUS:REG BYTE...: the bytes from register REG on, as the
// SDK library's I2C reads address them (bus 0x50 or 0x51).
int SetEeprom(const Args& args, const std::string& serial) {
  const char* usage = "device eeprom: usage: kvmachine device eeprom BUS:REG BYTE... (e.g. 0x51:0x07 0x7F)";
  if (args.size() < 3) return Fail(usage);
  const size_t colon = args[1].find(':');
  uint32_t bus = 0, first = 0;
  if (colon == std::string::npos || !ParseNumber(args[1].substr(0, colon), 16, 0xFF, &bus) ||
      !ParseNumber(args[1].substr(colon + 1), 16, 0xFF, &first))
    return Fail(std::string(usage) + ": bad place " + args[1]);
  if (bus != 0x50 && bus != 0x51) return Fail("device eeprom: the EEPROM answers at I2C 0x50 and 0x51 only");
  std::string bytes;
  for (size_t i = 2; i < args.size(); ++i) {
    uint32_t byte = 0;
    if (!ParseNumber(args[i], 16, 0xFF, &byte))
      return Fail("device eeprom: not a hexadecimal byte: " + args[i]);
    bytes += static_cast<char>(byte);
  }
  if (first + bytes.size() > 0x100) return Fail("device eeprom: the bytes run past register 0xFF");
  Writer request;
  request.String(serial).U32(bus).U32(first).Bytes(bytes);
  return Ask("device eeprom", Request::MachineSetEeprom, request);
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

int CmdDevice(const Args& given) {
  Args args = given;
  std::string serial;
  TakeSerialOption(args, &serial);
  if (args.size() == 1 && args[0] == "dump") {
    std::string reply;
    const int code = Ask("device dump", Request::MachineDeviceDump, Writer(), &reply);
    if (code == 0) std::cout << platform::daemon::Reader(reply).String();
    return code;
  }
  if (args.size() >= 2 && args.size() <= 3 && args[0] == "fault") {
    Writer request;
    request.String(args.size() == 2 ? args[1] : args[1] + " " + args[2]);
    return Ask("device fault", Request::MachineDeviceFault, request);
  }
  if (!args.empty() && args[0] == "set-register") return SetRegister(args, serial);
  if (!args.empty() && args[0] == "eeprom") return SetEeprom(args, serial);
  if (!args.empty() && args[0] == "response")
    return EqualizerResponse(Args(args.begin() + 1, args.end()), serial);
  return Fail(
      "device: usage: kvmachine device dump | fault KIND | set-register ADDR VALUE | eeprom BUS:REG BYTE... "
      "| "
      "response [--png FILE]  [--serial S]");
}

}  // namespace kvmachine
