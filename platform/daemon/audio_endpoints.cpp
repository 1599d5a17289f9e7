// The endpoint enumerator, its collections and devices, their property
// stores and volume interfaces. Each call asks the daemon afresh, so an
// interface sees a device go as soon as it has gone.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "base/text.h"
#include "platform/daemon/audio_client.h"
#include "platform/daemon/audio_com.h"

namespace platform::audio {
namespace {

// Steps 0 to 100, so one step is one percent, or 10000 of kFullScale.
constexpr UINT kVolumeSteps = 101;

HRESULT Levels(const std::string& guid, EndpointLevels* levels) {
  return ResultOf(GetEndpointLevels(guid, levels));
}

// Answers from its own copy of the endpoint's strings, so it keeps working after the device has
// gone. The count of 3 appears in GetCount, in the bound of GetAt and in the key table, and these
// must change together.
class PropertyStore : public ComBase<IPropertyStore, IID_IPropertyStore> {
 public:
  PropertyStore(EndpointInfo endpoint, bool adapter) : endpoint_(std::move(endpoint)), adapter_(adapter) {}
  HRESULT GetCount(DWORD* count) override {
    if (!count) return E_POINTER;
    *count = 3;
    return S_OK;
  }
  HRESULT GetAt(DWORD index, PROPERTYKEY* key) override {
    static constexpr const PROPERTYKEY* kKeys[] = {&PKEY_Device_FriendlyName, &PKEY_Device_DeviceDesc,
                                                   &PKEY_DeviceInterface_FriendlyName};
    if (!key) return E_POINTER;
    if (index >= 3) return E_INVALIDARG;
    *key = *kKeys[index];
    return S_OK;
  }
  HRESULT GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
    if (!value) return E_POINTER;
    // Starts from VT_EMPTY without freeing what the variant held, so the caller must clear a used
    // one first.
    PropVariantInit(value);
    std::wstring text;
    if (Is(key, PKEY_Device_FriendlyName)) {
      // With the description "USB Audio" the endpoint is "Microphone (USB Audio)" and the adapter
      // plain "USB Audio".
      text = adapter_ ? endpoint_.description : L"Microphone (" + endpoint_.description + L")";
    } else if (Is(key, PKEY_Device_DeviceDesc)) {
      text = adapter_ ? endpoint_.description : L"Microphone";
    } else if (Is(key, PKEY_DeviceInterface_FriendlyName)) {
      text = endpoint_.description;
    } else {
      // An unknown key is no error: the value stays VT_EMPTY.
      return S_OK;
    }
    // The type is set only once the string exists, so a failed allocation leaves an empty variant
    // that can still be cleared.
    value->pwszVal = CoTaskString(text);
    if (!value->pwszVal) return E_OUTOFMEMORY;
    value->vt = VT_LPWSTR;
    return S_OK;
  }

 private:
  static bool Is(REFPROPERTYKEY a, REFPROPERTYKEY b) {
    return IsEqualGUID(a.fmtid, b.fmtid) && a.pid == b.pid;
  }
  EndpointInfo endpoint_;
  bool adapter_;
};

// Keeps only the guid and asks for the levels on each read. The event context that callers pass to
// the setters is ignored.
class EndpointVolume : public ComBase<IAudioEndpointVolume, IID_IAudioEndpointVolume> {
 public:
  explicit EndpointVolume(std::string guid) : guid_(std::move(guid)) {}
  HRESULT GetChannelCount(UINT* count) override {
    if (!count) return E_POINTER;
    // The count is fixed at one; the levels are fetched only so that a device that has gone gives
    // an error.
    EndpointLevels levels;
    const HRESULT result = Levels(guid_, &levels);
    if (SUCCEEDED(result)) *count = 1;
    return result;
  }
  HRESULT SetMasterVolumeLevelScalar(float level, LPCGUID) override {
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too.
    if (!(level >= 0.0f && level <= 1.0f)) return E_INVALIDARG;
    // Rounded, since 0.7f is slightly below 0.7: the product is about 699999.99, which truncation
    // would turn into 699999 and not 700000.
    return Set(Control::Volume, static_cast<uint32_t>(std::lround(static_cast<double>(level) * kFullScale)));
  }
  HRESULT GetMasterVolumeLevelScalar(float* level) override {
    if (!level) return E_POINTER;
    EndpointLevels levels;
    const HRESULT result = Levels(guid_, &levels);
    if (SUCCEEDED(result)) *level = static_cast<float>(static_cast<double>(levels.volume) / kFullScale);
    return result;
  }
  HRESULT SetMute(BOOL mute, LPCGUID) override { return Set(Control::Mute, mute ? 1 : 0); }
  HRESULT GetMute(BOOL* mute) override {
    if (!mute) return E_POINTER;
    EndpointLevels levels;
    const HRESULT result = Levels(guid_, &levels);
    if (SUCCEEDED(result)) *mute = levels.mute ? TRUE : FALSE;
    return result;
  }
  HRESULT GetVolumeStepInfo(UINT* step, UINT* stepCount) override {
    if (!step || !stepCount) return E_POINTER;
    EndpointLevels levels;
    const HRESULT result = Levels(guid_, &levels);
    if (FAILED(result)) return result;
    *step = Step(levels.volume);
    *stepCount = kVolumeSteps;
    return S_OK;
  }
  HRESULT VolumeStepUp(LPCGUID) override { return MoveStep(+1); }
  HRESULT VolumeStepDown(LPCGUID) override { return MoveStep(-1); }

