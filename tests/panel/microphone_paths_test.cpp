// The microphone page's volume, boost and mute on both of Windows' roads:
// the legacy mixer before Vista, the capture endpoint from Vista on. The
// page looks the same either way; the headset's microphone is checked in
// the machine's device dump.
#include <gtest/gtest.h>

#include <memory>

#include "base/text.h"
#include "panel/core/os_class.h"
#include "panel/sound/mic_endpoint.h"
#include "panel/sound/mic_mixer.h"
#include "panel/sound/microphone.h"
#include "tests/panel/sound_page_fixture.h"

namespace {

// The name must be a known preset, as the lookup's result is used unchecked. The faster time scale
// keeps the machine's waits short.
platform::MachineSpec Windows(const char* os) {
  auto spec = *platform::OsPreset(os);
  spec.timeScale = test::kFastTimeScale;
  return spec;
}

struct WindowsCase {
  const char* os;
  int osClass;
  // The mixer holds 75 % as 49151 of 65535. That is 74.9996 %, which the whole-number read cuts to
  // 74; the endpoint gives 75 back.
  int startPercent;  // the machine's 75 % as the road reads it back
};

class MicrophonePathTest : public test::SoundPageTest, public testing::WithParamInterface<WindowsCase> {
 protected:
  // The base constructor sets up the chosen Windows first, so GetOsClass in the body answers for
  // that machine. The page then takes its road from settings.osClass.
  MicrophonePathTest() : SoundPageTest(Windows(GetParam().os)) { settings.osClass = panel::GetOsClass(); }

  // The value label and the slider image share one tag; the class asked for tells them apart.
  std::string Caption() const {
    return base::WideToUtf8(window.FindLabelByTag(panel::kMicSliderTag)->Caption());
  }
  int SliderTop() const { return window.FindImageByTag(panel::kMicSliderTag)->Top(); }

