// The capture endpoints through the interfaces the panel uses: enumeration,
// names, volume, mute, the automatic gain control in the topology, and what
// the machine keeps of them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "machine/daemon/audio.h"
#include "platform/mmdevice.h"
#include "platform/registry.h"
#include "tests/audio/audio_machine.h"

namespace {

// Releases a COM-shaped interface at the end of a scope.
template <typename T>
struct Ref {
  // Stays null until a call fills it, and the destructor then skips the release. A Ref takes over
  // the reference it is given and must not be copied, since both copies would release it.
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  // For calls that return an interface through void**; calls with a typed out parameter take &p
  // instead. Neither way releases a pointer already held, so a Ref is meant to be filled once.
  void** Out() { return reinterpret_cast<void**>(&p); }
};

std::wstring FriendlyName(IMMDevice* device) {
  Ref<IPropertyStore> store;
  EXPECT_EQ(device->OpenPropertyStore(STGM_READ, &store.p), S_OK);
  PROPVARIANT value;
  PropVariantInit(&value);
  EXPECT_EQ(store->GetValue(PKEY_Device_FriendlyName, &value), S_OK);
  // The text is copied before PropVariantClear frees it. A value of another type gives an empty
  // name, which then fails the caller's comparison.
  std::wstring name = value.vt == VT_LPWSTR ? value.pwszVal : L"";
  PropVariantClear(&value);
  return name;
}

// Gives each test its own machine without microphones and an enumerator connected to it. The tests
// plug devices through machine_ and look at the result through the interfaces.
class EndpointTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes googletest skip the test body, so the tests can use enumerator_
    // without checking it.
    ASSERT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                               enumerator_.Out()),
              S_OK);
  }
  // The active capture endpoints' friendly names, in order.
  std::vector<std::wstring> Names() {
    Ref<IMMDeviceCollection> all;
    EXPECT_EQ(enumerator_->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, &all.p), S_OK);
    UINT count = 0;
    all->GetCount(&count);
    std::vector<std::wstring> names;
    for (UINT i = 0; i < count; ++i) {
      Ref<IMMDevice> device;
      EXPECT_EQ(all->Item(i, &device.p), S_OK);
      names.push_back(FriendlyName(device.p));
    }
    return names;
  }
  // The automatic gain control found as the panel finds it: through the
  // endpoint's connector to the adapter, then the first sub-unit offering it.
  HRESULT FindAutoGain(IMMDevice* device, IAudioAutoGainControl** gain) {
    // The Refs release every intermediate interface on each return path, so only the gain control
    // goes out to the caller, who must release it.
    Ref<IDeviceTopology> topology;
    Ref<IConnector> connector, other;
    Ref<IPart> otherPart;
    Ref<IDeviceTopology> adapter;
    if (HRESULT r = device->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, topology.Out()); FAILED(r))
      return r;
    if (HRESULT r = topology->GetConnector(0, &connector.p); FAILED(r)) return r;
    // Crosses from the endpoint's own topology to the connector on the adapter's side.
    if (HRESULT r = connector->GetConnectedTo(&other.p); FAILED(r)) return r;
    // GetTopologyObject belongs to IPart, so the connector has to be asked for that interface
    // before the adapter's topology can be reached.
    if (HRESULT r = other->QueryInterface(IID_IPart, otherPart.Out()); FAILED(r)) return r;
    if (HRESULT r = otherPart->GetTopologyObject(&adapter.p); FAILED(r)) return r;
    UINT count = 0;
    adapter->GetSubunitCount(&count);
    for (UINT i = 0; i < count; ++i) {
      Ref<ISubunit> subunit;
      Ref<IPart> part;
      if (FAILED(adapter->GetSubunit(i, &subunit.p)) ||
          FAILED(subunit->QueryInterface(IID_IPart, part.Out())))
        continue;
      // A sub-unit without the control refuses the activation and the search goes on. For the
      // headset, sub-units 0 and 1 refuse and sub-unit 2 succeeds.
      if (SUCCEEDED(part->Activate(CLSCTX_ALL, IID_IAudioAutoGainControl, reinterpret_cast<void**>(gain))))
        return S_OK;
    }
    return E_NOINTERFACE;
  }

  // Declared before enumerator_, so the machine runs before the enumerator is created and is
  // destroyed only after the enumerator has been released.
  test::AudioMachine machine_;
  Ref<IMMDeviceEnumerator> enumerator_;
};

