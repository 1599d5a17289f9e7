// The legacy mixer view of a microphone, walked the way a program older than
// Vista finds its controls, sharing its state with the endpoint.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio.h"
#include "platform/daemon/audio_client.h"
#include "tests/audio/audio_machine.h"

namespace {

// Walks the mixer of the second of two microphones. Each test opens `mixer_` itself; the helpers
// then find controls through that handle and read or write them, while `guid_` reaches the same
// microphone through the endpoint functions for comparison.
class MixerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The order of plugging sets the numbers: the headset comes second, so it is mixer 1 and
    // endpoint 1. A lookup that ignored the id and took the first device would find the webcam.
    machine_.Plug(test::Webcam());
    machine_.Plug(test::Headset());
    guid_ = machine_.State().audio.endpoints.at(1).guid;
  }
  // The mixer functions take either a handle or a device id in this one parameter, so calls that
  // pass it also pass MIXER_OBJECTF_HMIXER.
  HMIXEROBJ Object() const { return reinterpret_cast<HMIXEROBJ>(mixer_); }
  // The control of `type` on the line of `componentType`; 0 when it has none.
  DWORD FindControl(DWORD componentType, DWORD type, MIXERCONTROLW* control) {
    // Two steps: the component type finds the line, then the line's id and the control type find
    // the control. The caller sets each cbStruct, which tells the function which structure it was
    // given.
    MIXERLINEW line{};
    line.cbStruct = sizeof(line);
    line.dwComponentType = componentType;
    if (mixerGetLineInfoW(Object(), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) !=
        MMSYSERR_NOERROR)
      return 0;
    MIXERLINECONTROLSW controls{};
    controls.cbStruct = sizeof(controls);
    controls.dwLineID = line.dwLineID;
    // ONEBYTYPE looks for a control by its type rather than its id, and there is room for exactly
    // one in `control`.
    controls.dwControlType = type;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(MIXERCONTROLW);
    controls.pamxctrl = control;
    if (mixerGetLineControlsW(Object(), &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
        MMSYSERR_NOERROR)
      return 0;
    // A failure at either step returns 0, so the tests rely on real controls having ids other than
    // 0.
    return control->dwControlID;
  }
  // `value` goes both ways: it is the value to write when `set` is true, and after either call it
  // receives whatever the detail structure holds.
  MMRESULT Value(DWORD id, DWORD* value, bool set) {
    MIXERCONTROLDETAILS_UNSIGNED detail{*value};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof(details);
    details.dwControlID = id;
    // One channel means a single value that stands for all channels of the line.
    details.cChannels = 1;
    details.cbDetails = sizeof(detail);
    details.paDetails = &detail;
    const MMRESULT result = set ? mixerSetControlDetails(Object(), &details, MIXER_OBJECTF_HMIXER)
                                : mixerGetControlDetailsW(Object(), &details, MIXER_OBJECTF_HMIXER);
    *value = detail.dwValue;
    return result;
  }

  test::AudioMachine machine_;
  std::string guid_;
  HMIXER mixer_ = nullptr;
};

