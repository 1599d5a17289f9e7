// The COM runtime the endpoint interfaces need: creation, task memory and
// PROPVARIANT strings.
#include "platform/daemon/audio_com.h"

#include <cstdlib>
#include <cstring>

#include "platform/daemon/audio_client.h"
#include "platform/machine.h"

namespace platform::audio {

std::wstring TopologyId(const EndpointInfo& endpoint, bool adapter) {
  if (!adapter) return EndpointId(endpoint.guid);
  std::wstring path = endpoint.interfacePath;
  for (wchar_t& c : path) {
    // Only ASCII letters are lowered, so the id does not depend on the locale.
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return L"{2}." + path;
}

LPWSTR CoTaskString(const std::wstring& text) {
  // The extra character is the terminating zero. The memory comes from malloc because
  // CoTaskMemFree hands it to free.
  auto* copy = static_cast<LPWSTR>(std::malloc((text.size() + 1) * sizeof(WCHAR)));
  if (copy) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return copy;
}

// Success passes through as S_OK, since HRESULT_FROM_WIN32(0) is 0. A lost device gets the audio
// code that endpoint clients test for; error 5, for example, becomes 0x80070005.
HRESULT ResultOf(DWORD error) {
  constexpr DWORD kDeviceNotConnected = 1167;
  return error == kDeviceNotConnected ? AUDCLNT_E_DEVICE_INVALIDATED : HRESULT_FROM_WIN32(error);
}

}  // namespace platform::audio

namespace {

thread_local int initialized = 0;

}  // namespace

void PropVariantInit(PROPVARIANT* value) { std::memset(value, 0, sizeof(*value)); }

HRESULT PropVariantClear(PROPVARIANT* value) {
  if (!value) return S_OK;
  // A string is the one kind of value freed here; other types are merely zeroed. Zeroing also
  // makes a second clear harmless, as the type is then VT_EMPTY.
  if (value->vt == VT_LPWSTR) CoTaskMemFree(value->pwszVal);
  PropVariantInit(value);
  return S_OK;
}

void CoTaskMemFree(LPVOID memory) { std::free(memory); }

// Counted per thread as on Windows; creating objects does not insist on it.
HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

// The first call on a thread gives S_OK and nested ones S_FALSE, which is also a success and needs
// its own CoUninitialize. The threading model is ignored.
HRESULT CoInitializeEx(LPVOID, DWORD) { return initialized++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  // An unmatched call must not take the count below zero, or the next first CoInitializeEx would
  // report S_FALSE.
  if (initialized > 0) --initialized;
}

HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD, REFIID interfaceId, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return static_cast<HRESULT>(0x80040110);  // CLASS_E_NOAGGREGATION
  // The endpoint enumerator came with Vista.
  const platform::Machine* machine = platform::CurrentMachine();
  if (!IsEqualGUID(classId, CLSID_MMDeviceEnumerator) || !machine || machine->Spec().major < 6)
    return REGDB_E_CLASSNOTREG;
  IMMDeviceEnumerator* enumerator = platform::audio::NewDeviceEnumerator();
  if (!enumerator) return E_OUTOFMEMORY;
  // The new object already holds one reference and QueryInterface adds the caller's. Release then
  // drops the first, which leaves the caller as sole owner, or destroys the object if the
  // interface is not offered.
  const HRESULT result = enumerator->QueryInterface(interfaceId, object);
  enumerator->Release();
  return result;
}
