// How every working export runs: under the link lock, on the active device
// (device index 0 is the only one the library serves).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "payloads/sdk/device_link.h"
#include "payloads/sdk/dllkv_sdk.h"

namespace dllkv {

template <typename Operation>
int OnActiveDevice(int id, Operation operation) {
  if (id != 0) return DLLKV_ERROR_INVALID_PARAMETER;
  std::lock_guard lock(LinkMutex());
  DeviceLink& link = ActiveDevice();
  if (!link.HasTarget()) return DLLKV_ERROR_NO_DEVICE;
  return operation(link);
}

// A value's bytes in the machine's (little-endian) order, as commands carry them.
template <typename Value>
std::array<uint8_t, sizeof(Value)> BytesOf(Value value) {
  std::array<uint8_t, sizeof(Value)> bytes;
  std::memcpy(bytes.data(), &value, sizeof(Value));
  return bytes;
}

}  // namespace dllkv
