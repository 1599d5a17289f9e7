// The machinery behind the COM-shaped endpoint interfaces: reference counting
// and QueryInterface, and the objects' constructors.
#pragma once

#include <atomic>
#include <string>

#include "platform/mmdevice.h"

namespace platform::audio {

// Which capture endpoint an object belongs to.
struct EndpointInfo {
  std::string guid;
  std::wstring description;
  std::wstring interfacePath;
};

// One interface with IUnknown's share; `Offer` may add more.
template <typename Interface, const GUID& kInterfaceId>
class ComBase : public Interface {
 public:
  HRESULT QueryInterface(REFIID interfaceId, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualGUID(interfaceId, IID_IUnknown) || IsEqualGUID(interfaceId, kInterfaceId)) {
      AddRef();
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    return Offer(interfaceId, object);
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Another interface of the object, created with one reference.
  virtual HRESULT Offer(REFIID, void**) { return E_NOINTERFACE; }

 private:
  std::atomic<ULONG> references_{1};
};

// The device id of the endpoint's topology (its endpoint id), or of the
// adapter's ("{2}." and the device interface path in lower case), which
// IMMDeviceEnumerator::GetDevice also knows.
std::wstring TopologyId(const EndpointInfo& endpoint, bool adapter);

// A copy of `text` for the caller to free with CoTaskMemFree; nullptr when out of memory.
LPWSTR CoTaskString(const std::wstring& text);
// The HRESULT of a daemon reply's Windows error code.
HRESULT ResultOf(DWORD error);

IMMDeviceEnumerator* NewDeviceEnumerator();
IAudioEndpointVolume* NewEndpointVolume(const EndpointInfo& endpoint);
// The endpoint's own topology, or the adapter's at the other end of its connector.
IDeviceTopology* NewTopology(const EndpointInfo& endpoint, bool adapter);

}  // namespace platform::audio