TEST_F(EndpointTest, EachMicrophoneIsAnEndpointNamedAfterItsDeviceAndTheLastIsTheDefault) {
  EXPECT_TRUE(Names().empty());
  Ref<IMMDevice> none;
  EXPECT_EQ(enumerator_->GetDefaultAudioEndpoint(eCapture, eConsole, &none.p), E_NOTFOUND);

  machine_.Plug(test::Headset());
  machine_.Plug(test::Webcam());
  // The list follows the order of plugging, and the default is the device plugged last.
  EXPECT_EQ(Names(),
            (std::vector<std::wstring>{L"Microphone (KVN 72xx Headset)", L"Microphone (HD Webcam C270)"}));
  Ref<IMMDevice> byDefault;
  ASSERT_EQ(enumerator_->GetDefaultAudioEndpoint(eCapture, eCommunications, &byDefault.p), S_OK);
  EXPECT_EQ(FriendlyName(byDefault.p), L"Microphone (HD Webcam C270)");

  // Render endpoints and inactive-only masks list nothing; the id finds the device again.
  Ref<IMMDeviceCollection> render, inactive;
  // Starts at a value other than the expected 0, so the check proves that GetCount wrote it.
  UINT count = 9;
  ASSERT_EQ(enumerator_->EnumAudioEndpoints(eRender, DEVICE_STATEMASK_ALL, &render.p), S_OK);
  render->GetCount(&count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(enumerator_->EnumAudioEndpoints(eCapture, 0, &inactive.p), E_INVALIDARG);
  LPWSTR id = nullptr;
  ASSERT_EQ(byDefault->GetId(&id), S_OK);
  // rfind with position 0 can match only at the start, which makes this a test for the prefix.
  EXPECT_EQ(std::wstring(id).rfind(L"{0.0.1.00000000}.{", 0), 0u) << id;
  Ref<IMMDevice> again;
  ASSERT_EQ(enumerator_->GetDevice(id, &again.p), S_OK);
  EXPECT_EQ(FriendlyName(again.p), L"Microphone (HD Webcam C270)");
  // The caller owns the string from GetId and frees it with CoTaskMemFree, here after its last
  // use.
  CoTaskMemFree(id);
  Ref<IMMDevice> missing;
  // The id has the right form but names no endpoint, so the answer is E_NOTFOUND and the out
  // pointer stays null.
  EXPECT_EQ(enumerator_->GetDevice(L"{0.0.1.00000000}.{00000000-0000-0000-0000-000000000000}", &missing.p),
            E_NOTFOUND);
  EXPECT_EQ(missing.p, nullptr);
}

// Sets volume, mute and gain through the interfaces, then looks for the same values in a second
// daemon state and, after a replug, through the old interfaces.
TEST_F(EndpointTest, VolumeMuteAndGainAreSharedByEveryInterfaceAndSurviveAReplug) {
  machine_.Plug(test::Headset());
  Ref<IMMDevice> device;
  ASSERT_EQ(enumerator_->GetDefaultAudioEndpoint(eCapture, eConsole, &device.p), S_OK);
  Ref<IAudioEndpointVolume> volume;
  ASSERT_EQ(device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, volume.Out()), S_OK);

  float level = 0;
  UINT step = 0, steps = 0;
  ASSERT_EQ(volume->GetMasterVolumeLevelScalar(&level), S_OK);
  // A microphone plugged for the first time starts at three quarters of full volume.
  EXPECT_FLOAT_EQ(level, 0.75f);
  ASSERT_EQ(volume->SetMasterVolumeLevelScalar(0.37f, nullptr), S_OK);
  ASSERT_EQ(volume->GetVolumeStepInfo(&step, &steps), S_OK);
  EXPECT_EQ(steps, 101u);
  // 101 steps make 100 intervals, so a level of 0.37 is step 37, and 37 * 100 / 100 gives 37.
  EXPECT_EQ(step * 100 / (steps - 1), 37u);
  // Values outside 0 to 1, and NaN, are refused and leave the level alone: the stored volume
  // checked further down is still that of 0.37.
  EXPECT_EQ(volume->SetMasterVolumeLevelScalar(1.5f, nullptr), E_INVALIDARG);
  EXPECT_EQ(volume->SetMasterVolumeLevelScalar(NAN, nullptr), E_INVALIDARG);
  ASSERT_EQ(volume->SetMute(TRUE, nullptr), S_OK);

  Ref<IAudioAutoGainControl> gain;
  ASSERT_EQ(FindAutoGain(device.p, &gain.p), S_OK);
  // Starts as TRUE so that the FALSE expected below must come from the call.
  BOOL enabled = TRUE;
  ASSERT_EQ(gain->GetEnabled(&enabled), S_OK);
  EXPECT_FALSE(enabled);
  ASSERT_EQ(gain->SetEnabled(TRUE, nullptr), S_OK);

  // A replug, or a daemon that starts afresh, finds the levels in the registry.
  machine_.Unplug(test::Headset());
  // A separate state shares no memory with the machine's own, so whatever it knows about the
  // headset must come from the registry. No lock is taken because only this test uses it.
  kvdaemon::State fresh;
  kvdaemon::AudioDeviceArrived(fresh, test::Headset());
  ASSERT_EQ(fresh.audio.endpoints.size(), 1u);
  // The stored volume counts millionths: 0.37 * 1,000,000 = 370000.
  EXPECT_EQ(fresh.audio.endpoints[0].volume, 370000u);
  EXPECT_TRUE(fresh.audio.endpoints[0].mute);
  EXPECT_TRUE(fresh.audio.endpoints[0].automaticGain);
  machine_.Plug(test::Headset());
  BOOL mute = FALSE;
  ASSERT_EQ(volume->GetMute(&mute), S_OK);  // the same endpoint again: old interfaces work on
  EXPECT_TRUE(mute);
  ASSERT_EQ(gain->GetEnabled(&enabled), S_OK);
  EXPECT_TRUE(enabled);
}