  panel::Microphone microphone{window, settings};
};

TEST_P(MicrophonePathTest, VolumeBoostAndMuteReachTheHeadsetsMicrophone) {
  // Stops here on a wrong class, because the rest would then exercise the other road under this
  // one's name.
  ASSERT_EQ(settings.osClass, GetParam().osClass);
  ASSERT_TRUE(microphone.PrepareMonitor(0x7A3C, 0x721F));
  EXPECT_EQ(Caption(), std::to_string(GetParam().startPercent)) << "the machine's default recording level";
  EXPECT_EQ(SliderTop(), panel::MicSliderTop(GetParam().startPercent, window.Skin().numbers.micSlider));

  // A click on the bar at 60 % (the slider's middle under the cursor): 60
  // is a value both roads give back exactly.
  const int top60 = panel::MicSliderTop(60, window.Skin().numbers.micSlider);
  // The slider is 20 high, so a click 10 below the wanted top centres it there. On the mixer, 60 %
  // is 39321 of 65535 with no remainder, so the read's cut loses nothing.
  microphone.JumpTo(top60 + 10);
  EXPECT_NE(HeadsetMicrophone().find("volume 60%"), std::string::npos) << HeadsetMicrophone();
  EXPECT_EQ(Caption(), "60");
  EXPECT_EQ(microphone.MicVolume(), 60);
  EXPECT_EQ(SliderTop(), top60);
  const ui::TImage* filled = window.FindImageByTag(panel::kMicBarDownTag);
  // The bar's top moves with the slider and its height must shrink or grow to match; 20 is the
  // slider's height.
  EXPECT_EQ(filled->Top() + filled->Height(), top60 + 20) << "the filled bar reaches the slider's bottom";

  // Dragged far past the top: clamped to the travel, 100 %.
  microphone.PressSlider(top60 + 5);
  microphone.DragTo(top60 + 5 - 400);
  microphone.EndDrag();
  EXPECT_NE(HeadsetMicrophone().find("volume 100%"), std::string::npos) << HeadsetMicrophone();
  EXPECT_EQ(Caption(), "100");

  microphone.ToggleBoost();
  microphone.ToggleMute();
  // Boost appears in the machine's dump as agc.
  EXPECT_NE(HeadsetMicrophone().find("mute on agc on"), std::string::npos) << HeadsetMicrophone();
  EXPECT_TRUE(window.Shown().micBoost);
  EXPECT_TRUE(window.Shown().micMute);

  // What Windows holds is what the page reads back.
  microphone.SetMicMute(false);
  // The shown state is made wrong on purpose. ShowMicSwitches has to put it right from what
  // Windows holds, where boost is still on.
  window.Shown().micBoost = false;
  microphone.ShowMicSwitches();
  EXPECT_TRUE(microphone.MicBoost());
  EXPECT_TRUE(window.Shown().micBoost);
  EXPECT_FALSE(microphone.MicMute());
  EXPECT_NE(HeadsetMicrophone().find("mute off agc on"), std::string::npos) << HeadsetMicrophone();
}

TEST_P(MicrophonePathTest, AnotherDevicesIdsFindNoMicrophoneAndChangeNothing) {
  const bool endpointPath = GetParam().osClass == panel::kOsClassVistaOrLater;
  // Taken before any call, because no level can be read for these ids and the label must stay as
  // it was.
  const std::string caption = Caption();
  // Before Vista the call succeeds even though no microphone matches; on the endpoint road it
  // fails.
  EXPECT_EQ(microphone.PrepareMonitor(0x1111, 0x2222), !endpointPath)
      << "only the endpoint road needs the microphone found before it counts as prepared";
  microphone.ToggleMute();
  microphone.JumpTo(150);
  // 75 % and mute off are the machine's starting values, so neither the toggle nor the click got
  // through.
  EXPECT_NE(HeadsetMicrophone().find("volume 75% mute off"), std::string::npos) << HeadsetMicrophone();
  EXPECT_EQ(Caption(), caption) << "the label keeps what it showed";
}

// Test names may not hold a dash, so only the first five characters are used: winxp and win10.
INSTANTIATE_TEST_SUITE_P(Windows, MicrophonePathTest,
                         testing::Values(WindowsCase{"winxp-x86", 4, 74},  // 49151 of 65535, cut
                                         WindowsCase{"win10-x64", 6, 75}),
                         [](const auto& info) { return std::string(info.param.os).substr(0, 5); });

class MixerControlTest : public test::SoundPageTest {
 protected:
  // The legacy mixer road needs a Windows before Vista.
  MixerControlTest() : SoundPageTest(Windows("winxp-x86")) {}
};

TEST_F(MixerControlTest, HalfVolumeIsControlValue32767AndReadsBackTruncated) {
  const auto mixer = panel::MakeMixerMic();
  ASSERT_TRUE(mixer->Lookup(0x7A3C, 0x721F));
  mixer->SetVolume(50);
  // The starting values are ones the call must not leave: a minimum of 1 and a maximum of 0 prove
  // that both were filled in.
  DWORD value = 0, minimum = 1, maximum = 0;
  ASSERT_EQ(panel::MixerControl(panel::kMixerReadVolume, &value, &minimum, &maximum, 0x7A3C, 0x721F), 1);
  // Half of 65535 is 32767.5, and the fraction is dropped.
  EXPECT_EQ(value, 32767u);
  EXPECT_EQ(minimum, 0u);
  EXPECT_EQ(maximum, 65535u);
  int percent = 0;
  ASSERT_TRUE(mixer->ReadVolume(&percent));
  EXPECT_EQ(percent, 49) << "32767 / 65535 of 100, cut";
  // The dump rounds 49.999 to 50, where ReadVolume cuts it to 49.
  EXPECT_NE(HeadsetMicrophone().find("volume 50%"), std::string::npos) << HeadsetMicrophone();
}

TEST_F(MixerControlTest, EveryKindReadsWhatItsSetKindWrote) {
  // Each switch is set through one kind and read through its partner. A switch has no range to
  // return, so the minimum and maximum pointers may be null.
  for (const auto& [set, read] : {std::pair{panel::kMixerSetMute, panel::kMixerReadMute},
                                  std::pair{panel::kMixerSetBoost, panel::kMixerReadBoost}}) {
    DWORD on = 1;
    ASSERT_EQ(panel::MixerControl(set, &on, nullptr, nullptr, 0x7A3C, 0x721F), 1) << set;
    DWORD value = 0;
    ASSERT_EQ(panel::MixerControl(read, &value, nullptr, nullptr, 0x7A3C, 0x721F), 1) << read;
    EXPECT_EQ(value, 1u) << read;
  }
  EXPECT_NE(HeadsetMicrophone().find("mute on agc on"), std::string::npos) << HeadsetMicrophone();
  DWORD value = 0;
  EXPECT_EQ(panel::MixerControl(panel::kMixerReadMute, &value, nullptr, nullptr, 0x1111, 0x2222), 0)
      << "no mixer is named after a device that is not there";
}

// An endpoint whose volume interface refuses the first `refusals` mute
// requests.
class RefusingEndpoint : public IMMDevice, public IAudioEndpointVolume {
 public:
  explicit RefusingEndpoint(int refusals) : refusals_(refusals) {}
  int muteCalls = 0;
  BOOL muted = FALSE;

