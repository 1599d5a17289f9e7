// The machine the headset benchmarks share, made once: Windows 10 with 16 HID
// interfaces (keyboard, mouse and another vendor's device come with it, 12
// more are plugged), the headset's last in the system's order, and the SDK
// library loaded with the headset active. The library keeps the machine it
// first met, so every benchmark that calls it uses this one.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace bench {

// Empty once the machine is ready, else why it is not.
const std::string& HeadsetMachineError();
// Readies the machine; false, with the benchmark skipped and the reason
// given, when it cannot be.
bool HeadsetMachineReady(benchmark::State& state);

// The daemon round trips per iteration since `before` (platform::daemon::RoundTrips()).
benchmark::Counter RoundTripsSince(uint64_t before);

}  // namespace bench
