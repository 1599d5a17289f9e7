// The device topology of a capture endpoint: the endpoint's side with one
// connector, linked to the adapter's side whose sub-units are the volume,
// the mute and the automatic gain control.
#include <new>

#include "platform/daemon/audio_client.h"
#include "platform/daemon/audio_com.h"

namespace platform::audio {
namespace {

// Sub-units in order: volume, mute, automatic gain control.
constexpr int kGainUnit = 2;
// The count bounds GetSubunit and so keeps a sub-unit index within kNames in Part::GetName. A new
// sub-unit needs this count, that table and, if it moves, kGainUnit changed together.
constexpr UINT kSubunitCount = 3;

// Callers check out for null first. A failed nothrow new arrives here as a null object, so the
// caller's pointer is cleared and the result is E_OUTOFMEMORY.
template <typename T>
HRESULT Hand(T* object, T** out) {
  *out = object;
  return object ? S_OK : E_OUTOFMEMORY;
}

// Holds no level of its own: each call goes to the endpoint named by guid_, so several of these
// objects for one endpoint agree with each other.
class AutoGainControl : public ComBase<IAudioAutoGainControl, IID_IAudioAutoGainControl> {
 public:
  explicit AutoGainControl(std::string guid) : guid_(std::move(guid)) {}
  HRESULT GetEnabled(BOOL* enabled) override {
    if (!enabled) return E_POINTER;
    EndpointLevels levels;
    const HRESULT result = ResultOf(GetEndpointLevels(guid_, &levels));
    // On failure *enabled keeps the caller's value.
    if (SUCCEEDED(result)) *enabled = levels.automaticGain ? TRUE : FALSE;
    return result;
  }
  // The second argument, the event context, is ignored. Any nonzero BOOL is sent as 1.
  HRESULT SetEnabled(BOOL enabled, LPCGUID) override {
    return ResultOf(SetEndpointControl(guid_, Control::AutomaticGain, enabled ? 1 : 0));
  }

 private:
  std::string guid_;
};

// A connector (subunit < 0) or a sub-unit of one side's topology.
class Part : public ComBase<IPart, IID_IPart> {
 public:
  // Connector passes subunit -1 and SubunitObject passes 0 to 2. GetName indexes its table with
  // the value unchecked, so a larger one must not get in here.
  Part(EndpointInfo endpoint, bool adapter, int subunit)
      : endpoint_(std::move(endpoint)), adapter_(adapter), subunit_(subunit) {}
  HRESULT GetName(LPWSTR* name) override {
    static constexpr const wchar_t* kNames[] = {L"Volume", L"Mute", L"AGC"};
    if (!name) return E_POINTER;
    *name = CoTaskString(subunit_ >= 0 ? kNames[subunit_] : adapter_ ? L"Microphone" : L"Capture");
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetTopologyObject(IDeviceTopology** topology) override {
    if (!topology) return E_POINTER;
    // Leads back to the topology of the part's own side, which is how a client that crossed over
    // by a connector reaches the adapter's sub-units.
    return Hand(NewTopology(endpoint_, adapter_), topology);
  }
  HRESULT Activate(DWORD, REFIID interfaceId, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The volume and mute parts refuse activation even for the gain interface, and the gain part
    // refuses every other interface.
    if (subunit_ != kGainUnit || !IsEqualGUID(interfaceId, IID_IAudioAutoGainControl)) return E_NOINTERFACE;
    EndpointLevels levels;
    // The levels themselves are not used. The read makes activation fail with the endpoint's error
    // now, not at the first GetEnabled.
    if (const HRESULT result = ResultOf(GetEndpointLevels(endpoint_.guid, &levels)); FAILED(result))
      return result;
    *object = new (std::nothrow) AutoGainControl(endpoint_.guid);
    return *object ? S_OK : E_OUTOFMEMORY;
  }

 private:
  EndpointInfo endpoint_;
  bool adapter_;
  int subunit_;
};

// Offers IPart beside its own interface.
template <typename Interface, const GUID& kInterfaceId>
class WithPart : public ComBase<Interface, kInterfaceId> {
 public:
  WithPart(EndpointInfo endpoint, bool adapter, int subunit)
      : endpoint_(std::move(endpoint)), adapter_(adapter), subunit_(subunit) {}

