// Control requests to the KvFilt filter's device object
// (devicewire/filter_requests.h).
#include "base/text.h"
#include "devicewire/filter_requests.h"
#include "panel/core/direct_device.h"
#include "platform/deviceio.h"

namespace panel {
namespace {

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

// The begin and end requests carry the same words both ways.
int WordsRequest(DWORD code, devicewire::FilterWords* words, DWORD* returned) {
  return Request(code, words, sizeof(*words), words, sizeof(*words), returned);
}

int ValueRequest(DWORD code, devicewire::FilterValue value) {
  return Request(code, &value, sizeof(value), nullptr, 0, nullptr);
}

}  // namespace

const std::wstring& FilterDevicePath() { return filterDevicePath; }

int ProbeFilterDevice(WORD vendorId, WORD productId) {
  filterDevicePath = base::Utf8ToWide(devicewire::FilterDevicePath(vendorId, productId));
  const HANDLE device = OpenFilter();
  if (device == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(device);
  return 0;
}

int FilterBeginRequest(DWORD* value) {
  devicewire::FilterWords words = devicewire::BeginRequestWords();
  const int result = WordsRequest(devicewire::kFilterBeginRequest, &words, nullptr);
  if (result == 0 && value) *value = words.second;
  return result;
}

int FilterEndRequest(WORD parameter, DWORD* value) {
  devicewire::FilterWords words = devicewire::EndRequestWords(parameter, value ? *value : 0);
  DWORD returned = 0;
  const int result = WordsRequest(devicewire::kFilterEndRequest, &words, &returned);
  if (result != 0) return result;
  if (returned == 0) return 3;
  if (value) *value = words.second;
  return 0;
}

int SetFilterEffectMode(DWORD mode) { return ValueRequest(devicewire::kFilterSetEffectMode, mode); }

int SetFilterEffectEnable(DWORD flag) { return ValueRequest(devicewire::kFilterSetEffectEnable, flag); }

}  // namespace panel
