#include "machine/kvmachine/device_request.h"

#include "machine/kvmachine/commands.h"
#include "platform/machine.h"
#include "platform/win_errors.h"

namespace kvmachine {

bool ParseNumber(const std::string& text, int base, uint32_t limit, uint32_t* out) {
  const bool prefixed = base == 16 && (text.starts_with("0x") || text.starts_with("0X"));
  const std::string digits = prefixed ? text.substr(2) : text;
  if (digits.empty() || digits.size() > 8 || digits.find_first_of("+- ") != std::string::npos) return false;
  size_t used = 0;
  try {
    const unsigned long value = std::stoul(digits, &used, base);
    if (used != digits.size() || value > limit) return false;
    *out = static_cast<uint32_t>(value);
    return true;
  } catch (...) {
    return false;
  }
}

int Ask(const std::string& command, platform::daemon::Request kind, const platform::daemon::Writer& request,
        std::string* payload) {
  platform::RequireMachine();
  const auto reply = platform::daemon::Call(kind, request);
  if (reply.status == ERROR_SUCCESS) {
    if (payload) *payload = reply.payload;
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

}  // namespace kvmachine