// The volume and gain interfaces are obtained while the headset is plugged, so the calls after
// Unplug test interfaces that outlive their device.
TEST_F(EndpointTest, AnUnpluggedMicrophonesInterfacesReportTheDeviceInvalidated) {
  machine_.Plug(test::Headset());
  Ref<IMMDevice> device;
  ASSERT_EQ(enumerator_->GetDefaultAudioEndpoint(eCapture, eConsole, &device.p), S_OK);
  Ref<IAudioEndpointVolume> volume;
  ASSERT_EQ(device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, volume.Out()), S_OK);
  Ref<IAudioAutoGainControl> gain;
  ASSERT_EQ(FindAutoGain(device.p, &gain.p), S_OK);
  machine_.Unplug(test::Headset());

  float level;
  BOOL flag;
  DWORD state = 0;
  EXPECT_EQ(volume->GetMasterVolumeLevelScalar(&level), AUDCLNT_E_DEVICE_INVALIDATED);
  EXPECT_EQ(volume->SetMute(TRUE, nullptr), AUDCLNT_E_DEVICE_INVALIDATED);
  EXPECT_EQ(gain->GetEnabled(&flag), AUDCLNT_E_DEVICE_INVALIDATED);
  // The device object itself still answers and reports its state; only activating an interface on
  // it fails, as the last check shows.
  ASSERT_EQ(device->GetState(&state), S_OK);
  EXPECT_EQ(state, DEVICE_STATE_NOTPRESENT);
  Ref<IAudioEndpointVolume> late;
  EXPECT_EQ(device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, late.Out()),
            AUDCLNT_E_DEVICE_INVALIDATED);
}

