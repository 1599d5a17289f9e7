/*
 * Reads and sets a capture endpoint's volume, mute and automatic gain control through Core Audio.
 * EndpointMic keeps one endpoint reference between calls and searches again by the stored IDs when
 * it has none; the volume and gain interfaces are activated anew for each call and dropped at its
 * end. The free functions work on an endpoint that stays the caller's, and EndpointMic passes them
 * its own. Without an endpoint the reads return false and the sets do nothing.
 */
#include "panel/sound/mic_endpoint.h"

#include "common/trace.h"
#include "panel/core/capture_endpoint.h"

namespace panel {
namespace {

constexpr int kMuteAttempts = 3;

// Releases a COM reference when it goes out of scope.
template <class Interface>
class Held {
 public:
  explicit Held(Interface* pointer = nullptr) : pointer_(pointer) {}
  ~Held() {
    if (pointer_) pointer_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  // Meant for an empty holder: a pointer already held would be overwritten without being released.
  Interface** out() { return &pointer_; }
  void** out_void() { return reinterpret_cast<void**>(&pointer_); }
  // Gives the reference up to the caller; the destructor then finds nullptr and releases nothing.
  Interface* release() {
    Interface* pointer = pointer_;
    pointer_ = nullptr;
    return pointer;
  }

 private:
  Interface* pointer_ = nullptr;
};

// The endpoint's volume interface, or nullptr (also without an endpoint).
IAudioEndpointVolume* ActivateVolume(IMMDevice* endpoint) {
  IAudioEndpointVolume* volume = nullptr;
  if (!endpoint || FAILED(endpoint->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr,
                                             reinterpret_cast<void**>(&volume))))
    return nullptr;
  return volume;
}

// The automatic gain control of one sub-unit, or nullptr.
IAudioAutoGainControl* SubunitGainControl(IDeviceTopology* topology, UINT index) {
  Held<ISubunit> subunit;
  Held<IPart> part;
  Held<IAudioAutoGainControl> control;
  if (FAILED(topology->GetSubunit(index, subunit.out())) ||
      FAILED(subunit->QueryInterface(IID_IPart, part.out_void())) ||
      FAILED(part->Activate(CLSCTX_ALL, IID_IAudioAutoGainControl, control.out_void())))
    return nullptr;
  // Without release() the holder would drop the caller's reference on return.
  return control.release();
}

class EndpointMic : public MicControl {
 public:
  ~EndpointMic() override { Release(); }

  bool Lookup(WORD vendorId, WORD productId) override {
    vendorId_ = vendorId;
    productId_ = productId;
    // The endpoint of the former IDs goes first, or overwriting the pointer would leak its
    // reference.
    Release();
    endpoint_ = FindCaptureEndpoint(vendorId, productId);
    return endpoint_ != nullptr;
  }
  void Release() override {
    if (endpoint_) endpoint_->Release();
    endpoint_ = nullptr;
  }

  bool ReadVolume(int* percent) override {
    Held<IAudioEndpointVolume> volume(ActivateVolume(Endpoint()));
    UINT step = 0, count = 0;
    // Steps run from 0 to count - 1, so step 25 of 51 gives 25 * 100 / 50 = 50; fewer than two
    // steps would make the divisor zero or wrap it round.
    if (!volume.get() || FAILED(volume->GetVolumeStepInfo(&step, &count)) || count < 2) return false;
    *percent = static_cast<int>(step * 100 / (count - 1));
    return true;
  }
  void SetVolume(int percent) override {
    Trace(L" %d\n", percent);
    SetEndpointVolume(Endpoint(), percent);
  }
  bool ReadBoost(bool* on) override {
    Held<IAudioAutoGainControl> control(FindAutoGainControl(Endpoint()));
    BOOL enabled = FALSE;
    if (!control.get() || FAILED(control->GetEnabled(&enabled))) return false;
    *on = enabled != FALSE;
    return true;
  }
  void SetBoost(bool on) override {
    Held<IAudioAutoGainControl> control(FindAutoGainControl(Endpoint()));
    if (control.get()) control->SetEnabled(on ? TRUE : FALSE, nullptr);
  }
  bool ReadMute(bool* on) override {
    Held<IAudioEndpointVolume> volume(ActivateVolume(Endpoint()));
    BOOL mute = FALSE;
    if (!volume.get() || FAILED(volume->GetMute(&mute))) return false;
    *on = mute != FALSE;
    return true;
  }
  void SetMute(bool on) override { SetEndpointMute(Endpoint(), on); }

 private:
  // The endpoint kept by Lookup, or looked up again after a Release.
  IMMDevice* Endpoint() {
    if (!endpoint_) endpoint_ = FindCaptureEndpoint(vendorId_, productId_);
    return endpoint_;
  }

  WORD vendorId_ = 0;
  WORD productId_ = 0;
  IMMDevice* endpoint_ = nullptr;
};

}  // namespace

IAudioAutoGainControl* FindAutoGainControl(IMMDevice* endpoint) {
  Held<IDeviceTopology> topology;
  Held<IConnector> connector;
  Held<IConnector> adapterConnector;
  Held<IPart> adapterPart;
  Held<IDeviceTopology> adapter;
  UINT subunits = 0;
  // The way leads from the endpoint's own topology across the connector to the adapter's. Each
  // call needs the pointer the one before it filled, and the || chain ends at the first failure.
  if (!endpoint ||
      FAILED(endpoint->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, topology.out_void())) ||
      FAILED(topology->GetConnector(0, connector.out())) ||
      FAILED(connector->GetConnectedTo(adapterConnector.out())) ||
      FAILED(adapterConnector->QueryInterface(IID_IPart, adapterPart.out_void())) ||
      FAILED(adapterPart->GetTopologyObject(adapter.out())) || FAILED(adapter->GetSubunitCount(&subunits)))
    return nullptr;
  for (UINT index = 0; index < subunits; ++index)
    if (IAudioAutoGainControl* control = SubunitGainControl(adapter.get(), index)) return control;
  return nullptr;
}

int SetEndpointVolume(IMMDevice* endpoint, int percent) {
  if (!endpoint) return 1;
  Held<IAudioEndpointVolume> volume(ActivateVolume(endpoint));
  if (!volume.get()) return 2;
  // The scalar runs from 0.0 to 1.0, so 50 percent becomes 0.5.
  volume->SetMasterVolumeLevelScalar(static_cast<float>(percent * 0.01), nullptr);
  return 0;
}

bool SetEndpointMute(IMMDevice* endpoint, bool on) {
  // A null endpoint needs no test here, since ActivateVolume answers it with nullptr.
  Held<IAudioEndpointVolume> volume(ActivateVolume(endpoint));
  if (!volume.get()) return false;
  // SUCCEEDED also accepts S_FALSE, which SetMute returns when the state was already the wanted
  // one.
  for (int attempt = 0; attempt < kMuteAttempts; ++attempt)
    if (SUCCEEDED(volume->SetMute(on ? TRUE : FALSE, nullptr))) return true;
  return false;
}

std::unique_ptr<MicControl> MakeEndpointMic() { return std::make_unique<EndpointMic>(); }

}  // namespace panel
