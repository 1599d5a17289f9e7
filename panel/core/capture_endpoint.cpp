/*
 * Leads from a USB vendor and product ID to the matching Core Audio endpoint in two steps. The
 * sound capture devices are searched by interface path, which carries the IDs, for a description.
 * The active endpoints are then searched for a friendly name containing that description, the text
 * being the only link between the two lists.
 */
#include "panel/core/capture_endpoint.h"

#include "base/text.h"
#include "base/wide_format.h"
#include "platform/audio.h"

namespace panel {
namespace {

constexpr size_t kMaxDescription = 259;

// The endpoint's friendly name, empty when it cannot be read.
std::wstring FriendlyName(IMMDevice* endpoint) {
  IPropertyStore* store = nullptr;
  if (FAILED(endpoint->OpenPropertyStore(STGM_READ, &store))) return {};
  PROPVARIANT value;
  PropVariantInit(&value);
  std::wstring name;
  // A property that is not set can still read successfully as VT_EMPTY, so the type is checked
  // before the string member is used.
  if (SUCCEEDED(store->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR && value.pwszVal)
    name = value.pwszVal;
  PropVariantClear(&value);
  store->Release();
  return name;
}

}  // namespace

bool FindCaptureDeviceDescription(WORD vendorId, WORD productId, std::wstring* description) {
  // For 0x7A3C and 0x721F the prefix is "\\?\USB#VID_7A3C&PID_721F"; the precision pads shorter
  // IDs with zeros to four digits.
  const std::wstring prefix =
      base::FormatWide(MAX_PATH, L"\\\\?\\USB#VID_%0.4X&PID_%0.4X", vendorId, productId);
  bool found = false;
  for (const auto& device : platform::EnumerateSoundCaptureDevices()) {
    if (device.interfacePath.size() < prefix.size() ||
        !base::EqualsIgnoreCase(std::wstring_view(device.interfacePath).substr(0, prefix.size()), prefix))
      continue;
    *description = device.description.substr(0, kMaxDescription);
    found = true;
  }
  return found;
}

IMMDevice* FindCaptureEndpoint(WORD vendorId, WORD productId) {
  std::wstring description;
  if (!FindCaptureDeviceDescription(vendorId, productId, &description)) return nullptr;
  IMMDeviceEnumerator* enumerator = nullptr;
  // COM must already be initialised on the calling thread, or this fails and the answer is
  // nullptr.
  if (FAILED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                              reinterpret_cast<void**>(&enumerator))))
    return nullptr;
  IMMDeviceCollection* endpoints = nullptr;
  UINT count = 0;
  IMMDevice* result = nullptr;
  if (SUCCEEDED(enumerator->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, &endpoints)) &&
      SUCCEEDED(endpoints->GetCount(&count))) {
    for (UINT i = 0; i < count && !result; ++i) {
      IMMDevice* endpoint = nullptr;
      if (FAILED(endpoints->Item(i, &endpoint))) break;
      if (FriendlyName(endpoint).find(description) != std::wstring::npos) {
        // The reference Item gave passes to the caller here, and setting the result also ends the
        // loop.
        result = endpoint;
      } else {
        endpoint->Release();
      }
    }
  }
  if (endpoints) endpoints->Release();
  enumerator->Release();
  return result;
}

}  // namespace panel