 protected:
  // The part is a separate object built from copies of this object's fields, so each successful
  // call yields a new one. The cast to IPart comes before the conversion to void*, because the
  // receiver will read the pointer as an IPart.
  HRESULT Offer(REFIID interfaceId, void** object) override {
    if (!IsEqualGUID(interfaceId, IID_IPart)) return E_NOINTERFACE;
    *object = static_cast<IPart*>(new (std::nothrow) Part(endpoint_, adapter_, subunit_));
    return *object ? S_OK : E_OUTOFMEMORY;
  }
  EndpointInfo endpoint_;
  bool adapter_;
  int subunit_;
};

// The two sides differ only in adapter_, so the far end is the same endpoint with the flag
// flipped. Following GetConnectedTo twice leads back to the side it started from, as a new object.
class Connector : public WithPart<IConnector, IID_IConnector> {
 public:
  Connector(const EndpointInfo& endpoint, bool adapter) : WithPart(endpoint, adapter, -1) {}
  HRESULT IsConnected(BOOL* connected) override {
    if (!connected) return E_POINTER;
    *connected = TRUE;
    return S_OK;
  }
  HRESULT GetConnectedTo(IConnector** other) override {
    if (!other) return E_POINTER;
    return Hand<IConnector>(new (std::nothrow) Connector(endpoint_, !adapter_), other);
  }
  HRESULT GetDeviceIdConnectedTo(LPWSTR* id) override {
    if (!id) return E_POINTER;
    *id = CoTaskString(TopologyId(endpoint_, !adapter_));
    return *id ? S_OK : E_OUTOFMEMORY;
  }
};

// The side is fixed to the adapter, since Topology::GetSubunit refuses on the endpoint's side.
class SubunitObject : public WithPart<ISubunit, IID_ISubunit> {
 public:
  SubunitObject(const EndpointInfo& endpoint, int index) : WithPart(endpoint, true, index) {}
};

// A client gets from an endpoint to its gain control like this: GetConnector(0) on the endpoint's
// side, GetConnectedTo, the IPart of that connector, GetTopologyObject, GetSubunit(2), the IPart
// of that sub-unit, then Activate.
class Topology : public ComBase<IDeviceTopology, IID_IDeviceTopology> {
 public:
  Topology(EndpointInfo endpoint, bool adapter) : endpoint_(std::move(endpoint)), adapter_(adapter) {}
  HRESULT GetConnectorCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT GetConnector(UINT index, IConnector** connector) override {
    if (!connector) return E_POINTER;
    *connector = nullptr;
    if (index != 0) return E_INVALIDARG;
    return Hand<IConnector>(new (std::nothrow) Connector(endpoint_, adapter_), connector);
  }
  HRESULT GetSubunitCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = adapter_ ? kSubunitCount : 0;
    return S_OK;
  }
  HRESULT GetSubunit(UINT index, ISubunit** subunit) override {
    if (!subunit) return E_POINTER;
    *subunit = nullptr;
    // The range is checked while index is still unsigned; a huge value would otherwise turn
    // negative in the cast and pass for a connector.
    if (!adapter_ || index >= kSubunitCount) return E_INVALIDARG;
    return Hand<ISubunit>(new (std::nothrow) SubunitObject(endpoint_, static_cast<int>(index)), subunit);
  }
  HRESULT GetDeviceId(LPWSTR* id) override {
    if (!id) return E_POINTER;
    *id = CoTaskString(TopologyId(endpoint_, adapter_));
    return *id ? S_OK : E_OUTOFMEMORY;
  }

 private:
  EndpointInfo endpoint_;
  bool adapter_;
};

}  // namespace

// Returns null when memory runs out, which Part::GetTopologyObject turns into E_OUTOFMEMORY
// through Hand.
IDeviceTopology* NewTopology(const EndpointInfo& endpoint, bool adapter) {
  return new (std::nothrow) Topology(endpoint, adapter);
}

}  // namespace platform::audio