TEST_F(MixerTest, EachMicrophoneHasAMixerWhoseWaveInLineIsNamedAfterIt) {
  ASSERT_EQ(mixerGetNumDevs(), 2u);
  MIXERCAPSW caps{};
  ASSERT_EQ(mixerGetDevCapsW(1, &caps, sizeof(caps)), MMSYSERR_NOERROR);
  EXPECT_EQ(std::wstring(caps.szPname), L"KVN 72xx Headset");
  EXPECT_EQ(caps.cDestinations, 1u);
  ASSERT_EQ(mixerOpen(&mixer_, 1, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_NOERROR);
  MIXERLINEW line{};
  line.cbStruct = sizeof(line);
  // The zeroed structure asks for destination 0, the only one the capabilities reported.
  ASSERT_EQ(mixerGetLineInfoW(Object(), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION),
            MMSYSERR_NOERROR);
  EXPECT_EQ(line.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
  EXPECT_EQ(std::wstring(line.szName), L"KVN 72xx Headset");
  EXPECT_EQ(line.cConnections, 1u);
  // `line` is reused: it keeps the destination from the call before, and source 0 is that
  // destination's single connection.
  line.dwSource = 0;
  ASSERT_EQ(mixerGetLineInfoW(Object(), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE),
            MMSYSERR_NOERROR);
  EXPECT_EQ(line.dwComponentType, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);
  EXPECT_EQ(line.cControls, 2u);
  line.dwComponentType = 0x1004;  // a CD line: there is none
  EXPECT_EQ(mixerGetLineInfoW(Object(), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
            MIXERR_INVALLINE);
  // Ids 0 and 1 are taken, so 2 is the first past the end.
  EXPECT_EQ(mixerGetDevCapsW(2, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(mixerClose(mixer_), MMSYSERR_NOERROR);
  // `mixer_` still holds the old value, but the first close made the handle invalid.
  EXPECT_EQ(mixerClose(mixer_), MMSYSERR_INVALHANDLE);
}

TEST_F(MixerTest, VolumeMuteAndMultiplexerAreTheEndpointsVolumeMuteAndGain) {
  ASSERT_EQ(mixerOpen(&mixer_, 1, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_NOERROR);
  MIXERCONTROLW volume{}, mute{}, mux{}, none{};
  ASSERT_NE(FindControl(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERCONTROL_CONTROLTYPE_VOLUME, &volume),
            0u);
  ASSERT_NE(FindControl(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERCONTROL_CONTROLTYPE_MUTE, &mute), 0u);
  ASSERT_NE(FindControl(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, MIXERCONTROL_CONTROLTYPE_MUX, &mux), 0u);
  // The recording line has the multiplexer but no volume; that sits on the microphone line.
  EXPECT_EQ(FindControl(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, MIXERCONTROL_CONTROLTYPE_VOLUME, &none), 0u);
  EXPECT_EQ(volume.Bounds.dwMaximum, 65535u);

  DWORD value = 32767;  // 50 %
  ASSERT_EQ(Value(volume.dwControlID, &value, true), MMSYSERR_NOERROR);
  // Cleared so that the read below cannot pass on the value just written.
  value = 0;
  ASSERT_EQ(Value(volume.dwControlID, &value, false), MMSYSERR_NOERROR);
  EXPECT_EQ(value, 32767u);
  platform::audio::EndpointLevels levels;
  ASSERT_EQ(platform::audio::GetEndpointLevels(guid_, &levels), ERROR_SUCCESS);
  // The endpoint counts to 1000000 and the mixer to 65535: 32767 / 65535 comes to about 499992,
  // within the tolerance of 10.
  EXPECT_NEAR(levels.volume, 500000u, 10);

  // Both are switches here: 1 mutes the microphone, and on the multiplexer it turns automatic gain
  // on.
  for (const MIXERCONTROLW* control : {&mute, &mux}) {
    value = 1;
    ASSERT_EQ(Value(control->dwControlID, &value, true), MMSYSERR_NOERROR);
  }
  ASSERT_EQ(platform::audio::GetEndpointLevels(guid_, &levels), ERROR_SUCCESS);
  EXPECT_TRUE(levels.mute);
  EXPECT_TRUE(levels.automaticGain);
  // Now the other direction, from the endpoint to the mixer. `value` is still 1 from the loop, so
  // the 0 has to come from the read.
  ASSERT_EQ(platform::audio::SetEndpointControl(guid_, platform::audio::Control::Mute, 0), ERROR_SUCCESS);
  ASSERT_EQ(Value(mute.dwControlID, &value, false), MMSYSERR_NOERROR);
  EXPECT_EQ(value, 0u);
  value = 7;
  EXPECT_EQ(Value(99, &value, false), MIXERR_INVALCONTROL);
  EXPECT_EQ(mixerClose(mixer_), MMSYSERR_NOERROR);
}

TEST_F(MixerTest, AMixerWhoseMicrophoneWasUnpluggedFails) {
  ASSERT_EQ(mixerOpen(&mixer_, 1, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_NOERROR);
  // Unplugged after the open, so the handle itself is still known and only its device is gone,
  // hence NODRIVER and not INVALHANDLE.
  machine_.Unplug(test::Headset());
  MIXERLINEW line{};
  line.cbStruct = sizeof(line);
  EXPECT_EQ(mixerGetLineInfoW(Object(), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION),
            MMSYSERR_NODRIVER);
  // Only the webcam is left, as mixer 0, so id 1 is now out of range.
  EXPECT_EQ(mixerOpen(&mixer_, 1, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_BADDEVICEID);
}

}  // namespace