  // Refused calls are counted too and leave muted unchanged.
  HRESULT SetMute(BOOL mute, LPCGUID) override {
    ++muteCalls;
    if (muteCalls <= refusals_) return E_ACCESSDENIED;
    muted = mute;
    return S_OK;
  }
  // The cast matters: the two base classes sit at different addresses in the object, and the
  // caller will use the void pointer as an IAudioEndpointVolume.
  HRESULT Activate(REFIID interfaceId, DWORD, PROPVARIANT*, void** object) override {
    if (!IsEqualGUID(interfaceId, IID_IAudioEndpointVolume)) return E_NOINTERFACE;
    *object = static_cast<IAudioEndpointVolume*>(this);
    return S_OK;
  }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The object lives on the test's stack, so reference counts are constant and Release never
  // deletes it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT OpenPropertyStore(DWORD, IPropertyStore**) override { return E_NOINTERFACE; }
  HRESULT GetId(LPWSTR*) override { return E_NOINTERFACE; }
  HRESULT GetState(DWORD*) override { return E_NOINTERFACE; }
  HRESULT GetChannelCount(UINT*) override { return E_NOINTERFACE; }
  HRESULT SetMasterVolumeLevelScalar(float, LPCGUID) override { return E_NOINTERFACE; }
  HRESULT GetMasterVolumeLevelScalar(float*) override { return E_NOINTERFACE; }
  HRESULT GetMute(BOOL*) override { return E_NOINTERFACE; }
  HRESULT GetVolumeStepInfo(UINT*, UINT*) override { return E_NOINTERFACE; }
  HRESULT VolumeStepUp(LPCGUID) override { return E_NOINTERFACE; }
  HRESULT VolumeStepDown(LPCGUID) override { return E_NOINTERFACE; }

 private:
  int refusals_;
};

TEST(EndpointMuteTest, TriesUpToThreeTimesUntilOneSucceeds) {
  struct Case {
    int refusals;
    int calls;
    bool done;
  };
  // Two refusals leave the third try to succeed. With three or nine the calls stop at three and
  // the result is false.
  for (const Case& c : {Case{0, 1, true}, Case{2, 3, true}, Case{3, 3, false}, Case{9, 3, false}}) {
    RefusingEndpoint endpoint(c.refusals);
    EXPECT_EQ(panel::SetEndpointMute(&endpoint, true), c.done) << c.refusals << " refusals";
    EXPECT_EQ(endpoint.muteCalls, c.calls) << c.refusals << " refusals";
    EXPECT_EQ(endpoint.muted, c.done ? TRUE : FALSE) << c.refusals << " refusals";
  }
  // A null device gives false instead of being used.
  EXPECT_FALSE(panel::SetEndpointMute(nullptr, true));
}

}  // namespace