TEST_F(EndpointTest, OnlyTheGainSubunitOffersTheGainControlAndPropertyStoresAreReadOnly) {
  machine_.Plug(test::Headset());
  Ref<IMMDevice> device;
  ASSERT_EQ(enumerator_->GetDefaultAudioEndpoint(eCapture, eConsole, &device.p), S_OK);
  Ref<IPropertyStore> writable;
  EXPECT_EQ(device->OpenPropertyStore(STGM_READWRITE, &writable.p), E_ACCESSDENIED);
  Ref<IDeviceTopology> topology;
  ASSERT_EQ(device->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, topology.Out()), S_OK);
  UINT count = 9;
  ASSERT_EQ(topology->GetSubunitCount(&count), S_OK);
  EXPECT_EQ(count, 0u);  // the endpoint's own side has only its connector
  Ref<IConnector> connector;
  ASSERT_EQ(topology->GetConnector(0, &connector.p), S_OK);
  LPWSTR adapterId = nullptr;
  ASSERT_EQ(connector->GetDeviceIdConnectedTo(&adapterId), S_OK);
  // The adapter id is the device's interface path in lower case behind the prefix {2}.; only its
  // beginning is compared.
  EXPECT_EQ(std::wstring(adapterId).rfind(L"{2}.\\\\?\\usb#vid_7a3c&pid_721f", 0), 0u) << adapterId;
  // The adapter is a device of its own: its topology is the one behind the connector.
  Ref<IMMDevice> adapterDevice;
  ASSERT_EQ(enumerator_->GetDevice(adapterId, &adapterDevice.p), S_OK);
  CoTaskMemFree(adapterId);
  Ref<IDeviceTopology> adapterTopology;
  Ref<IAudioEndpointVolume> adapterVolume;
  ASSERT_EQ(adapterDevice->Activate(IID_IDeviceTopology, CLSCTX_ALL, nullptr, adapterTopology.Out()), S_OK);
  ASSERT_EQ(adapterTopology->GetSubunitCount(&count), S_OK);
  EXPECT_EQ(count, 3u);
  // Volume belongs to the endpoint, so the adapter does not offer it even though it is a device
  // that can be activated.
  EXPECT_EQ(adapterDevice->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, adapterVolume.Out()),
            E_NOINTERFACE);
  Ref<IConnector> other;
  // Reaches the adapter's topology a second way, through the connector as FindAutoGain does, and
  // expects the same three sub-units.
  ASSERT_EQ(connector->GetConnectedTo(&other.p), S_OK);
  Ref<IPart> part;
  ASSERT_EQ(other->QueryInterface(IID_IPart, part.Out()), S_OK);
  Ref<IDeviceTopology> adapter;
  ASSERT_EQ(part->GetTopologyObject(&adapter.p), S_OK);
  ASSERT_EQ(adapter->GetSubunitCount(&count), S_OK);
  // Fatal on a mismatch, because the loop and the index past the end below assume exactly three
  // sub-units.
  ASSERT_EQ(count, 3u);
  for (UINT i = 0; i < count; ++i) {
    Ref<ISubunit> subunit;
    Ref<IPart> unit;
    Ref<IAudioAutoGainControl> gain;
    ASSERT_EQ(adapter->GetSubunit(i, &subunit.p), S_OK);
    ASSERT_EQ(subunit->QueryInterface(IID_IPart, unit.Out()), S_OK);
    EXPECT_EQ(unit->Activate(CLSCTX_ALL, IID_IAudioAutoGainControl, gain.Out()),
              i == 2 ? S_OK : E_NOINTERFACE);
  }
  Ref<ISubunit> beyond;
  // Valid indexes are 0 to 2, so 3 is the first one out of range.
  EXPECT_EQ(adapter->GetSubunit(3, &beyond.p), E_INVALIDARG);
}

TEST_F(EndpointTest, TheEndpointKeyCarriesTheDeviceStringAndItsPresence) {
  machine_.Plug(test::Headset());
  const std::string guid = machine_.State().audio.endpoints.at(0).guid;
  // The guid is widened character by character, which is enough for the plain ASCII text of a
  // guid.
  const std::wstring key =
      std::wstring(kvdaemon::kCaptureEndpointsKey) + L"\\" + std::wstring(guid.begin(), guid.end());
  // Returns an empty value when the key cannot be opened, so a missing key shows up as a failed
  // comparison. KEY_WOW64_64KEY selects the 64-bit view of the registry.
  auto read = [&](const std::wstring& subKey, const std::wstring& name) {
    HKEY handle = nullptr;
    platform::RegistryValue value;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &handle) ==
        ERROR_SUCCESS) {
      platform::RegGetStoredValue(handle, name, &value);
      RegCloseKey(handle);
    }
    return value;
  };
  // 1 is DEVICE_STATE_ACTIVE; after the unplug the value is 4, DEVICE_STATE_NOTPRESENT. The key
  // itself stays, which is what lets a replugged device find its settings.
  EXPECT_EQ(read(key, L"DeviceState").Dword(), 1u);
  EXPECT_EQ(read(key + L"\\Properties", L"{233164c8-1b2c-4c7d-bc68-b671687a2567},1").String(),
            L"{2}.\\\\?\\usb#vid_7a3c&pid_721f&mi_00#7&2b5c1d0a&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}"
            L"\\global");
  machine_.Unplug(test::Headset());
  EXPECT_EQ(read(key, L"DeviceState").Dword(), 4u);
}

TEST(CoCreateInstanceTest, RefusesUnknownClassesAndInterfacesAndMachinesBeforeVista) {
  {
    // Has a scope of its own so that this machine is gone before the next one is set up.
    test::TestMachine xp("winxp-x86");
    void* enumerator = nullptr;
    EXPECT_EQ(
        CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator, &enumerator),
        REGDB_E_CLASSNOTREG);
  }
  test::TestMachine vista("vista-x86");
  constexpr GUID kOther = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  // Starts as its own address, simply a value that is not null, so the check for nullptr proves
  // that the failed call cleared it.
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(kOther, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  // Here the class is known but does not offer the requested interface, which gives a different
  // error from an unknown class.
  EXPECT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDevice, &object),
            E_NOINTERFACE);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // A repeated initialisation on the same thread is reported as S_FALSE but still counts, so each
  // of the two calls is matched by a CoUninitialize.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  CoUninitialize();
  CoUninitialize();
}

}  // namespace
