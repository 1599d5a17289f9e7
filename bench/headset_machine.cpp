/*
 * Builds the shared simulated machine on first use and keeps the outcome for the rest of the
 * process. HeadsetMachineReady asks HeadsetMachineError, whose first call runs SetUp; the stored
 * string, empty for success, then answers later calls without another attempt, so one failure
 * skips the benchmarks that ask afterwards.
 */
#include "bench/headset_machine.h"

#include <memory>

#include "panel/core/device_sdk.h"
#include "platform/daemon/client.h"
#include "tests/support/test_machine.h"

namespace bench {
namespace {

bool Plug(uint32_t productId, const std::string& serial) {
  platform::daemon::Writer request;
  request.U32(0x7A3C).U32(productId).String(serial).U32(65);
  return platform::daemon::Call(platform::daemon::Request::MachinePlug, request).status == 0;
}

std::string SetUp() {
  auto spec = *platform::OsPreset("win10-x64");
  spec.pluggedAtBoot.clear();
  static const auto machine = std::make_unique<test::TestMachine>(spec);
  // Product IDs 0x7200 to 0x720B, so none collides with the headset's 0x721F.
  for (uint32_t i = 0; i < 12; ++i)
    if (!Plug(0x7200 + i, "OTHER" + std::to_string(i)))
      return "plug failed: " + platform::daemon::LastDaemonError();
  if (!Plug(0x721F, "KV721F-0001")) return "the headset: " + platform::daemon::LastDaemonError();
  // The library lies beside this program, where the search looks first.
  if (panel::LoadDeviceSdk(L"DLLKV_UsbAudio72xx_x32.dll") != 0) return "no SDK library";
  if (panel::DeviceSdk().fnDLLKV_SetActive_Device(0x7A3C, 0x721F) != 0) return "the headset is not active";
  return "";
}

}  // namespace

const std::string& HeadsetMachineError() {
  static const std::string error = SetUp();
  return error;
}

bool HeadsetMachineReady(benchmark::State& state) {
  const std::string& error = HeadsetMachineError();
  if (!error.empty()) state.SkipWithError(error.c_str());
  return error.empty();
}

// kAvgIterations divides the difference by the iteration count: 700 trips over 100 iterations show
// as 7.
benchmark::Counter RoundTripsSince(uint64_t before) {
  return benchmark::Counter(static_cast<double>(platform::daemon::RoundTrips() - before),
                            benchmark::Counter::kAvgIterations);
}

}  // namespace bench