 private:
  // The nearest step, found by adding half of the divisor: 504999 gives 50 and 505000 gives 51.
  // The product is 64 bits wide because a 32-bit one would overflow for large values.
  static UINT Step(uint32_t volume) {
    return static_cast<UINT>((static_cast<uint64_t>(volume) * (kVolumeSteps - 1) + kFullScale / 2) /
                             kFullScale);
  }
  HRESULT Set(Control control, uint32_t value) { return ResultOf(SetEndpointControl(guid_, control, value)); }
  // Snaps to the step grid as it moves: 555000 counts as step 56, so one step up writes 570000 and
  // one step down 550000.
  HRESULT MoveStep(int direction) {
    EndpointLevels levels;
    const HRESULT result = Levels(guid_, &levels);
    if (FAILED(result)) return result;
    // The step is made signed before the direction is added, so a step down from 0 gives -1 and is
    // clamped to 0. At either end the same limit is written again.
    const int step = std::clamp(static_cast<int>(Step(levels.volume)) + direction, 0, int{kVolumeSteps} - 1);
    return Set(Control::Volume,
               static_cast<uint32_t>(step * static_cast<uint64_t>(kFullScale) / (kVolumeSteps - 1)));
  }
  std::string guid_;
};

// A capture endpoint, or (`adapter`) the audio adapter device behind it,
// which only offers its topology.
class Device : public ComBase<IMMDevice, IID_IMMDevice> {
 public:
  Device(EndpointInfo endpoint, bool adapter) : endpoint_(std::move(endpoint)), adapter_(adapter) {}
  // The object returned starts with one reference, which is the caller's.
  HRESULT Activate(REFIID interfaceId, DWORD, PROPVARIANT*, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The levels serve only as a sign of life: a device that has gone fails here, before an object
    // is made for it.
    EndpointLevels levels;
    if (const HRESULT result = Levels(endpoint_.guid, &levels); FAILED(result)) return result;
    // An adapter has no volume, so that request falls through to E_NOINTERFACE.
    if (IsEqualGUID(interfaceId, IID_IAudioEndpointVolume) && !adapter_) {
      *object = NewEndpointVolume(endpoint_);
    } else if (IsEqualGUID(interfaceId, IID_IDeviceTopology)) {
      *object = NewTopology(endpoint_, adapter_);
    } else {
      return E_NOINTERFACE;
    }
    return *object ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT OpenPropertyStore(DWORD access, IPropertyStore** store) override {
    if (!store) return E_POINTER;
    *store = nullptr;
    // The stores cannot be written, so any access mode but plain reading is refused.
    if (access != STGM_READ) return E_ACCESSDENIED;
    *store = new (std::nothrow) PropertyStore(endpoint_, adapter_);
    return *store ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetId(LPWSTR* id) override {
    if (!id) return E_POINTER;
    *id = CoTaskString(TopologyId(endpoint_, adapter_));
    return *id ? S_OK : E_OUTOFMEMORY;
  }
  // The call itself succeeds for a lost device. Any failure to get the levels, an unreachable
  // daemon included, is reported as not present.
  HRESULT GetState(DWORD* state) override {
    if (!state) return E_POINTER;
    EndpointLevels levels;
    *state = SUCCEEDED(Levels(endpoint_.guid, &levels)) ? DEVICE_STATE_ACTIVE : DEVICE_STATE_NOTPRESENT;
    return S_OK;
  }

 private:
  EndpointInfo endpoint_;
  bool adapter_;
};

// A snapshot taken when the enumerator made it: devices that come or go later change neither the
// count nor the indices. An item whose device has gone can still be created, and its Activate then
// fails.
class Collection : public ComBase<IMMDeviceCollection, IID_IMMDeviceCollection> {
 public:
  explicit Collection(std::vector<EndpointInfo> endpoints) : endpoints_(std::move(endpoints)) {}
  HRESULT GetCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<UINT>(endpoints_.size());
    return S_OK;
  }
  HRESULT Item(UINT index, IMMDevice** device) override {
    if (!device) return E_POINTER;
    *device = nullptr;
    if (index >= endpoints_.size()) return E_INVALIDARG;
    *device = new (std::nothrow) Device(endpoints_[index], false);
    return *device ? S_OK : E_OUTOFMEMORY;
  }

 private:
  std::vector<EndpointInfo> endpoints_;
};

// Holds no state; each method fetches the device list anew through Present.
class Enumerator : public ComBase<IMMDeviceEnumerator, IID_IMMDeviceEnumerator> {
 public:
  HRESULT EnumAudioEndpoints(EDataFlow flow, DWORD stateMask, IMMDeviceCollection** devices) override {
    if (!devices) return E_POINTER;
    *devices = nullptr;
    // The flow must be one of the enumeration's values, and the mask must have at least one state
    // bit and no unknown ones.
    if (flow < eRender || flow > eAll || stateMask == 0 || (stateMask & ~DEVICE_STATEMASK_ALL))
      return E_INVALIDARG;
    std::vector<EndpointInfo> endpoints;
    if (const HRESULT result = Present(&endpoints); FAILED(result)) return result;
    // The endpoints known here are all active capture devices. A query for playback or for
    // inactive devices alone gets an empty collection, not an error.
    if (flow == eRender || !(stateMask & DEVICE_STATE_ACTIVE)) endpoints.clear();
    *devices = new (std::nothrow) Collection(std::move(endpoints));
    return *devices ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** device) override {
    if (!device) return E_POINTER;
    *device = nullptr;
    if (flow < eRender || flow > eAll || role < eConsole || role > eCommunications) return E_INVALIDARG;
    std::vector<EndpointInfo> endpoints;
    if (const HRESULT result = Present(&endpoints); FAILED(result)) return result;
    // The three roles share one default, the device that arrived last. Playback and eAll have
    // none.
    if (flow != eCapture || endpoints.empty()) return E_NOTFOUND;
    *device = new (std::nothrow) Device(endpoints.back(), false);
    return *device ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetDevice(LPCWSTR id, IMMDevice** device) override {
    if (!device || !id) return E_POINTER;
    *device = nullptr;
    std::vector<EndpointInfo> endpoints;
    if (const HRESULT result = Present(&endpoints); FAILED(result)) return result;
    for (const EndpointInfo& endpoint : endpoints) {
      // Each device answers to two ids, its endpoint id and its adapter id, and the one that
      // matches decides which kind of Device is made. Case is ignored because callers may hand
      // back an id in another case.
      for (const bool adapter : {false, true}) {
        if (!base::EqualsIgnoreAsciiCase(id, TopologyId(endpoint, adapter))) continue;
        *device = new (std::nothrow) Device(endpoint, adapter);
        return *device ? S_OK : E_OUTOFMEMORY;
      }
    }
    return E_NOTFOUND;
  }

 private:
  // Appends to the vector, which callers pass in empty. E_FAIL means that the list could not be
  // had; no devices at all is S_OK with nothing added.
  static HRESULT Present(std::vector<EndpointInfo>* endpoints) {
    const auto devices = CaptureDevices();
    if (!devices) return E_FAIL;
    for (const CaptureDevice& device : *devices)
      endpoints->push_back({device.guid, device.description, device.interfacePath});
    return S_OK;
  }
};

}  // namespace

// Null when out of memory, which the callers turn into E_OUTOFMEMORY; no exception may cross a COM
// interface.
IMMDeviceEnumerator* NewDeviceEnumerator() { return new (std::nothrow) Enumerator(); }

IAudioEndpointVolume* NewEndpointVolume(const EndpointInfo& endpoint) {
  return new (std::nothrow) EndpointVolume(endpoint.guid);
}

}  // namespace platform::audio
