// Control requests to the KvFilt filter's device object.
#include <cstring>

#include "base/wide_format.h"
#include "panel/core/direct_device.h"
#include "platform/deviceio.h"

namespace panel {
namespace {

constexpr DWORD kBeginRequest = 0x00223190;
constexpr DWORD kEndRequest = 0x00223028;
constexpr DWORD kSetEffectMode = 0x08232008;
constexpr DWORD kSetEffectEnable = 0x08232000;

std::wstring filterDevicePath;

HANDLE OpenFilter() {
  if (filterDevicePath.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(filterDevicePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

// One request on a freshly opened handle: 0 done, 1 not opened, 2 failed.
int Request(DWORD code, void* input, DWORD inputSize, void* output, DWORD outputSize, DWORD* returned) {
  const HANDLE device = OpenFilter();
  if (device == INVALID_HANDLE_VALUE) return 1;
  DWORD count = 0;
  const BOOL done = DeviceIoControl(device, code, input, inputSize, output, outputSize, &count, nullptr);
  CloseHandle(device);
  if (returned) *returned = count;
  return done ? 0 : 2;
}

// Two 32-bit words, the layout of the begin and end requests.
struct RequestWords {
  DWORD first;
  DWORD second;
};

}  // namespace

const std::wstring& FilterDevicePath() { return filterDevicePath; }

int ProbeFilterDevice(WORD vendorId, WORD productId) {
  filterDevicePath = base::FormatWide(64, L"\\\\.\\Class#UsbAudioExtension&%.4X&%.4X", vendorId, productId);
  const HANDLE device = OpenFilter();
  if (device == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(device);
  return 0;
}

int FilterBeginRequest(DWORD* value) {
  RequestWords words{1, 0};
  const int result = Request(kBeginRequest, &words, sizeof(words), &words, sizeof(words), nullptr);
  if (result == 0 && value) *value = words.second;
  return result;
}

int FilterEndRequest(WORD parameter, DWORD* value) {
  RequestWords words{static_cast<DWORD>(1u | static_cast<DWORD>(parameter) << 16), value ? *value : 0};
  DWORD returned = 0;
  const int result = Request(kEndRequest, &words, sizeof(words), &words, sizeof(words), &returned);
  if (result != 0) return result;
  if (returned == 0) return 3;
  if (value) *value = words.second;
  return 0;
}

int SetFilterEffectMode(DWORD mode) {
  return Request(kSetEffectMode, &mode, sizeof(mode), nullptr, 0, nullptr);
}

int SetFilterEffectEnable(DWORD flag) {
  return Request(kSetEffectEnable, &flag, sizeof(flag), nullptr, 0, nullptr);
}

}  // namespace panel
